// Whether the session asks for accessibility, followed while the program runs: the session
// bus's org.a11y.Status (IsEnabled, ScreenReaderEnabled, served by the accessibility bus
// launcher) and the address of the accessibility bus once it is asked for.
//
// It costs a program that no one asks about as little as can be: without a session bus it does
// nothing at all (no library loaded, no line printed); with one it loads libdbus and asks once,
// starting nothing (no service is activated on its behalf), then sleeps until the launcher
// says something changed. The answers are taken as they come, on the message loop's thread
// (PlatformWatchDescriptor): a slow or stuck bus holds up the windows for the connection's
// authentication at most, 250 ms once.
#pragma once

#include <memory>
#include <string>

namespace a11y {

class SessionStatus {
 public:
  // wanted: the session asks for accessibility now; bus_address: the accessibility bus's
  // address when wanted (never empty then), "" when not.
  using Changed = void (*)(bool wanted, const std::string& bus_address, void* context);

  // Starts following the status; nullptr where there is nothing to follow (no session bus,
  // no libdbus, or a bus that cannot be reached), which is not an error. changed is called
  // from the message loop, each time the answer changes, the first time only once wanted.
  static std::unique_ptr<SessionStatus> Start(Changed changed, void* context);

  virtual ~SessionStatus() = default;

  // The session bus's address as a client of it would find it: DBUS_SESSION_BUS_ADDRESS, else
  // the user's bus socket in XDG_RUNTIME_DIR; "" for none. An address that would start a bus
  // (autolaunch:) or says there is none (disabled:) counts as none.
  static std::string SessionBusAddress();
};

}  // namespace a11y

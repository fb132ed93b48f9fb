// A private accessibility session for tests: a session of its own (HOME, runtime folder and
// session bus, as the input-method tests have it) with the accessibility bus launcher of
// Debian's at-spi2-core on it, its settings in memory so that nothing of the machine's is read
// or written. The accessibility bus and its registry start when first asked for, as on a
// desktop; everything started is ended by its process id when the session goes.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "xvfb/x11/input_method_session.h"
#include "xvfb/xvfb_server.h"

namespace a11y_bus {

// What a test that needs the launcher the machine lacks says as it skips.
constexpr const char* kLauncherMissing =
    "at-spi-bus-launcher is not installed (make test installs at-spi2-core)";

class AccessibilitySession {
 public:
  AccessibilitySession() = default;
  ~AccessibilitySession();
  AccessibilitySession(const AccessibilitySession&) = delete;
  AccessibilitySession& operator=(const AccessibilitySession&) = delete;

  static bool Available();
  // Starts the session bus and, unless asked not to, the launcher; false with *error when
  // they do not come up.
  bool Start(std::string* error, bool with_launcher = true);
  // Starts the launcher on a session that has none yet.
  bool StartLauncher(std::string* error);
  // org.a11y.Status's IsEnabled, as a desktop's accessibility setting switches it.
  bool SetEnabled(bool enabled, std::string* error);
  // The accessibility bus's address, asked of the launcher (which starts the bus then).
  std::string BusAddress();
  // Ends the registry, as a crash would: the accessibility bus starts another when it is next
  // asked for. False when there was none.
  bool EndRegistry();
  // Ends the registry, the launcher (which ends its bus) and the session's bus.
  void Stop();
  // Whether the launcher has started the accessibility bus: asked for by anyone yet.
  bool BusStarted();

 private:
  std::unique_ptr<xvfb::IbusSession> session_;
  std::unique_ptr<xvfb::Background> launcher_;
};

}  // namespace a11y_bus

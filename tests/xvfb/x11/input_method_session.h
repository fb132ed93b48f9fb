// A private IBus session for input-method tests: its own HOME and runtime folder, its own
// session bus (dbus-daemon) and ibus-daemon with the engine the test asks for, started for
// the test's X display and ended by their process ids. The variables that point clients at
// them are set in this process, for the host under test and the programs it starts.
#pragma once

#include <memory>
#include <string>

#include "xvfb/xvfb_server.h"

namespace xvfb {

class IbusSession {
 public:
  IbusSession() = default;
  ~IbusSession();
  IbusSession(const IbusSession&) = delete;
  IbusSession& operator=(const IbusSession&) = delete;

  // Whether ibus-daemon, dbus-daemon and the engine's program are installed.
  static bool Available(const std::string& engine_program);
  // Starts both daemons and selects `engine`; false with *error when they do not come up.
  bool Start(const std::string& engine, std::string* error);

 private:
  std::string folder_;
  std::unique_ptr<Background> bus_;
  std::unique_ptr<Background> daemon_;
};

}  // namespace xvfb

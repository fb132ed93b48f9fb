// Accessibility on demand, for a program on a display: from its first idle moment (the first
// frame presented) the session's status is followed (session_status.h), and the first time
// the session asks for accessibility the AT-SPI2 module (libvarnelo_a11y.so) is loaded and its
// bridge started over the window tree's model; when the session stops asking, the bridge
// leaves the bus. Without a session bus, or with accessibility off, no module is loaded.
//
// A display host's entry holds one while its program runs, between PlatformStartup and
// PlatformShutdown.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace a11y {

class OnDemand {
 public:
  OnDemand();
  ~OnDemand();
  OnDemand(const OnDemand&) = delete;
  OnDemand& operator=(const OnDemand&) = delete;

  // Where the module is looked for, in order: beside the executable (the build puts it beside
  // every program that may load it), in the program's private folder as installed (relative to
  // the executable's). Never a path of the build folder, which the program would carry.
  static std::vector<std::string> ModulePaths();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace a11y

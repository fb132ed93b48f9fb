// varnelo: the tool on a display. main chooses the host (SDL); everything else is the same
// start routine the tests run on the headless host. With no display to open, one line on
// standard error says so and the process ends with exit code -1 (255 to a POSIX parent).
#include <cstdio>
#include <memory>
#include <string>

#include "host/sdl/sdl_host.h"
#include "start_routine.h"
#include "win32/platform.h"

int main() {
  std::string error;
  std::unique_ptr<host::SdlHost> display = host::SdlHost::Create(&error);
  if (!display) {
    for (char& c : error) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    std::fprintf(stderr, "varnelo: %s\n", error.c_str());
    return -1;
  }
  PlatformStartup(display.get());
  const int code = varnelo::runtime::RunProgram(varnelo::ToolProgram());
  PlatformShutdown();
  return code;
}

// The tool on the SDL host, for a Wayland session without X and as the fallback where the
// X11 host cannot use the X server. A lost display ends the process with -1.
#include <memory>
#include <string>

#include "desktop_entry.h"
#include "host/sdl/sdl_host.h"
#include "start_routine.h"
#include "win32/platform.h"

namespace varnelo {

int RunOnSdlHost(std::string* error) {
  std::unique_ptr<host::SdlHost> display = host::SdlHost::Create(error);
  if (!display) return kNoDisplay;
  PlatformStartup(display.get());
  const int code = runtime::RunProgram(ToolProgram());
  PlatformShutdown();
  return display->Gone() ? -1 : code;
}

}  // namespace varnelo

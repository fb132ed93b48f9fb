// The tool on the X11 host. A lost display (or the main window destroyed by another client)
// has been reported on standard error by the host; the process then ends with -1.
#include <memory>
#include <string>

#include "a11y/on_demand.h"
#include "desktop_entry.h"
#include "host/x11/x11_host.h"
#include "start_routine.h"
#include "win32/platform.h"

namespace varnelo {

int RunOnX11Host(std::string* error) {
  std::unique_ptr<host::X11Host> display = host::X11Host::Create(error);
  if (!display) return kNoDisplay;
  PlatformStartup(display.get());
  // Per-monitor aware, as varnelo.exe's manifest declares it on Windows.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  int code = 0;
  {
    // Screen readers, once the session asks for them (nothing is loaded before).
    a11y::OnDemand accessibility;
    code = runtime::RunProgram(ToolProgram());
  }
  PlatformShutdown();
  return display->Gone() ? -1 : code;
}

}  // namespace varnelo

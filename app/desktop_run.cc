// The tool's run on a display host, whichever it is: the platform attached to the host, the
// program per-monitor aware, and screen readers served once the session asks for them.
#include "a11y/on_demand.h"
#include "desktop_entry.h"
#include "start_routine.h"
#include "win32/platform.h"

namespace varnelo {

int RunToolOnDisplay(host::Host& display) {
  PlatformStartup(&display);
  // Per-monitor aware, as varnelo.exe's manifest declares it on Windows.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  int code = 0;
  {
    // Nothing of the screen readers' is loaded before the session asks for it.
    a11y::OnDemand accessibility;
    code = runtime::RunProgram(ToolProgram());
  }
  PlatformShutdown();
  return code;
}

}  // namespace varnelo

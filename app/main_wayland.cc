// The tool on the Wayland host. A lost compositor has been reported on standard error by the
// host, which ended the process with -1 there.
#include <memory>
#include <string>

#include "a11y/on_demand.h"
#include "desktop_entry.h"
#include "host/wayland/wayland_host.h"
#include "start_routine.h"
#include "win32/platform.h"

namespace varnelo {

int RunOnWaylandHost(std::string* error) {
  std::unique_ptr<host::WaylandHost> display = host::WaylandHost::Create(error);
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
  return code;
}

}  // namespace varnelo

// A trace program on our platform: the platform attached to a fresh headless host (a
// 1920 x 1080 screen at the DPI asked for, whose clock moves when the program waits) around
// the program's body, which is per-monitor DPI aware as the tool is.
#include "host/headless/headless_host.h"
#include "trace.h"
#include "win32/platform.h"

namespace {
UINT dpi = USER_DEFAULT_SCREEN_DPI;
}  // namespace

UINT trace::Dpi() { return dpi; }

int main(int argc, char** argv) {
  dpi = trace::DpiArgument(argc, argv);
  host::HeadlessHost host;
  host.SetDpi(static_cast<int>(dpi));
  PlatformStartup(&host);
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  trace::Run();
  PlatformShutdown();
  return 0;
}

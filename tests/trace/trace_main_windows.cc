// A trace program on Windows: a console program whose standard output is binary, so that its
// lines end in "\n" alone as on Linux and the GBK texts pass unchanged. It is per-monitor DPI
// aware, and checks that the system is at the DPI asked for: the DPI is the system's (under
// Wine the prefix's LogPixels), which the program cannot choose.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "trace.h"

namespace {
UINT dpi = USER_DEFAULT_SCREEN_DPI;
}  // namespace

UINT trace::Dpi() { return dpi; }

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  dpi = trace::DpiArgument(argc, argv);
  // Wine 8 refuses v2, but runs every program per-monitor aware from its start.
  if (!SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) &&
      GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()) !=
          DPI_AWARENESS_PER_MONITOR_AWARE) {
    trace::Fail(trace::Format("the program cannot be made per-monitor DPI aware (error %lu)",
                              static_cast<unsigned long>(GetLastError())));
  }
  if (GetDpiForSystem() != dpi) {
    trace::Fail(
        trace::Format("the system is at %u DPI, not %u: set LogPixels in "
                      "HKCU\\Control Panel\\Desktop to %u first",
                      GetDpiForSystem(), dpi, dpi));
  }
  trace::Run();
  return 0;
}

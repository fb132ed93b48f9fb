// The headless entry: the platform attached to the given host around one run of a program,
// and the main window found by its class.
#include "headless_entry.h"

#include <string_view>

#include "kinds/window_kind.h"
#include "start_routine.h"
#include "win32/platform.h"

namespace varnelo {

int RunProgramHeadless(host::HeadlessHost& host, const runtime::Program& program) {
  PlatformStartup(&host);
  // Per-monitor aware, as varnelo.exe's manifest declares it on Windows.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  int code = runtime::RunProgram(program);
  PlatformShutdown();
  return code;
}

int RunToolHeadless(host::HeadlessHost& host) { return RunProgramHeadless(host, ToolProgram()); }

HWND FindMainWindow() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND hwnd, LPARAM param) CALLBACK -> BOOL {
        char name[32] = {};
        GetClassNameA(hwnd, name, static_cast<int>(sizeof name));
        if (std::string_view(name) == runtime::kFormWindowClass) {
          *reinterpret_cast<HWND*>(param) = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace varnelo

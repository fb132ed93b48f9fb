// window_report.exe: what the system says about a top-level window of another program, for
// the Wine tests of varnelo.exe (tests/wine). Finds the window by its title, waiting for it
// up to a limit, and prints one line for the system's metrics, one for the window and one per
// child, in its z-order (top first):
//
//   metrics cxfixedframe=3 cyfixedframe=3 cycaption=19 cxscreen=1920 cyscreen=1080 btnface=00d4d0c8
//           acp=936 dpi=96 cycaption96=19
//   window class=<name> style=0x12c80000 exstyle=0x00000100 rect=596,333,1324,746
//          client=722,388 origin=599,355 dpi=96 enabled=1 active=1 focus=<class of the focus>
//          owner=0 text=Varnelo
//   child class=Edit id=0 style=0x54010080 exstyle=0x00000200 rect=120,112,520,144 text=abc
//
// Rectangles of the window are screen coordinates; a child's are its parent's client
// coordinates. acp is the ANSI code page of this helper's system, which Wine takes from the
// locale it runs in. Texts are read as UTF-16 whatever that code page (so a Chinese text is
// what the window holds, not the code page's '?') and printed as UTF-8, with CR and LF written
// as \r and \n; text is last on its line. Exits with 1 when no such window appears.
//
// The helper is per-monitor DPI aware, so it reads the window's own pixels at any scale: the
// metrics are at the system DPI (dpi; cycaption96 is the caption at 96 DPI), and the window's
// DPI is its own.
//
//   window_report.exe <title> [milliseconds to wait, default 10000]
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>  // CommandLineToArgvW, after the header it builds on

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "report_text.h"

namespace {

using report::ClassOf;
using report::Escaped;
using report::Utf8;

// WM_GETTEXT, which the system carries across processes (GetWindowText does not ask a window
// of another process for its text).
std::string TextOf(HWND hwnd) {
  const LRESULT length = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(hwnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
  return Escaped(Utf8(buffer.data()));
}

std::string Rect(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

std::string Hex(DWORD v) {
  char s[16];
  std::snprintf(s, sizeof s, "0x%08lx", static_cast<unsigned long>(v));
  return s;
}

void ReportChild(HWND parent, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  std::printf("child class=%s id=%ld style=%s exstyle=%s rect=%s visible=%d text=%s\n",
              ClassOf(child).c_str(), static_cast<long>(GetDlgCtrlID(child)),
              Hex(static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE))).c_str(),
              Hex(static_cast<DWORD>(GetWindowLongA(child, GWL_EXSTYLE))).c_str(), Rect(r).c_str(),
              IsWindowVisible(child) ? 1 : 0, TextOf(child).c_str());
}

}  // namespace

int main() {
  // The title from the UTF-16 command line: argv is in the ANSI code page, which may not hold
  // it.
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 2) {
    std::fprintf(stderr, "usage: window_report.exe <title> [milliseconds]\n");
    return 2;
  }
  _setmode(_fileno(stdout), _O_BINARY);  // lines end in LF alone, as the reader splits them
  // Unaware, it would be told coordinates scaled to 96 DPI. Wine 8 refuses v2 but runs every
  // program per-monitor aware from its start.
  if (!SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) &&
      GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()) !=
          DPI_AWARENESS_PER_MONITOR_AWARE) {
    std::fprintf(stderr, "window_report: cannot be made per-monitor DPI aware (error %lu)\n",
                 static_cast<unsigned long>(GetLastError()));
    return 2;
  }
  const DWORD wait_ms = argc > 2 ? static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) : 10000;
  const DWORD start = GetTickCount();
  HWND hwnd = nullptr;
  while ((hwnd = FindWindowW(nullptr, argv[1])) == nullptr || !IsWindowVisible(hwnd)) {
    if (GetTickCount() - start > wait_ms) {
      std::fprintf(stderr, "window_report: no visible window titled %s\n", Utf8(argv[1]).c_str());
      return 1;
    }
    Sleep(50);
  }

  std::printf(
      "metrics cxfixedframe=%d cyfixedframe=%d cycaption=%d cxscreen=%d cyscreen=%d "
      "btnface=%06lx acp=%u dpi=%u cycaption96=%d\n",
      GetSystemMetrics(SM_CXFIXEDFRAME), GetSystemMetrics(SM_CYFIXEDFRAME),
      GetSystemMetrics(SM_CYCAPTION), GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
      static_cast<unsigned long>(GetSysColor(COLOR_BTNFACE)), GetACP(), GetDpiForSystem(),
      GetSystemMetricsForDpi(SM_CYCAPTION, USER_DEFAULT_SCREEN_DPI));

  RECT outer;
  RECT client;
  GetWindowRect(hwnd, &outer);
  GetClientRect(hwnd, &client);
  POINT origin = {0, 0};
  ClientToScreen(hwnd, &origin);
  GUITHREADINFO gui = {};
  gui.cbSize = sizeof gui;
  GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &gui);
  std::printf(
      "window class=%s style=%s exstyle=%s rect=%s client=%ld,%ld origin=%ld,%ld dpi=%u "
      "enabled=%d active=%d focus=%s owner=%d text=%s\n",
      ClassOf(hwnd).c_str(), Hex(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE))).c_str(),
      Hex(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE))).c_str(), Rect(outer).c_str(),
      static_cast<long>(client.right), static_cast<long>(client.bottom),
      static_cast<long>(origin.x), static_cast<long>(origin.y), GetDpiForWindow(hwnd),
      IsWindowEnabled(hwnd) ? 1 : 0, gui.hwndActive == hwnd ? 1 : 0,
      gui.hwndFocus != nullptr ? ClassOf(gui.hwndFocus).c_str() : "-",
      GetWindow(hwnd, GW_OWNER) != nullptr ? 1 : 0, TextOf(hwnd).c_str());
  for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    ReportChild(hwnd, child);
  }
  return 0;
}

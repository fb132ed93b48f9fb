// Where a single-line EDIT lays out its text: EM_GETRECT for each border a field can have, at
// client heights around one line of its font, as a child and as a pop-up; the client area a
// bordered field keeps; and where the first character stands against the rectangle. Given
// against the margins and the font's height, so the two targets' faces do not enter.
#include <string>

#include "trace.h"

namespace {

struct Border {
  const char* name;
  DWORD style;
  DWORD ex_style;
};

constexpr Border kBorders[] = {
    {"flat", 0, 0},
    {"border", WS_BORDER, 0},
    {"sunken", 0, WS_EX_CLIENTEDGE},
    {"sunken+border", WS_BORDER, WS_EX_CLIENTEDGE},
};

// Client heights, as the font's height plus these.
constexpr int kExtra[] = {-1, 0, 1, 2, 3, 4, 5, 10};

int FontHeight() {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return metrics.tmHeight;
}

std::string Relative(int value) {
  if (value == 0) return "tm";
  return trace::Format("tm%+d", value);
}

// Makes the client area this high, keeping the width.
void SetClientHeight(HWND hwnd, int height) {
  RECT window = {};
  RECT client = {};
  GetWindowRect(hwnd, &window);
  GetClientRect(hwnd, &client);
  const int frame = (window.bottom - window.top) - client.bottom;
  SetWindowPos(hwnd, nullptr, 0, 0, window.right - window.left, height + frame,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string Layout(HWND edit, int tm) {
  RECT client = {};
  GetClientRect(edit, &client);
  RECT format = {};
  SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  const LRESULT margins = SendMessageA(edit, EM_GETMARGINS, 0, 0);
  const int left = static_cast<int>(format.left) - LOWORD(static_cast<DWORD_PTR>(margins));
  const int right =
      static_cast<int>(client.right - format.right) - HIWORD(static_cast<DWORD_PTR>(margins));
  const LRESULT first = SendMessageA(edit, EM_POSFROMCHAR, 0, 0);
  const int x = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(first)));
  const int y = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(first)));
  return trace::Format(
      "client %s top %ld height %s inset %d,%d first char at %+ld,%+ld",
      Relative(static_cast<int>(client.bottom) - tm).c_str(), static_cast<long>(format.top),
      Relative(static_cast<int>(format.bottom - format.top) - tm).c_str(), left, right,
      static_cast<long>(x - format.left), static_cast<long>(y - format.top));
}

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace

void trace::Run() {
  const int tm = FontHeight();
  HWND tool = CreateToolWindow("TraceRect", ParentProc);
  ShowTool(tool);
  const HWND parents[] = {tool, nullptr};
  for (HWND parent : parents) {
    const char* as = parent ? "child" : "popup";
    for (const Border& b : kBorders) {
      const DWORD style = b.style | ES_AUTOHSCROLL | WS_VISIBLE | (parent ? WS_CHILD : WS_POPUP);
      HWND edit = CreateWindowExA(b.ex_style, "EDIT", "W", style, 10, 10, 200, 40, parent, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
      if (edit == nullptr) Fail("CreateWindowExA(EDIT) failed");
      SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                   FALSE);
      RECT window = {};
      RECT client = {};
      GetWindowRect(edit, &window);
      GetClientRect(edit, &client);
      Line(Format("%s %s 200x40", as, b.name),
           Format("client %ldx%ld", static_cast<long>(client.right),
                  static_cast<long>(client.bottom)));
      for (int extra : kExtra) {
        SetClientHeight(edit, tm + extra);
        Line(Format("%s %s %s", as, b.name, Relative(extra).c_str()), Layout(edit, tm));
      }
      DestroyWindow(edit);
    }
  }
  // The smallest bordered child: the border is drawn inside a client area of the whole size.
  HWND tiny = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 1, 1, tool,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
  RECT client = {};
  GetClientRect(tiny, &client);
  Line("child border 1x1",
       Format("client %ldx%ld", static_cast<long>(client.right), static_cast<long>(client.bottom)));
  DestroyWindow(tiny);
  DestroyWindow(tool);
}

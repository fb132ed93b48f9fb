// MessageBoxA's layout as the tool's Query box has it (MB_OK, task-modal, its two-line text),
// at the program's DPI (trace.h): the box's DPI and frame, and its OK button's size and place
// above the client area's bottom. Then the fatal box's kind (MB_ICONERROR) with a text shorter
// and one taller than the icon: where the icon stands, how big it is, and how the text stands
// beside it, read from the box's pixels, since the two systems draw the icon differently (a
// child control or the box itself). A timer of the tool's window reads the open box and closes
// it. The text's extent, and so the box's width and the button's horizontal place, follow
// from the message font alone and are left out.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "trace.h"

namespace {

// A window's class name in capitals: class names compare without case.
std::string ClassOf(HWND hwnd) {
  char name[64] = {};
  GetClassNameA(hwnd, name, static_cast<int>(sizeof name));
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return name;
}

BOOL CALLBACK FindButton(HWND hwnd, LPARAM param) {
  if (ClassOf(hwnd) == "BUTTON") {
    *reinterpret_cast<HWND*>(param) = hwnd;
    return FALSE;
  }
  return TRUE;
}

// A child's rectangle in its parent's client coordinates.
RECT InParent(HWND child, HWND parent) {
  RECT r = {};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// What the case of the box being read is called in the trace.
std::string icon_case;

struct Span {
  int from = -1;
  int to = -1;  // one past the last
  bool Empty() const { return from < 0; }
  void Add(int at) {
    if (from < 0) from = at;
    to = at + 1;
  }
};

// The icon and the text of an open box as its pixels show them, above its button: the icon is
// the first run of columns with ink from the left, the text the ink right of it.
void ReadTheIcon(HWND box, int buttons_top) {
  RECT client = {};
  GetClientRect(box, &client);
  HDC dc = GetDC(box);
  const COLORREF background = GetPixel(dc, 0, 0);
  std::vector<std::vector<bool>> ink(static_cast<size_t>(buttons_top));
  std::vector<bool> column_ink(static_cast<size_t>(client.right), false);
  for (int y = 0; y < buttons_top; ++y) {
    ink[static_cast<size_t>(y)].resize(static_cast<size_t>(client.right));
    for (int x = 0; x < client.right; ++x) {
      const bool inked = GetPixel(dc, x, y) != background;
      ink[static_cast<size_t>(y)][static_cast<size_t>(x)] = inked;
      if (inked) column_ink[static_cast<size_t>(x)] = true;
    }
  }
  ReleaseDC(box, dc);
  Span icon_x, text_x;
  for (int x = 0; x < client.right; ++x) {
    if (!column_ink[static_cast<size_t>(x)]) continue;
    if (icon_x.Empty() || (icon_x.to == x && text_x.Empty())) {
      icon_x.Add(x);
    } else {
      text_x.Add(x);
    }
  }
  const auto rows = [&](const Span& columns) {
    Span span;
    for (int y = 0; y < buttons_top && !columns.Empty(); ++y) {
      for (int x = columns.from; x < columns.to; ++x) {
        if (ink[static_cast<size_t>(y)][static_cast<size_t>(x)]) {
          span.Add(y);
          break;
        }
      }
    }
    return span;
  };
  const Span icon_y = rows(icon_x);
  const Span text_y = rows(text_x);
  if (icon_y.Empty() || text_y.Empty()) {
    trace::Line(icon_case, "no icon and text side by side");
    return;
  }
  // Each system draws its own picture, which may leave a pixel or a few of its square clear:
  // the ink is of the icon's size when its larger side is within an eighth of SM_CXICON.
  const int icon_size = GetSystemMetricsForDpi(SM_CXICON, trace::Dpi());
  const int ink_side = std::max(icon_x.to - icon_x.from, icon_y.to - icon_y.from);
  trace::Line(icon_case + " icon size",
              ink_side <= icon_size && ink_side >= icon_size - icon_size / 8
                  ? trace::Format("SM_CXICON (%d)", icon_size)
                  : trace::Format("%dx%d, SM_CXICON %d", icon_x.to - icon_x.from,
                                  icon_y.to - icon_y.from, icon_size));
  trace::Line(icon_case + " icon ink", trace::Format("from (%d,%d)", icon_x.from, icon_y.from));
  // Within a few pixels, for the glyphs' ink stands inside their line's height.
  const int slack = MulDiv(4, static_cast<int>(trace::Dpi()), 96);
  const int icon_middle = icon_y.from + icon_y.to;  // doubled, as the text's
  const int text_middle = text_y.from + text_y.to;
  const char* beside = "the text elsewhere";
  if (std::abs(icon_middle - text_middle) <= 2 * slack) {
    beside = text_y.to - text_y.from < icon_y.to - icon_y.from ? "the text centred on the icon"
                                                               : "the icon centred on the text";
  } else if (std::abs(icon_y.from - text_y.from) <= slack) {
    beside = "the icon level with the text's top";
  }
  trace::Line(icon_case + " text", trace::Format("right of the icon: %s; %s",
                                                 text_x.from > icon_x.to ? "yes" : "no", beside));
  trace::Line(icon_case + " button", buttons_top > icon_y.to && buttons_top > text_y.to
                                         ? "below the icon and the text"
                                         : "beside the icon or the text");
}

void CALLBACK ReadTheBox(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  KillTimer(hwnd, id);
  HWND box = GetActiveWindow();
  RECT outer = {};
  RECT client = {};
  GetWindowRect(box, &outer);
  GetClientRect(box, &client);
  POINT origin = {0, 0};
  ClientToScreen(box, &origin);
  HWND button = nullptr;
  EnumChildWindows(box, FindButton, reinterpret_cast<LPARAM>(&button));
  const RECT b = InParent(button, box);
  if (!icon_case.empty()) {
    ReadTheIcon(box, b.top);
    PostMessageA(box, WM_CLOSE, 0, 0);
    return;
  }
  trace::Line("box", trace::Format("dpi %u frame left %ld top %ld right %ld bottom %ld",
                                   GetDpiForWindow(box), static_cast<long>(origin.x - outer.left),
                                   static_cast<long>(origin.y - outer.top),
                                   static_cast<long>(outer.right - origin.x - client.right),
                                   static_cast<long>(outer.bottom - origin.y - client.bottom)));
  trace::Line("box button", trace::Format("%ldx%ld, %ld from the client area's bottom",
                                          static_cast<long>(b.right - b.left),
                                          static_cast<long>(b.bottom - b.top),
                                          static_cast<long>(client.bottom - b.bottom)));
  PostMessageA(box, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK ToolProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace

void trace::Run() {
  HWND tool = CreateToolWindow("TraceBoxLayout", ToolProc);
  ShowTool(tool);
  SetTimer(tool, 1, 200, ReadTheBox);
  MessageBoxA(nullptr, "详情咨询\r\nQQ:000000000", "详情", MB_OK | MB_TASKMODAL);
  const std::string line = "详情咨询 QQ:000000000";
  std::string six_lines = line;
  for (int i = 0; i < 5; ++i) six_lines += "\r\n" + line;
  for (const auto& [name, text] :
       {std::pair<const char*, const std::string*>{"one line", &line}, {"six lines", &six_lines}}) {
    icon_case = std::string("error box, ") + name;
    SetTimer(tool, 1, 200, ReadTheBox);
    MessageBoxA(nullptr, text->c_str(), "Varnelo", MB_OK | MB_ICONERROR | MB_TASKMODAL);
  }
  DestroyWindow(tool);
}

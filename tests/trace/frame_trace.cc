// The frame arithmetic the tool relies on: AdjustWindowRectEx for the styles of its window and
// of its controls, and the client rectangles the system gives windows of those styles. The
// form's sizes are outer sizes, so each of these numbers places a control.
//
// At the program's DPI (trace.h) also the per-DPI calls, with the form laid out as the tool
// lays it out there: the metrics at that DPI, AdjustWindowRectExForDpi of the form's client
// area scaled with MulDiv, a window of that size and DPI, and its five controls at their
// rectangles scaled with MulDiv, with the client rectangles their frames leave.
#include "trace.h"

namespace {

// Prints the frame sizes that AdjustWindowRectEx computes and then the ones real windows get, so
// the two can be compared. Both halves of Run walk the same two tables, and a row's name links its
// "adjust" line to its "window" or "child" line. The tool window is created between the halves: it
// registers the class that the top-level windows use and is the parent of the controls, so it is
// destroyed last.
struct Styles {
  const char* name;
  DWORD style;
  DWORD ex_style;
};

// A new row here adds both an "adjust" and a "window" line. Most rows change one thing from the
// tool's style, so a difference in the frame can be put down to that bit.
constexpr Styles kTopLevel[] = {
    {"tool", trace::kToolStyle, trace::kToolExStyle},
    {"tool+minimize", trace::kToolStyle | WS_MINIMIZEBOX, 0},
    {"tool+maximize", trace::kToolStyle | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0},
    {"tool+topmost", trace::kToolStyle, WS_EX_TOPMOST},
    {"tool+toolwindow", trace::kToolStyle, WS_EX_TOOLWINDOW},
    {"popup", WS_POPUP | WS_CLIPCHILDREN, 0},
    {"popup+border", WS_POPUP | WS_BORDER, 0},
    {"sizing", WS_OVERLAPPEDWINDOW, 0},
    {"dialog-frame", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME},
};

struct ChildStyles {
  const char* name;
  const char* class_name;
  DWORD style;
  DWORD ex_style;
};

// The first three rows differ only in their edge: the extended style, none, or WS_BORDER.
constexpr ChildStyles kChildren[] = {
    {"field", "EDIT", trace::kFieldStyle, trace::kFieldExStyle},
    {"field-flat", "EDIT", trace::kFieldStyle, 0},
    {"field+border", "EDIT", trace::kFieldStyle | WS_BORDER, 0},
    {"button", "BUTTON", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_PUSHBUTTON, 0},
    {"static-edge", "EDIT", WS_CHILD | WS_VISIBLE, WS_EX_STATICEDGE},
};

// Shows corners rather than a size, because an adjusted rectangle starts at negative coordinates:
// a two-pixel edge around (0,0)-(396,28) gives (-2,-2)-(398,30).
std::string RectText(const RECT& r) {
  return trace::Format("(%ld,%ld)-(%ld,%ld)", static_cast<long>(r.left), static_cast<long>(r.top),
                       static_cast<long>(r.right), static_cast<long>(r.bottom));
}

std::string SizeText(const RECT& r) {
  // Subtracting also holds for negative corners: (-2,-2)-(398,30) gives 400x32.
  return trace::Format("%ldx%ld", static_cast<long>(r.right - r.left),
                       static_cast<long>(r.bottom - r.top));
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Leaves every message to the system, so the client rectangles are its own answer for the style.
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

// A length of the form (96 DPI) at dpi.
int Scaled(int value, UINT dpi) {
  return MulDiv(value, static_cast<int>(dpi), static_cast<int>(USER_DEFAULT_SCREEN_DPI));
}

struct Metric {
  const char* name;
  int index;
};

// The metrics the tool's frame and icons are drawn with (scroll bars, menus and tool windows
// it has none of).
constexpr Metric kDpiMetrics[] = {
    {"caption", SM_CYCAPTION},
    {"caption button", SM_CXSIZE},
    {"fixed frame", SM_CXFIXEDFRAME},
    {"sizing frame", SM_CXSIZEFRAME},
    {"edge", SM_CXEDGE},
    {"border", SM_CXBORDER},
    {"icon", SM_CXICON},
    {"small icon", SM_CXSMICON},
};

// The tool's controls as its form places them at 96 DPI (left, top, width, height).
struct FormControl {
  const char* name;
  const char* class_name;  // nullptr: a window of the trace's own class
  DWORD style;
  DWORD ex_style;
  int left, top, width, height;
};

constexpr FormControl kFormControls[] = {
    {"banner", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, WS_EX_TRANSPARENT, 40, 8, 720, 96},
    {"button", "BUTTON", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON, 0,
     536, 112, 144, 32},
    {"caption", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 8, 112, 104, 40},
    {"field", "EDIT", trace::kFieldStyle, trace::kFieldExStyle, 120, 112, 400, 32},
    {"picture", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, -8, 168, 728, 240},
};

void RunAtDpi() {
  HWND tool = trace::CreateToolWindow("TraceDpiTool", FrameProc);
  trace::ShowTool(tool);
  const UINT dpi = GetDpiForSystem();
  trace::Line("dpi", trace::Format("system %u tool window %u", dpi, GetDpiForWindow(tool)));
  DestroyWindow(tool);
  std::string metrics;
  bool system_agrees = true;
  for (const Metric& m : kDpiMetrics) {
    const int value = GetSystemMetricsForDpi(m.index, dpi);
    metrics += trace::Format("%s%s %d", metrics.empty() ? "" : " ", m.name, value);
    system_agrees = system_agrees && GetSystemMetrics(m.index) == value;
  }
  trace::Line("metrics at the DPI", metrics);
  // A per-monitor-aware program's GetSystemMetrics answers at the system DPI.
  trace::Line("GetSystemMetrics at the system DPI", system_agrees ? "the same" : "others");
  // The tool's window, a sizing frame (whose border scales) and the message box's frame.
  for (const Styles& s : {kTopLevel[0], kTopLevel[7], kTopLevel[8]}) {
    RECT r = {0, 0, Scaled(722, dpi), Scaled(388, dpi)};
    BOOL ok = AdjustWindowRectExForDpi(&r, s.style, FALSE, s.ex_style, dpi);
    trace::Line(trace::Format("adjust for the DPI %s", s.name),
                trace::Format("%d %s", ok ? 1 : 0, RectText(r).c_str()));
  }
  // The tool's window as the tool makes it: the form's client area at the DPI inside the
  // frame of the DPI.
  RECT outer = {0, 0, Scaled(722, dpi), Scaled(388, dpi)};
  AdjustWindowRectExForDpi(&outer, trace::kToolStyle, FALSE, trace::kToolExStyle, dpi);
  HWND form = CreateWindowExA(trace::kToolExStyle, "TraceDpiTool", "form", trace::kToolStyle, 60,
                              60, outer.right - outer.left, outer.bottom - outer.top, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
  RECT window = {};
  RECT client = {};
  GetWindowRect(form, &window);
  GetClientRect(form, &client);
  trace::Line("form window at the DPI",
              trace::Format("dpi %u outer %s client %s", GetDpiForWindow(form),
                            SizeText(window).c_str(), RectText(client).c_str()));
  for (const FormControl& c : kFormControls) {
    const int left = Scaled(c.left, dpi);
    const int top = Scaled(c.top, dpi);
    HWND child =
        CreateWindowExA(c.ex_style, c.class_name != nullptr ? c.class_name : "TraceDpiTool", "",
                        c.style, left, top, Scaled(c.width, dpi), Scaled(c.height, dpi), form,
                        nullptr, GetModuleHandleA(nullptr), nullptr);
    RECT placed = {};
    RECT inside = {};
    GetWindowRect(child, &placed);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&placed), 2);
    GetClientRect(child, &inside);
    trace::Line(trace::Format("form %s at the DPI", c.name),
                trace::Format("dpi %u at %s client %s", GetDpiForWindow(child),
                              RectText(placed).c_str(), RectText(inside).c_str()));
  }
  DestroyWindow(form);
}

// The classic calls with the form's own sizes, at 96 DPI.
void RunClassic() {
  for (const Styles& s : kTopLevel) {
    RECT r = {0, 0, 722, 388};
    BOOL ok = AdjustWindowRectEx(&r, s.style, FALSE, s.ex_style);
    trace::Line(trace::Format("adjust %s", s.name),
                trace::Format("%d %s", ok ? 1 : 0, RectText(r).c_str()));
  }
  for (const ChildStyles& s : kChildren) {
    RECT r = {0, 0, 396, 28};
    BOOL ok = AdjustWindowRectEx(&r, s.style, FALSE, s.ex_style);
    trace::Line(trace::Format("adjust %s", s.name),
                trace::Format("%d %s", ok ? 1 : 0, RectText(r).c_str()));
  }
  RECT with_menu = {0, 0, 722, 388};
  AdjustWindowRectEx(&with_menu, trace::kToolStyle, TRUE, 0);
  trace::Line("adjust tool with a menu", SizeText(with_menu));

  HWND tool = trace::CreateToolWindow("TraceFrame", FrameProc);
  for (const Styles& s : kTopLevel) {
    HWND hwnd = CreateWindowExA(s.ex_style, "TraceFrame", "frame", s.style, 60, 60, 728, 413,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    RECT window = {};
    RECT client = {};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    trace::Line(trace::Format("window %s", s.name),
                trace::Format("outer %s client %s at +%ld+%ld", SizeText(window).c_str(),
                              RectText(client).c_str(), static_cast<long>(origin.x - window.left),
                              static_cast<long>(origin.y - window.top)));
    DestroyWindow(hwnd);
  }
  trace::ShowTool(tool);
  for (const ChildStyles& s : kChildren) {
    const char* cls = s.class_name;
    HWND child = CreateWindowExA(s.ex_style, cls, "", s.style, 120, 112, 400, 32, tool, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    RECT window = {};
    RECT client = {};
    GetWindowRect(child, &window);
    GetClientRect(child, &client);
    POINT origin = {0, 0};
    MapWindowPoints(child, tool, &origin, 1);
    trace::Line(trace::Format("child %s (%s)", s.name, cls),
                trace::Format("outer %s client %s at (%ld,%ld)", SizeText(window).c_str(),
                              RectText(client).c_str(), static_cast<long>(origin.x),
                              static_cast<long>(origin.y)));
    DestroyWindow(child);
  }
  RECT screen_client = {};
  GetClientRect(tool, &screen_client);
  POINT corner = {0, 0};
  ClientToScreen(tool, &corner);
  trace::Line("tool shown",
              trace::Format("client %s at screen (%ld,%ld)", RectText(screen_client).c_str(),
                            static_cast<long>(corner.x), static_cast<long>(corner.y)));
  trace::Line("metrics",
              trace::Format("caption %d small caption %d menu %d fixed frame %d,%d edge %d,%d "
                            "border %d,%d",
                            GetSystemMetrics(SM_CYCAPTION), GetSystemMetrics(SM_CYSMCAPTION),
                            GetSystemMetrics(SM_CYMENU), GetSystemMetrics(SM_CXFIXEDFRAME),
                            GetSystemMetrics(SM_CYFIXEDFRAME), GetSystemMetrics(SM_CXEDGE),
                            GetSystemMetrics(SM_CYEDGE), GetSystemMetrics(SM_CXBORDER),
                            GetSystemMetrics(SM_CYBORDER)));
  DestroyWindow(tool);
}

}  // namespace

void trace::Run() {
  if (Dpi() == USER_DEFAULT_SCREEN_DPI) RunClassic();
  RunAtDpi();
}

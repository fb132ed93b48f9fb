// The frame arithmetic the tool relies on: AdjustWindowRectEx for the styles of its window and
// of its controls, and the client rectangles the system gives windows of those styles. The
// form's sizes are outer sizes, so each of these numbers places a control.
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

}  // namespace

void trace::Run() {
  for (const Styles& s : kTopLevel) {
    // A client size, 6 narrower and 25 lower than the 728 x 413 outer size used below. A frame
    // that takes 6 by 25 brings it back to exactly that.
    RECT r = {0, 0, 722, 388};
    BOOL ok = AdjustWindowRectEx(&r, s.style, FALSE, s.ex_style);
    Line(Format("adjust %s", s.name), Format("%d %s", ok ? 1 : 0, RectText(r).c_str()));
  }
  for (const ChildStyles& s : kChildren) {
    // Likewise 4 less each way than the 400 x 32 controls below.
    RECT r = {0, 0, 396, 28};
    BOOL ok = AdjustWindowRectEx(&r, s.style, FALSE, s.ex_style);
    Line(Format("adjust %s", s.name), Format("%d %s", ok ? 1 : 0, RectText(r).c_str()));
  }
  // TRUE adds the height of one menu row, to be read against the menu value in the "metrics" line.
  RECT with_menu = {0, 0, 722, 388};
  AdjustWindowRectEx(&with_menu, kToolStyle, TRUE, 0);
  Line("adjust tool with a menu", SizeText(with_menu));

  HWND tool = CreateToolWindow("TraceFrame", FrameProc);
  for (const Styles& s : kTopLevel) {
    HWND hwnd = CreateWindowExA(s.ex_style, "TraceFrame", "frame", s.style, 60, 60, 728, 413,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    RECT window = {};
    RECT client = {};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    // The client's corner in screen coordinates, less the window's corner, gives the left border
    // and the top border with caption: 3 and 22 print as +3+22.
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    Line(Format("window %s", s.name),
         Format("outer %s client %s at +%ld+%ld", SizeText(window).c_str(),
                RectText(client).c_str(), static_cast<long>(origin.x - window.left),
                static_cast<long>(origin.y - window.top)));
    DestroyWindow(hwnd);
  }
  ShowTool(tool);
  for (const ChildStyles& s : kChildren) {
    const char* cls = s.class_name;
    HWND child = CreateWindowExA(s.ex_style, cls, "", s.style, 120, 112, 400, 32, tool, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    RECT window = {};
    RECT client = {};
    GetWindowRect(child, &window);
    GetClientRect(child, &client);
    POINT origin = {0, 0};
    // Mapped into the tool's client area, where the control was placed at (120,112): a two-pixel
    // edge gives (122,114), and no edge gives (120,112).
    MapWindowPoints(child, tool, &origin, 1);
    Line(
        Format("child %s (%s)", s.name, cls),
        Format("outer %s client %s at (%ld,%ld)", SizeText(window).c_str(),
               RectText(client).c_str(), static_cast<long>(origin.x), static_cast<long>(origin.y)));
    DestroyWindow(child);
  }
  RECT screen_client = {};
  GetClientRect(tool, &screen_client);
  POINT corner = {0, 0};
  ClientToScreen(tool, &corner);
  Line("tool shown", Format("client %s at screen (%ld,%ld)", RectText(screen_client).c_str(),
                            static_cast<long>(corner.x), static_cast<long>(corner.y)));
  // The system's own measures, printed so that a frame that differs between two targets can be
  // traced to a metric that differs.
  Line("metrics", Format("caption %d small caption %d menu %d fixed frame %d,%d edge %d,%d "
                         "border %d,%d",
                         GetSystemMetrics(SM_CYCAPTION), GetSystemMetrics(SM_CYSMCAPTION),
                         GetSystemMetrics(SM_CYMENU), GetSystemMetrics(SM_CXFIXEDFRAME),
                         GetSystemMetrics(SM_CYFIXEDFRAME), GetSystemMetrics(SM_CXEDGE),
                         GetSystemMetrics(SM_CYEDGE), GetSystemMetrics(SM_CXBORDER),
                         GetSystemMetrics(SM_CYBORDER)));
  DestroyWindow(tool);
}

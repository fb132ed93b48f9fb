// Building the window's own unit: class, styles, centred position, exact size, icons and
// font; and its painting.
#include "kinds/window_kind.h"

#include "kinds/kinds.h"
#include "window_classes.h"

namespace varnelo::runtime {
namespace {

// Creates the form's top-level window in a fixed order: register the class, create the window,
// correct its outer size, attach icons and font, then remove the close command if the form is not
// closable. The resulting WindowControl owns the icon handles and the background brush for its
// whole life. Failure to register the class, create the window or load a named icon returns a null
// control with an error text.
constexpr char kProgramIcon[] = "DEFAULT_ICON";

// Without LR_SHARED each call yields a handle of its own, which is why ~WindowControl destroys
// both icons.
HICON LoadIconSized(const char* name, int size) {
  return static_cast<HICON>(
      LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

}  // namespace

WindowControl::WindowControl(const form::Unit& unit)
    : Control(unit), back_brush_(settings().back_color) {}

WindowControl::~WindowControl() {
  if (big_icon != nullptr) DestroyIcon(big_icon);
  if (small_icon != nullptr) DestroyIcon(small_icon);
}

void WindowControl::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd(), &ps);
  if (dc == nullptr) return;
  RECT client;
  GetClientRect(hwnd(), &client);
  FillRect(dc, &client, back_brush_.get());
  EndPaint(hwnd(), &ps);
}

// With a caption, control box and both buttons the result is 0x02CB0000. Without a border those
// three settings are ignored and it is 0x82000000.
DWORD WindowStyleFor(const form::WindowSettings& s) {
  DWORD style = WS_CLIPCHILDREN;
  if (s.border == form::WindowBorder::kNone) {
    style |= WS_POPUP;
  } else {
    style |= WS_CAPTION;
    if (s.control_box) style |= WS_SYSMENU;
    if (s.minimize_button) style |= WS_MINIMIZEBOX;
    if (s.maximize_button) style |= WS_MAXIMIZEBOX;
  }
  return style;
}

DWORD WindowExStyleFor(const form::WindowSettings& s) {
  DWORD ex_style = 0;
  if (s.always_on_top) ex_style |= WS_EX_TOPMOST;
  if (!s.show_in_taskbar) ex_style |= WS_EX_TOOLWINDOW;
  return ex_style;
}

CreateResult CreateWindowUnit(const CreateArgs& args) {
  const form::Unit& unit = args.unit;
  auto control = std::make_unique<WindowControl>(unit);
  const form::WindowSettings& s = control->settings();

  constexpr UINT kClassStyle = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  if (!EnsureWindowClass(kFormWindowClass, args.window_proc, kClassStyle)) {
    return {nullptr, "the platform refused to register the window class"};
  }

  int x = unit.left;
  int y = unit.top;
  if (s.start_position == form::StartPosition::kCenterScreen) {
    // Integer division truncates toward zero: a screen narrower than the window gives a
    // negative x, and the window is left there.
    x = (GetSystemMetrics(SM_CXSCREEN) - unit.width) / 2;
    // A 1080-pixel screen and a 600-pixel window give y = 240.
    y = (GetSystemMetrics(SM_CYSCREEN) - unit.height) / 2;
  }
  HWND hwnd = CreateWindowExA(WindowExStyleFor(s), kFormWindowClass, s.text.c_str(),
                              WindowStyleFor(s) | args.common_style, x, y, unit.width, unit.height,
                              nullptr, nullptr, GetModuleHandleA(nullptr), args.create_param);
  if (hwnd == nullptr) return {nullptr, "the platform refused to create the window"};
  control->set_hwnd(hwnd);

  RECT outer;
  GetWindowRect(hwnd, &outer);
  // Compares the size the window really got with the one requested and asks once more if they
  // differ, leaving stacking order and activation alone.
  if (outer.right - outer.left != unit.width || outer.bottom - outer.top != unit.height) {
    SetWindowPos(hwnd, nullptr, x, y, unit.width, unit.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  const char* icon_name = s.icon.empty() ? kProgramIcon : s.icon.c_str();
  control->big_icon = LoadIconSized(icon_name, 32);
  control->small_icon = LoadIconSized(icon_name, 16);
  // Only an icon the form names is required; if DEFAULT_ICON is absent the handles stay null and
  // creation goes on. The window is destroyed before the return, and the control's destructor then
  // frees a small icon that did load.
  if (!s.icon.empty() && control->big_icon == nullptr) {
    DestroyWindow(hwnd);
    return {nullptr, "the icon resource \"" + s.icon + "\" named by `Icon` cannot be loaded"};
  }
  SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(control->big_icon));
  SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(control->small_icon));
  SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);

  // Deleting the command also greys the caption's close button.
  if (!s.closable) DeleteMenu(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND);
  return {std::move(control), ""};
}

}  // namespace varnelo::runtime

// Building the window's own unit: class, styles, centred position, exact size, icons and
// font, all at the window's DPI; and its painting.
#include "kinds/window_kind.h"

#include <algorithm>

#include "dpi.h"
#include "kinds/kinds.h"
#include "system_text.h"
#include "window_classes.h"

namespace varnelo::runtime {
namespace {

// Creates the form's main window and keeps its size, icons and font matched to the DPI it stands
// at. CreateWindowUnit sizes the window for an expected DPI, then reads the actual one and
// corrects size and position before loading icons; MoveToDpi repeats the sizing and loading when
// the DPI changes later. Both take the size from SizeAt, which starts from the form's own
// dimensions. TakeIconsAndFont sends messages to the window, so the control's handle must be set
// before it runs.
constexpr char kProgramIcon[] = "DEFAULT_ICON";

HICON LoadIconSized(const char* name, int size) {
  // Without LR_SHARED each successful load gives a separate icon, which the holder must destroy.
  return static_cast<HICON>(
      LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

}  // namespace

WindowControl::WindowControl(const form::Unit& unit)
    : Control(unit), back_brush_(settings().back_color) {}

WindowControl::~WindowControl() {
  if (big_icon != nullptr) DestroyIcon(big_icon);
  if (small_icon != nullptr) DestroyIcon(small_icon);
  if (font_owned_) DeleteObject(font_);
}

SIZE WindowControl::SizeAt(UINT dpi) const {
  if (dpi == USER_DEFAULT_SCREEN_DPI) return SIZE{unit().width, unit().height};
  const DWORD style = WindowStyleFor(settings());
  const DWORD ex_style = WindowExStyleFor(settings());
  RECT frame{0, 0, 0, 0};
  AdjustRectForDpi(&frame, style, ex_style, USER_DEFAULT_SCREEN_DPI);
  // Adjusting an empty rectangle yields the frame alone, and only the client area is scaled; the
  // frame is then added as it is at the new DPI. With a 16 pixel frame, a width of 400 leaves 384,
  // which becomes 576 at 144 DPI before that DPI's frame is added. The clamp covers a unit smaller
  // than its frame.
  const int client_width = std::max(0, unit().width - static_cast<int>(frame.right - frame.left));
  const int client_height = std::max(0, unit().height - static_cast<int>(frame.bottom - frame.top));
  RECT r{0, 0, ScaleToDpi(client_width, dpi), ScaleToDpi(client_height, dpi)};
  AdjustRectForDpi(&r, style, ex_style, dpi);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

bool WindowControl::TakeIconsAndFont(UINT dpi) {
  const form::WindowSettings& s = settings();
  const char* icon_name = s.icon.empty() ? kProgramIcon : s.icon.c_str();
  HICON big = LoadIconSized(icon_name, MetricForDpi(SM_CXICON, dpi));
  HICON small = LoadIconSized(icon_name, MetricForDpi(SM_CXSMICON, dpi));
  // Only a named icon whose big size cannot be loaded counts as failure; a missing program icon or
  // small icon is passed on as null. Returning here, before any message is sent, leaves the icons
  // and font in use untouched.
  if (!s.icon.empty() && big == nullptr) {
    if (small != nullptr) DestroyIcon(small);
    return false;
  }
  SendMessageA(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageA(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  // The old icons go only after the window has been given the new ones, so it never refers to a
  // destroyed handle. The font below follows the same order.
  if (big_icon != nullptr) DestroyIcon(big_icon);
  if (small_icon != nullptr) DestroyIcon(small_icon);
  big_icon = big;
  small_icon = small;

  HFONT font = DefaultGuiFontAt(dpi);
  SendMessageA(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (font_owned_) DeleteObject(font_);
  font_ = font;
  font_owned_ = font != GetStockObject(DEFAULT_GUI_FONT);
  return true;
}

void WindowControl::MoveToDpi(UINT dpi, const RECT& suggested) {
  // The size comes from the form, not from the suggestion: scaling the size of the DPI before
  // would let rounding drift with each change.
  const SIZE size = SizeAt(dpi);
  SetWindowPos(hwnd(), nullptr, suggested.left, suggested.top, size.cx, size.cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
  TakeIconsAndFont(dpi);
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

DWORD WindowStyleFor(const form::WindowSettings& s) {
  // Keeps the background fill in Paint from drawing over ordinary child controls.
  DWORD style = WS_CLIPCHILDREN;
  if (s.border == form::WindowBorder::kNone) {
    // A borderless window ignores the control box, minimize and maximize settings.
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

  UINT dpi = DpiForNewWindow();
  SIZE size = control->SizeAt(dpi);
  int x = unit.left;
  int y = unit.top;
  // Captures size by reference, so a second call after size is recomputed centres the new size:
  // 800 wide on a 1920 screen gives x = 560. For other start positions x and y stay at the unit's
  // left and top.
  const auto centre = [&] {
    if (s.start_position != form::StartPosition::kCenterScreen) return;
    // Integer division truncates toward zero: a screen narrower than the window gives a
    // negative x, and the window is left there.
    x = (GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2;
  };
  centre();
  HWND hwnd = CreateTextWindow(WindowExStyleFor(s), kFormWindowClass, s.text.c_str(),
                               WindowStyleFor(s) | args.common_style, x, y, size.cx, size.cy,
                               nullptr, nullptr, args.create_param);
  if (hwnd == nullptr) return {nullptr, "the platform refused to create the window"};
  control->set_hwnd(hwnd);

  // The window may stand at another DPI than new windows were expected at.
  const UINT placed_dpi = DpiOf(hwnd);
  const bool other_dpi = placed_dpi != dpi;
  if (other_dpi) {
    dpi = placed_dpi;
    size = control->SizeAt(dpi);
    centre();
  }
  RECT outer;
  GetWindowRect(hwnd, &outer);
  // A changed DPI forces the call even when the size already matches, since centring may have
  // moved x and y.
  if (other_dpi || outer.right - outer.left != size.cx || outer.bottom - outer.top != size.cy) {
    SetWindowPos(hwnd, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  if (!control->TakeIconsAndFont(dpi)) {
    // The window already exists and the caller gets no control to close it through, so it is
    // destroyed here.
    DestroyWindow(hwnd);
    return {nullptr, "the icon resource \"" + s.icon + "\" named by `Icon` cannot be loaded"};
  }

  // FALSE fetches this window's own copy of the system menu, so removing Close affects no other
  // window.
  if (!s.closable) DeleteMenu(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND);
  return {std::move(control), ""};
}

}  // namespace varnelo::runtime

// The popup menu on the screen: its window (class "#32768"), its classic look, and the modal
// loop behind TrackPopupMenu and the system menu.
//
// Look: a raised 3D border on the menu colour; items in DEFAULT_GUI_FONT, the default item
// in bold; the selected item in the selection colours; greyed items embossed; separators as
// an etched line; the accelerator text (after a tab) right-aligned; the mnemonic underlined.
//
// The loop owns the mouse (capture on the menu window) and reads the keyboard from the queue
// before anything is dispatched: hovering selects, a release over an enabled item chooses
// it, a press outside the menu cancels it (and is eaten, as Windows eats it); Up and Down
// move between items (skipping separators, wrapping), Home and End go to the ends, Enter
// chooses, Esc, Alt or F10 cancel, and an item's mnemonic letter chooses it. Everything
// else (painting, timers, the caret's blink) is dispatched as usual.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "gdi/classic_painter.h"
#include "user/menu_internal.h"
#include "user/mouse_message.h"
#include "user/system_menu.h"

namespace user::menu {
namespace {

constexpr int kBorder = 3;  // the raised edge and one line of the menu colour inside it
constexpr int kSeparatorHeight = 9;
constexpr int kMinItemHeight = 17;
constexpr int kAcceleratorGap = 20;  // between the longest label and the longest accelerator
constexpr DWORD kErrorPopupAlreadyActive = 1446;

// The classic check mark, 7x7.
constexpr const char* kCheckGlyph[] = {
    "......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#....",
};

struct Tracker {
  HMENU menu = nullptr;
  HWND owner = nullptr;
  HWND window = nullptr;
  UINT flags = 0;
  TrackOptions options;
  bool notify = true;
  bool system = false;
  DWORD opened_time = 0;

  int selected = -1;
  bool done = false;
  TrackResult result;

  // Geometry, in the menu window's coordinates.
  std::vector<RECT> rects;
  int width = 0;
  int height = 0;
  int check_column = 0;
  HFONT font = nullptr;       // the stock GUI font
  HFONT bold_font = nullptr;  // its bold twin, for the default item; owned
};

Tracker* g_tracker = nullptr;

std::string LabelOf(const Item& item) {
  const size_t tab = item.text.find('\t');
  return tab == std::string::npos ? item.text : item.text.substr(0, tab);
}

std::string AcceleratorOf(const Item& item) {
  const size_t tab = item.text.find('\t');
  return tab == std::string::npos ? std::string() : item.text.substr(tab + 1);
}

int TextWidth(HDC dc, const std::string& text, UINT extra_format) {
  if (text.empty()) return 0;
  RECT r{0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_SINGLELINE | extra_format);
  return r.right - r.left;
}

void Measure(Tracker& t, const Menu& menu) {
  LOGFONTA lf{};
  t.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  GetObjectA(t.font, sizeof(lf), &lf);
  lf.lfWeight = FW_BOLD;
  t.bold_font = CreateFontIndirectA(&lf);

  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old_font = SelectObject(dc, t.font);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  const int item_height = std::max<int>(kMinItemHeight, tm.tmHeight + 6);
  t.check_column = std::max(GetSystemMetrics(SM_CXMENUCHECK), 13) + 4;

  int widest_label = 0;
  int widest_accelerator = 0;
  for (const Item& item : menu.items) {
    if (item.separator) continue;
    SelectObject(dc, (item.state & MF_DEFAULT) ? t.bold_font : t.font);
    widest_label = std::max(widest_label, TextWidth(dc, LabelOf(item), 0));
    widest_accelerator =
        std::max(widest_accelerator, TextWidth(dc, AcceleratorOf(item), DT_NOPREFIX));
  }
  SelectObject(dc, old_font);
  DeleteDC(dc);

  const int inner_width = t.check_column + widest_label +
                          (widest_accelerator > 0 ? kAcceleratorGap + widest_accelerator : 0) +
                          t.check_column;
  int y = kBorder;
  t.rects.clear();
  for (const Item& item : menu.items) {
    const int h = item.separator ? kSeparatorHeight : item_height;
    t.rects.push_back(RECT{kBorder, y, kBorder + inner_width, y + h});
    y += h;
  }
  t.width = inner_width + 2 * kBorder;
  t.height = y + kBorder;
}

// Where the menu goes: aligned to (x, y) as the flags say, flipped to the other side of the
// point where it would leave the screen, and never past the screen's top-left corner.
POINT Place(const Tracker& t, UINT flags, int x, int y) {
  const int screen_w = GetSystemMetrics(SM_CXSCREEN);
  const int screen_h = GetSystemMetrics(SM_CYSCREEN);
  int left = x;
  if (flags & TPM_CENTERALIGN) {
    left = x - t.width / 2;
  } else if (flags & TPM_RIGHTALIGN) {
    left = x - t.width;
  }
  int top = y;
  if (flags & TPM_VCENTERALIGN) {
    top = y - t.height / 2;
  } else if (flags & TPM_BOTTOMALIGN) {
    top = y - t.height;
  }
  if (left + t.width > screen_w) left = (x - t.width >= 0) ? x - t.width : screen_w - t.width;
  if (top + t.height > screen_h) top = (y - t.height >= 0) ? y - t.height : screen_h - t.height;
  return POINT{std::max(left, 0), std::max(top, 0)};
}

void DrawCheck(HDC dc, const RECT& item, int check_column, COLORREF color) {
  const int x0 = item.left + (check_column - 7) / 2;
  const int y0 = item.top + (item.bottom - item.top - 7) / 2;
  for (int row = 0; row < 7; ++row) {
    for (int col = 0; col < 7; ++col) {
      if (kCheckGlyph[row][col] == '#') SetPixel(dc, x0 + col, y0 + row, color);
    }
  }
}

void PaintItem(HDC dc, const Tracker& t, const Item& item, const RECT& r, bool selected) {
  if (item.separator) {
    const int middle = r.top + kSeparatorHeight / 2 - 1;
    RECT line{r.left + 1, middle, r.right - 1, middle + 2};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  if (selected) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
  const bool enabled = item.Enabled();
  const COLORREF color = selected ? GetSysColor(enabled ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT)
                                  : GetSysColor(enabled ? COLOR_MENUTEXT : COLOR_GRAYTEXT);
  // A greyed item off the selection is embossed; on the blue selection it is plain grey.
  const bool embossed = !enabled && !selected;
  SelectObject(dc, (item.state & MF_DEFAULT) ? t.bold_font : t.font);
  SetTextColor(dc, color);
  if (item.state & MF_CHECKED) {
    if (embossed) {
      RECT shifted = r;
      OffsetRect(&shifted, 1, 1);
      DrawCheck(dc, shifted, t.check_column, GetSysColor(COLOR_3DHIGHLIGHT));
    }
    DrawCheck(dc, r, t.check_column, color);
  }
  auto draw = [&](const std::string& text, RECT box, UINT format) {
    if (text.empty()) return;
    if (embossed) {
      gdi::classic::DrawTextWithLook(dc, text.c_str(), static_cast<int>(text.size()), &box, format,
                                     gdi::classic::TextLook::kDisabledEmbossed);
    } else {
      DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box, format);
    }
  };
  const RECT text_box{r.left + t.check_column, r.top, r.right - t.check_column, r.bottom};
  draw(LabelOf(item), text_box, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  draw(AcceleratorOf(item), text_box, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
}

void PaintMenu(HDC dc, const Tracker& t) {
  const Menu* menu = Find(t.menu);
  RECT all{0, 0, t.width, t.height};
  FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
  RECT edge = all;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  if (menu == nullptr) return;
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old_font = SelectObject(dc, t.font);
  for (size_t i = 0; i < menu->items.size() && i < t.rects.size(); ++i) {
    PaintItem(dc, t, menu->items[i], t.rects[i], static_cast<int>(i) == t.selected);
  }
  SelectObject(dc, old_font);
  SetBkMode(dc, old_mode);
}

void InvalidateItem(const Tracker& t, int index) {
  if (index < 0 || static_cast<size_t>(index) >= t.rects.size()) return;
  InvalidateRect(t.window, &t.rects[static_cast<size_t>(index)], FALSE);
}

void Select(Tracker& t, int index, bool by_mouse) {
  if (index == t.selected) return;
  Menu* menu = Find(t.menu);
  if (menu == nullptr) return;
  // The program may change the menu while it is up (WM_MENUSELECT): never reach past it.
  if (index >= static_cast<int>(menu->items.size())) index = -1;
  if (index == t.selected) return;
  if (t.selected >= 0 && static_cast<size_t>(t.selected) < menu->items.size()) {
    menu->items[static_cast<size_t>(t.selected)].state &= ~MF_HILITE;
  }
  InvalidateItem(t, t.selected);
  t.selected = index;
  if (index >= 0) menu->items[static_cast<size_t>(index)].state |= MF_HILITE;
  InvalidateItem(t, index);
  UpdateWindow(t.window);
  if (t.notify && index >= 0 && IsWindow(t.owner)) {
    const Item& item = menu->items[static_cast<size_t>(index)];
    const UINT flags = (item.state & kStateMask) | (t.system ? kMenuSelectSysMenu : 0) |
                       (by_mouse ? kMenuSelectMouse : 0);
    SendMessageA(t.owner, WM_MENUSELECT,
                 MAKEWPARAM(static_cast<WORD>(item.id), static_cast<WORD>(flags)),
                 reinterpret_cast<LPARAM>(t.menu));
  }
}

void Choose(Tracker& t, int index, bool by_mouse, POINT at) {
  const Menu* menu = Find(t.menu);
  if (menu == nullptr || index < 0 || static_cast<size_t>(index) >= menu->items.size()) return;
  const Item& item = menu->items[static_cast<size_t>(index)];
  if (!item.Enabled()) return;
  t.result.command = static_cast<UINT>(item.id);
  t.result.by_mouse = by_mouse;
  t.result.chosen_at = by_mouse ? at : POINT{0, 0};
  t.done = true;
}

// The next item after `from` in direction step (+1 or -1) that is not a separator, wrapping
// round; -1 when there is none.
int NextSelectable(const Menu& menu, int from, int step) {
  const auto n = static_cast<int>(menu.items.size());
  if (n == 0) return -1;
  int i = from < 0 ? (step > 0 ? -1 : n) : from;
  for (int k = 0; k < n; ++k) {
    i = ((i + step) % n + n) % n;
    if (!menu.items[static_cast<size_t>(i)].separator) return i;
  }
  return -1;
}

void OnKey(Tracker& t, int vk, LPARAM lparam) {
  const Menu* menu = Find(t.menu);
  if (menu == nullptr) return;
  switch (vk) {
    case VK_UP:
      Select(t, NextSelectable(*menu, t.selected, -1), false);
      break;
    case VK_DOWN:
      Select(t, NextSelectable(*menu, t.selected, +1), false);
      break;
    case VK_HOME:
      Select(t, NextSelectable(*menu, -1, +1), false);
      break;
    case VK_END:
      Select(t, NextSelectable(*menu, -1, -1), false);
      break;
    case VK_RETURN:
      // Nothing selected: Enter closes the menu. A greyed item stays up for another choice.
      if (t.selected < 0) {
        t.done = true;
      } else {
        Choose(t, t.selected, false, POINT{});
      }
      break;
    case VK_ESCAPE:
    case VK_F10:
      t.done = true;
      break;
    case VK_MENU:
      if ((lparam & KF_REPEAT_BIT) == 0) t.done = true;
      break;
    default:
      break;
  }
}

void OnChar(Tracker& t, WPARAM ch) {
  const Menu* menu = Find(t.menu);
  if (menu == nullptr || ch >= 0x80 || ch < 0x20) return;
  const char wanted = static_cast<char>(std::toupper(static_cast<int>(ch)));
  std::vector<int> matches;
  for (size_t i = 0; i < menu->items.size(); ++i) {
    if (!menu->items[i].separator && MnemonicOf(menu->items[i].text) == wanted) {
      matches.push_back(static_cast<int>(i));
    }
  }
  if (matches.empty()) return;
  if (matches.size() == 1) {
    Select(t, matches[0], false);
    Choose(t, matches[0], false, POINT{});
    return;
  }
  // Several items share the letter: each press moves to the next of them.
  auto next = std::upper_bound(matches.begin(), matches.end(), t.selected);
  Select(t, next == matches.end() ? matches.front() : *next, false);
}

int ItemAt(const Tracker& t, POINT screen) {
  POINT p = screen;
  ScreenToClient(t.window, &p);
  for (size_t i = 0; i < t.rects.size(); ++i) {
    if (PtInRect(&t.rects[i], p)) return static_cast<int>(i);
  }
  return -1;
}

bool IsDoubleClick(UINT msg) { return msg == WM_LBUTTONDBLCLK || msg == WM_NCLBUTTONDBLCLK; }

bool IsRightButton(UINT msg) {
  return msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK || msg == WM_RBUTTONUP ||
         msg == WM_NCRBUTTONDOWN || msg == WM_NCRBUTTONDBLCLK || msg == WM_NCRBUTTONUP;
}

void OnMouse(Tracker& t, const MSG& msg) {
  const POINT p = ScreenPointOf(msg);
  RECT wr{};
  GetWindowRect(t.window, &wr);
  const bool inside = PtInRect(&wr, p) != FALSE;
  const Menu* menu = Find(t.menu);
  if (menu == nullptr) return;
  int index = inside ? ItemAt(t, p) : -1;
  if (index >= static_cast<int>(menu->items.size()) ||
      (index >= 0 && menu->items[static_cast<size_t>(index)].separator)) {
    index = -1;
  }
  const bool right_allowed = (t.flags & TPM_RIGHTBUTTON) != 0;

  if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
    if (inside) Select(t, index, true);
    return;
  }
  if (IsButtonDown(msg.message)) {
    if (!IsRectEmpty(&t.options.icon_area) && PtInRect(&t.options.icon_area, p)) {
      // The icon that opened the menu: a second press closes the menu again, and if it
      // makes a double-click, the window as well.
      const bool double_click =
          IsDoubleClick(msg.message) ||
          ((msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN) &&
           msg.time - t.opened_time <= GetDoubleClickTime());
      if (double_click && t.options.icon_double_click_closes) {
        t.result.command = static_cast<UINT>(SC_CLOSE);
        t.result.by_mouse = true;
        t.result.chosen_at = p;
      }
      t.done = true;
      return;
    }
    if (!inside) {
      t.done = true;
      return;
    }
    if (!IsRightButton(msg.message) || right_allowed) Select(t, index, true);
    return;
  }
  const bool up = msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP ||
                  (right_allowed && (msg.message == WM_RBUTTONUP || msg.message == WM_NCRBUTTONUP));
  if (up && inside && index >= 0) Choose(t, index, true, p);
}

// Handles a message the menu takes for itself; false for one to dispatch.
bool TakeMessage(Tracker& t, MSG& msg) {
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      TranslateMessage(&msg);
      OnKey(t, static_cast<int>(msg.wParam), msg.lParam);
      return true;
    case WM_CHAR:
    case WM_SYSCHAR:
      OnChar(t, msg.wParam);
      return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_DEADCHAR:
      return true;
    default:
      break;
  }
  if (IsMouseMessage(msg.message)) {
    OnMouse(t, msg);
    return true;
  }
  return false;
}

void Notify(const Tracker& t, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (t.notify && IsWindow(t.owner)) SendMessageA(t.owner, msg, wparam, lparam);
}

void RunLoop(Tracker& t) {
  while (!t.done) {
    MSG msg{};
    // Before it waits, the loop tells the owner that the menu is idle, as Windows' menu loop
    // does: a program can act there (end the menu, post keys to it) while the menu is up.
    // TPM_NONOTIFY does not silence it: that flag is about the messages of a choice.
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && IsWindow(t.owner)) {
      SendMessageA(t.owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(t.window));
      if (t.done || !IsWindow(t.owner) || !IsWindow(t.window) || !IsMenu(t.menu)) break;
    }
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      // WM_QUIT ends the menu and is put back for the program's own loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    if (!TakeMessage(t, msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (!IsWindow(t.owner) || !IsWindow(t.window) || !IsMenu(t.menu)) break;
    // Whoever takes the mouse away from the menu ends it.
    if (GetCapture() != t.window) break;
  }
}

}  // namespace

bool IsTracking() { return g_tracker != nullptr; }

TrackResult Track(HMENU menu, UINT flags, int x, int y, HWND owner, const TrackOptions& options) {
  if (g_tracker != nullptr || Find(menu) == nullptr || !IsWindow(owner)) return {};
  Tracker t;
  t.menu = menu;
  t.owner = owner;
  t.flags = flags;
  t.options = options;
  t.notify = (flags & TPM_NONOTIFY) == 0;
  t.system = options.kind == MenuKind::kSystem;
  t.opened_time = GetMessageTime();
  g_tracker = &t;

  const WPARAM by_track = options.by_track_popup_menu ? TRUE : FALSE;
  Notify(t, WM_ENTERMENULOOP, by_track, 0);
  Notify(t, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  Notify(t, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, t.system ? 1 : 0));

  const Menu* model = Find(menu);
  if (model != nullptr && IsWindow(owner)) {
    Measure(t, *model);
    const POINT at = Place(t, flags, x, y);
    t.window =
        CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kMenuClassName, "", WS_POPUP, at.x, at.y,
                        t.width, t.height, GetAncestor(owner, GA_ROOT), nullptr, nullptr, nullptr);
  }
  if (t.window != nullptr) {
    SetWindowPos(t.window, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (const Menu* m = Find(menu); m != nullptr && options.select_first) {
      Select(t, NextSelectable(*m, -1, +1), false);
    }
    UpdateWindow(t.window);
    SetCapture(t.window);
    RunLoop(t);
    if (GetCapture() == t.window) ReleaseCapture();
    DestroyWindow(t.window);
  }
  if (Menu* m = Find(menu)) {
    for (Item& item : m->items) item.state &= ~MF_HILITE;
  }
  if (t.bold_font != nullptr) DeleteObject(t.bold_font);

  Notify(t, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
         MAKELPARAM(0, t.system ? kMenuSelectSysMenu : 0));
  Notify(t, WM_MENUSELECT, MAKEWPARAM(0, kMenuSelectClosed), 0);
  Notify(t, WM_EXITMENULOOP, by_track, 0);
  g_tracker = nullptr;
  return t.result;
}

LRESULT CALLBACK MenuWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc != nullptr && g_tracker != nullptr && g_tracker->window == hwnd) {
        PaintMenu(dc, *g_tracker);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
}

}  // namespace user::menu

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    LPCRECT reserved_rect) {
  if (!IsMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (user::menu::IsTracking()) {
    SetLastError(user::menu::kErrorPopupAlreadyActive);
    return FALSE;
  }
  HWND system_owner = user::system_menu::OwnerOf(menu);
  user::menu::TrackOptions options;
  options.kind = system_owner ? user::menu::MenuKind::kSystem : user::menu::MenuKind::kPopup;
  options.by_track_popup_menu = true;
  if (system_owner != nullptr) user::system_menu::UpdateStates(system_owner, menu);
  const user::menu::TrackResult r = user::menu::Track(menu, flags, x, y, owner, options);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(r.command);
  if (r.command != 0 && IsWindow(owner)) {
    if (system_owner != nullptr) {
      PostMessageA(owner, WM_SYSCOMMAND, r.command,
                   r.by_mouse ? MAKELPARAM(static_cast<WORD>(r.chosen_at.x),
                                           static_cast<WORD>(r.chosen_at.y))
                              : 0);
    } else {
      PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(r.command), 0), 0);
    }
  }
  return TRUE;
}

BOOL EndMenu() {
  if (user::menu::g_tracker != nullptr) {
    user::menu::g_tracker->done = true;
    // Wakes the loop if it is waiting for input.
    PostMessageA(user::menu::g_tracker->window, WM_NULL, 0, 0);
  }
  return TRUE;
}

// The window menu of a top-level window, as a Chinese system shows it: 还原(R), 移动(M),
// 大小(S), 最小化(N), 最大化(X), a separator and 关闭(C) with Alt+F4, the last one bold as
// the default. A modal or tool window frame keeps only Move, Size (with a sizing frame) and
// Close; CS_NOCLOSE drops Close.
//
// GetSystemMenu, and opening the menu for the caption icon, Alt+Space and a right click on
// the caption. The labels are written here in UTF-8 and turned into GBK when a menu is made,
// since menu texts are GBK at the API.
#include <string>
#include <unordered_map>

#include "user/menu_internal.h"
#include "user/nonclient.h"
#include "user/nonclient_layout.h"
#include "user/system_menu.h"

namespace user::system_menu {
namespace {

struct Entry {
  WPARAM command;  // 0: a separator
  const char* utf8_label;
};

constexpr Entry kEntries[] = {
    {SC_RESTORE, "还原(&R)"},       {SC_MOVE, "移动(&M)"},       {SC_SIZE, "大小(&S)"},
    {SC_MINIMIZE, "最小化(&N)"},    {SC_MAXIMIZE, "最大化(&X)"}, {0, nullptr},
    {SC_CLOSE, "关闭(&C)\tAlt+F4"},
};

std::unordered_map<HWND, HMENU>& Menus() {
  static std::unordered_map<HWND, HMENU> menus;
  return menus;
}

std::string GbkFromUtf8(const char* utf8) {
  const int wide_length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (wide_length <= 0) return {};
  std::u16string wide(static_cast<size_t>(wide_length), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), wide_length);
  const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string gbk(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, gbk.data(), length, nullptr, nullptr);
  gbk.resize(static_cast<size_t>(length - 1));  // the terminator
  return gbk;
}

bool HasClassNoClose(HWND hwnd) { return (GetClassLongPtrA(hwnd, GCL_STYLE) & CS_NOCLOSE) != 0; }

HMENU Build(HWND hwnd) {
  const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
  const bool dialog_like = (ex_style & (WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW)) != 0;
  const bool no_close = HasClassNoClose(hwnd);
  HMENU menu = CreatePopupMenu();
  for (const Entry& e : kEntries) {
    const bool state_command =
        e.command == SC_RESTORE || e.command == SC_MINIMIZE || e.command == SC_MAXIMIZE;
    if (dialog_like && state_command) continue;
    if (dialog_like && e.command == SC_SIZE && (style & WS_THICKFRAME) == 0) continue;
    if (no_close && (e.command == 0 || e.command == SC_CLOSE)) continue;
    if (e.command == 0) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuA(menu, MF_STRING, e.command, GbkFromUtf8(e.utf8_label).c_str());
    }
  }
  if (!no_close) SetMenuDefaultItem(menu, static_cast<UINT>(SC_CLOSE), FALSE);
  user::menu::Find(menu)->system_owner = hwnd;
  return menu;
}

void SetEnabled(HMENU menu, WPARAM command, bool enabled) {
  EnableMenuItem(menu, static_cast<UINT>(command),
                 MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

}  // namespace

HMENU MenuOf(HWND hwnd) {
  if (!IsWindow(hwnd)) return nullptr;
  if ((GetWindowLongA(hwnd, GWL_STYLE) & WS_SYSMENU) == 0) return nullptr;
  auto it = Menus().find(hwnd);
  if (it != Menus().end() && IsMenu(it->second)) return it->second;
  HMENU menu = Build(hwnd);
  Menus()[hwnd] = menu;
  UpdateStates(hwnd, menu);
  return menu;
}

HWND OwnerOf(HMENU menu) {
  if (!IsMenu(menu)) return nullptr;
  HWND owner = user::menu::Find(menu)->system_owner;
  return IsWindow(owner) ? owner : nullptr;
}

void UpdateStates(HWND hwnd, HMENU menu) {
  const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  const bool iconic = IsIconic(hwnd) != FALSE;
  const bool zoomed = IsZoomed(hwnd) != FALSE;
  const bool thick = (style & WS_THICKFRAME) != 0;
  SetEnabled(menu, SC_RESTORE, iconic || zoomed);
  SetEnabled(menu, SC_MOVE, !zoomed);
  SetEnabled(menu, SC_SIZE, thick && !iconic && !zoomed);
  SetEnabled(menu, SC_MINIMIZE, (style & WS_MINIMIZEBOX) != 0 && !iconic);
  SetEnabled(menu, SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) != 0 && !zoomed);
}

bool IsCloseEnabled(HWND hwnd) {
  if (!IsWindow(hwnd) || HasClassNoClose(hwnd)) return false;
  auto it = Menus().find(hwnd);
  if (it == Menus().end() || !IsMenu(it->second)) return true;
  // The program's own copy decides: Close greyed or removed there disables the close box.
  const UINT state = GetMenuState(it->second, static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND);
  return state != 0xFFFFFFFF && (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

void Open(HWND hwnd, Opening how, POINT at) {
  HMENU menu = MenuOf(hwnd);
  if (menu == nullptr || user::menu::IsTracking()) return;
  UpdateStates(hwnd, menu);

  RECT wr{};
  GetWindowRect(hwnd, &wr);
  const nonclient::FrameLayout l = nonclient::LayoutOf(hwnd);
  POINT pos = at;
  if (how != Opening::kAtPoint) {
    // Under the caption icon, flush with the caption's left end.
    pos = POINT{wr.left + l.inside_frame.left, wr.top + l.inside_frame.top};
  }
  user::menu::TrackOptions options;
  options.kind = user::menu::MenuKind::kSystem;
  options.select_first = how == Opening::kKeyboard;
  if (how == Opening::kIconClick && !IsRectEmpty(&l.sys_icon)) {
    options.icon_area = l.sys_icon;
    OffsetRect(&options.icon_area, wr.left, wr.top);
    options.icon_double_click_closes = IsCloseEnabled(hwnd);
  }
  const user::menu::TrackResult r = user::menu::Track(
      menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, pos.x, pos.y, hwnd, options);
  if (r.command != 0 && IsWindow(hwnd)) {
    const LPARAM where =
        r.by_mouse ? MAKELPARAM(static_cast<WORD>(r.chosen_at.x), static_cast<WORD>(r.chosen_at.y))
                   : 0;
    PostMessageA(hwnd, WM_SYSCOMMAND, r.command, where);
  }
}

void Forget(HWND hwnd) {
  auto it = Menus().find(hwnd);
  if (it == Menus().end()) return;
  if (IsMenu(it->second)) DestroyMenu(it->second);
  Menus().erase(it);
}

}  // namespace user::system_menu

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (revert) {
    user::system_menu::Forget(hwnd);
    // The close box follows the default menu again.
    if (IsWindowVisible(hwnd)) user::nonclient::Paint(hwnd, HandleFromValue<HRGN>(1));
    return nullptr;
  }
  HMENU menu = user::system_menu::MenuOf(hwnd);
  if (menu != nullptr) user::system_menu::UpdateStates(hwnd, menu);
  return menu;
}

// Menus inside the platform: the item model behind HMENU (menu.cc) and the modal menu loop
// that shows a popup menu and takes the user's choice (menu_window.cc).
#pragma once

#include <string>
#include <vector>

#include "win32/win32.h"

namespace user::menu {

// The MF_ state bits an item keeps (the rest of the flags say where or how to insert).
constexpr UINT kStateMask = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
// wParam flags of WM_MENUSELECT that Windows defines beyond the item's state.
constexpr UINT kMenuSelectSysMenu = 0x00002000;  // MF_SYSMENU
constexpr UINT kMenuSelectMouse = 0x00008000;    // MF_MOUSESELECT
constexpr UINT kMenuSelectClosed = 0xFFFF;       // the menu went away

struct Item {
  bool separator = false;
  UINT state = 0;  // kStateMask bits
  UINT_PTR id = 0;
  std::string text;  // GBK; '&' marks the mnemonic, a tab starts the accelerator text

  bool Enabled() const { return !separator && (state & (MF_GRAYED | MF_DISABLED)) == 0; }
};

struct Menu {
  std::vector<Item> items;
  HWND system_owner = nullptr;  // set for a window's system menu
};

// The menu behind a handle, or nullptr (the last error is then ERROR_INVALID_MENU_HANDLE).
Menu* Find(HMENU menu);
// The index of the item named by item (a command id or, with MF_BYPOSITION, a position), or
// -1.
int FindItem(const Menu& menu, UINT item, UINT flags);
// The mnemonic letter of an item's text (the character after a single '&'), upper-cased,
// or 0.
char MnemonicOf(const std::string& text);

enum class MenuKind { kPopup, kSystem };

// How a menu loop was started, for the few places where that matters.
struct TrackOptions {
  MenuKind kind = MenuKind::kPopup;
  // Screen area of the system menu icon that opened the menu: a press there ends the menu,
  // and a double-click there (or a second press within the double-click time) closes the
  // window.
  RECT icon_area{};
  bool icon_double_click_closes = false;
  // Opened from the keyboard: the first item starts selected.
  bool select_first = false;
  // Started by TrackPopupMenu (WM_ENTERMENULOOP and WM_EXITMENULOOP say so in wParam).
  bool by_track_popup_menu = false;
};

// The outcome of a menu loop.
struct TrackResult {
  UINT command = 0;   // 0: nothing chosen
  POINT chosen_at{};  // where the mouse chose it (screen), or (0, 0) for the keyboard
  bool by_mouse = false;
};

// Runs the modal loop of a popup menu at (x, y) (screen, placed by the TPM_ alignment flags
// and kept on the screen). Sends the owner WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP,
// WM_MENUSELECT and WM_EXITMENULOOP unless TPM_NONOTIFY. Returns what was chosen; posts
// nothing.
TrackResult Track(HMENU menu, UINT flags, int x, int y, HWND owner, const TrackOptions& options);
// Whether a menu loop is running.
bool IsTracking();
// The window procedure of the popup menu class "#32768".
LRESULT CALLBACK MenuWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
inline constexpr char kMenuClassName[] = "#32768";

}  // namespace user::menu

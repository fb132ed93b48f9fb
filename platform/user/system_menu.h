// The window (system) menu: each window's copy of it, its items' states, and opening it from
// the caption icon, Alt+Space or a right click on the caption.
#pragma once

#include "win32/win32.h"

namespace user::system_menu {

// The window's own system menu, made on first use; nullptr for a window without WS_SYSMENU.
HMENU MenuOf(HWND hwnd);
// The window whose system menu this is, or nullptr.
HWND OwnerOf(HMENU menu);
// Greys the commands the window's state and styles do not allow (Restore, Move, Size,
// Minimize, Maximize). Close keeps the state the program gave it.
void UpdateStates(HWND hwnd, HMENU menu);
// Whether SC_CLOSE may close the window: not with CS_NOCLOSE, nor while the program has
// greyed Close in the window's system menu. The close box shows the same.
bool IsCloseEnabled(HWND hwnd);

enum class Opening {
  kKeyboard,   // Alt+Space: under the caption icon, first item selected
  kIconClick,  // a press on the caption icon: under it; a second press there closes
  kAtPoint,    // a right click on the caption: at the pointer
};
// Runs the system menu; a choice is posted to the window as WM_SYSCOMMAND.
void Open(HWND hwnd, Opening how, POINT at);

// The window is going away: its system menu goes with it.
void Forget(HWND hwnd);

}  // namespace user::system_menu

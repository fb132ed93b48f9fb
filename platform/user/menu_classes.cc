// The popup menu's window class, "#32768", registered at start-up with the other system
// classes. It saves the bits beneath (CS_SAVEBITS, as Windows' does) and reports
// double-clicks, so a double-click on the caption icon under an open system menu is seen.
#include "user/menu_internal.h"
#include "user/system_classes.h"

namespace user {

void RegisterMenuClasses() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_SAVEBITS | CS_DBLCLKS;
  wc.lpfnWndProc = menu::MenuWindowProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = menu::kMenuClassName;
  RegisterClassExA(&wc);
}

}  // namespace user

// Registers the system control classes: "EDIT", "BUTTON" and the message box's window class,
// as global classes any module can create.
#include "user/control_procs.h"
#include "user/system_classes.h"

namespace user {

void RegisterControlClasses() {
  struct ClassSpec {
    const char* name;
    WNDPROC proc;
    UINT style;
    LPCSTR cursor;
    HBRUSH background;
  };
  const ClassSpec specs[] = {
      // The edit control paints its own background with the brush its parent chooses.
      {WC_EDITA, EditWndProc, CS_DBLCLKS, IDC_IBEAM, nullptr},
      {WC_BUTTONA, ButtonWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, nullptr},
      {kMessageBoxClass, MessageBoxWndProc, CS_SAVEBITS, IDC_ARROW,
       reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1))},
  };
  for (const ClassSpec& entry : specs) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = entry.style | CS_GLOBALCLASS;
    wc.lpfnWndProc = entry.proc;
    wc.cbWndExtra = kControlExtraBytes;
    wc.hCursor = LoadCursorA(nullptr, entry.cursor);
    wc.hbrBackground = entry.background;
    wc.lpszClassName = entry.name;
    RegisterClassExA(&wc);
  }
}

}  // namespace user

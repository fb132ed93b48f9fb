// PLACEHOLDER until the non-client area lands: lets the library link. Owned and replaced by
// the non-client work.
#include "user/nonclient.h"

namespace user::nonclient {
LRESULT CalcSize(HWND, WPARAM, LPARAM) { return 0; }
LRESULT HitTest(HWND, POINT) { return HTCLIENT; }
void Paint(HWND, HRGN) {}
LRESULT Activate(HWND, WPARAM, LPARAM) { return TRUE; }
LRESULT MouseMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }
LRESULT SysCommand(HWND hwnd, WPARAM command, LPARAM) {
  if ((command & 0xFFF0) == SC_CLOSE) SendMessageA(hwnd, WM_CLOSE, 0, 0);
  return 0;
}
LRESULT SysKey(HWND, UINT, WPARAM, LPARAM) { return 0; }
BOOL DrawCaptionBar(HWND, HDC, LPCRECT, UINT) { return FALSE; }
}  // namespace user::nonclient

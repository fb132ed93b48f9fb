// Reading mouse messages inside the platform's own modal loops (menus, moving, caption
// buttons): which messages are mouse messages and where, on the screen, they happened.
#pragma once

#include "win32/win32.h"

namespace user {

// The last non-client mouse message (WM_NCMBUTTONDBLCLK), which the API header leaves out.
constexpr UINT kWmNcMouseLast = 0x00A9;

inline bool IsMouseMessage(UINT msg) {
  return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
         (msg >= WM_NCMOUSEMOVE && msg <= kWmNcMouseLast);
}

inline bool IsMouseMove(UINT msg) { return msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE; }

inline bool IsButtonDown(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

inline bool IsLeftButtonUp(UINT msg) { return msg == WM_LBUTTONUP || msg == WM_NCLBUTTONUP; }

// Client mouse messages carry client coordinates of msg.hwnd; the non-client ones and the
// wheel carry screen coordinates already.
inline POINT ScreenPointOf(const MSG& msg) {
  POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && msg.message != WM_MOUSEWHEEL) {
    ClientToScreen(msg.hwnd, &p);
  }
  return p;
}

}  // namespace user

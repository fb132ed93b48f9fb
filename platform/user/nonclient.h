// The non-client area and the system commands: what DefWindowProcA does for the frame, the
// caption and its buttons, hit testing, moving, the system menu, and the keys that reach it
// (Alt+F4, Alt+Space).
//
// DefWindowProcA (defwindowproc.cc) hands these messages here; everything in this part is
// written against the public API, as a window procedure would be.
#pragma once

#include "win32/win32.h"

namespace user::nonclient {

// WM_NCCALCSIZE: the client rectangle for the window's styles (caption, fixed or thick frame,
// WS_BORDER, WS_EX_CLIENTEDGE, WS_EX_DLGMODALFRAME).
LRESULT CalcSize(HWND hwnd, WPARAM calc_valid_rects, LPARAM params);
// WM_NCHITTEST: HTCLIENT, HTCAPTION, HTSYSMENU, HTCLOSE, HTBORDER, the HTLEFT..HTBOTTOMRIGHT
// family only with WS_THICKFRAME, HTNOWHERE outside.
LRESULT HitTest(HWND hwnd, POINT screen);
// WM_NCPAINT: frame, caption (gradient, small icon, title), caption buttons, client edge.
// region is the update region in screen coordinates, or (HRGN)1 for the whole frame.
void Paint(HWND hwnd, HRGN region);
// WM_NCACTIVATE: repaints the caption in the active or inactive colours; returns TRUE.
LRESULT Activate(HWND hwnd, WPARAM active, LPARAM lparam);
// WM_NCLBUTTONDOWN and friends: close box tracking with its pushed look, caption drag
// (SC_MOVE), the system menu icon (SC_MOUSEMENU), double-clicks.
LRESULT MouseMessage(HWND hwnd, UINT msg, WPARAM hit, LPARAM screen_point);
// WM_SYSCOMMAND: SC_CLOSE (sends WM_CLOSE), SC_MOVE (the move loop), SC_KEYMENU and
// SC_MOUSEMENU (the system menu), SC_MINIMIZE/SC_MAXIMIZE/SC_RESTORE/SC_SIZE where the styles
// allow them.
LRESULT SysCommand(HWND hwnd, WPARAM command, LPARAM lparam);
// WM_SYSKEYDOWN / WM_SYSKEYUP / WM_SYSCHAR defaults: Alt+F4 closes the top-level window,
// Alt+Space opens its system menu, F10 and Alt alone are eaten.
LRESULT SysKey(HWND hwnd, UINT msg, WPARAM key, LPARAM lparam);
// DrawCaption's body, shared by WM_NCPAINT.
BOOL DrawCaptionBar(HWND hwnd, HDC dc, LPCRECT rect, UINT flags);

}  // namespace user::nonclient

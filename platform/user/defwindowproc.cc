// DefWindowProcA: what a window does with the messages its procedure passes on. The frame,
// the caption, hit testing, the system commands and the Alt keys are the non-client area's
// (user/nonclient.h); the window's text, icons, background, cursor, activation answers and
// control colours are here.
#include <algorithm>
#include <cstring>

#include "kernel/gbk.h"
#include "user/icon.h"
#include "user/nonclient.h"
#include "user/window.h"

namespace user {

namespace {

// The coordinates are signed 16-bit halves: 0xFFFF becomes -1, which points left of or above the
// origin need.
POINT PointOf(LPARAM lp) { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

// The non-client area in surface coordinates: what a caption or icon change repaints.
void RedrawFrame(Window* w) {
  if (!IsVisibleChain(w)) {
    return;
  }
  Region frame(WindowRectInSurface(w));
  // Only the ring around the client area is left; a window without a frame leaves nothing, and no
  // redraw is asked for.
  frame.Subtract(ClientRectInSurface(w));
  if (!frame.Empty()) {
    RedrawInternal(w, &frame, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
  }
}

// A null text counts as empty. Text is kept as GBK and converted only for the host, which shows a
// title just for a window that has no parent and already has a surface.
void SetText(Window* w, LPCSTR text) {
  w->text = text ? text : "";
  if (w->parent == nullptr && w->surface && Host()) {
    Host()->SetWindowTitle(w->surface->host_id, GbkToUtf8(w->text));
  }
}

host::PixelsView ViewOf(HICON icon) {
  icon::IconPixels px = icon::PixelsOf(icon);
  host::PixelsView v;
  v.pixels = px.pixels;
  v.width = px.pixels ? px.width : 0;
  v.height = px.pixels ? px.height : 0;
  // Four bytes a pixel: an icon 32 pixels wide has rows of 128 bytes.
  v.stride_bytes = px.width * 4;
  return v;
}

void UpdateHostIcons(Window* w) {
  if (w->parent != nullptr || !w->surface || Host() == nullptr) {
    return;
  }
  // Each size stands in for the other when only one is set.
  HICON big = w->icon_big ? w->icon_big : w->icon_small;
  HICON small = w->icon_small ? w->icon_small : w->icon_big;
  Host()->SetWindowIcons(w->surface->host_id, ViewOf(big), ViewOf(small));
}

// Returning 0 tells the sender that the background is still to be erased, as happens for a class
// without a brush.
LRESULT EraseBackground(Window* w, HDC dc) {
  HBRUSH brush = w->cls ? w->cls->background : nullptr;
  if (brush == nullptr || dc == nullptr) {
    return 0;
  }
  // A class may name a system colour instead of a brush, as its index plus one so that index 0
  // differs from null. COLOR_WINDOW is 5, so a value of 6 becomes the system brush for 5.
  ULONG_PTR value = reinterpret_cast<ULONG_PTR>(brush);
  if (value >= 1 && value <= static_cast<ULONG_PTR>(COLOR_MENUBAR) + 1) {
    brush = GetSysColorBrush(static_cast<int>(value - 1));
  }
  RECT rc;
  GetClientRect(w->handle, &rc);
  FillRect(dc, &rc, brush);
  return 1;
}

LPCSTR CursorForHit(LRESULT hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT:
      return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM:
      return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      return IDC_SIZENESW;
    default:
      return IDC_ARROW;
  }
}

// The parent is asked first. If its procedure passes the message on too, it comes back here for
// the parent, so the question climbs to the outermost window, and the first nonzero answer on the
// way ends it.
LRESULT OnSetCursor(Window* w, WPARAM wparam, LPARAM lparam) {
  const HWND hwnd = w->handle;
  if (w->parent != nullptr && Send(w->parent->handle, WM_SETCURSOR, wparam, lparam)) {
    return TRUE;
  }
  // The parent's procedure may have destroyed this window, so it is looked up again by handle.
  w = Peek(hwnd);
  if (w == nullptr) {
    return FALSE;
  }
  // Over a child, the child chooses.
  if (reinterpret_cast<HWND>(wparam) != hwnd) {
    return FALSE;
  }
  // The hit code is signed: HTERROR is -2 and arrives as 0xFFFE, which would not compare equal
  // without the cast to SHORT.
  const LRESULT hit = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lparam)));
  const UINT mouse = HIWORD(static_cast<DWORD_PTR>(lparam));
  if (hit == HTERROR) {
    if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN) {
      // A press on a window a modal box disabled brings the box forward.
      HWND popup = GetWindow(hwnd, GW_ENABLEDPOPUP);
      // With no enabled popup GetWindow gives back hwnd itself, which must not be activated here.
      if (popup != nullptr && popup != hwnd) {
        SetActiveWindow(popup);
      }
    }
    return FALSE;
  }
  if (hit == HTCLIENT) {
    HCURSOR c = w->cls ? w->cls->cursor : nullptr;
    // A class without a cursor leaves the shape to the program, so nothing is set.
    if (c == nullptr) {
      return FALSE;
    }
    SetCursor(c);
    return TRUE;
  }
  SetCursor(SystemCursor(CursorForHit(hit)));
  return TRUE;
}

// The DC's background colour is taken from the same system colour as the returned brush, so the
// boxes behind the text match the control's fill. The brush belongs to the system and must not be
// deleted by the receiver.
LRESULT OnCtlColor(UINT msg, HDC dc) {
  int brush = COLOR_3DFACE;
  if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) {
    brush = COLOR_WINDOW;
  }
  if (msg == WM_CTLCOLORSCROLLBAR) {
    brush = COLOR_SCROLLBAR;
  }
  if (dc != nullptr) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(brush));
  }
  return reinterpret_cast<LRESULT>(GetSysColorBrush(brush));
}

LRESULT OnGetText(const Window* w, WPARAM max, LPARAM buffer) {
  auto* out = reinterpret_cast<char*>(buffer);
  // A zero size must stop here, since max - 1 would wrap around to a huge count.
  if (out == nullptr || max == 0) {
    return 0;
  }
  // The size includes the terminator, and a cut must not split a two-byte character. For three
  // such characters (6 bytes) and a buffer of 6, n is 5, goes back to 4, and 4 is returned with
  // the zero at out[4].
  std::size_t n = std::min(w->text.size(), static_cast<std::size_t>(max - 1));
  if (n < w->text.size()) {
    n = gbk::FloorBoundary(w->text.data(), w->text.size(), n);
  }
  std::memcpy(out, w->text.data(), n);
  out[n] = '\0';
  return static_cast<LRESULT>(n);
}

// WM_MOVE and WM_SIZE are sent from here, so a procedure that keeps WM_WINDOWPOSCHANGED to itself
// does not get them by this path.
LRESULT OnWindowPosChanged(HWND hwnd, const WINDOWPOS* wp) {
  Window* w = Peek(hwnd);
  if (w == nullptr || wp == nullptr) {
    return 0;
  }
  RECT c = ClientRectInParent(w);
  if ((wp->flags & kSwpNoClientMove) == 0) {
    Send(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(c.left), static_cast<WORD>(c.top)));
    // The WM_MOVE handler may destroy or resize the window, so both the window and its rectangle
    // are fetched again before WM_SIZE is built from them.
    w = Peek(hwnd);
    if (w == nullptr) {
      return 0;
    }
    c = ClientRectInParent(w);
  }
  if ((wp->flags & kSwpNoClientSize) == 0) {
    Send(hwnd, WM_SIZE, SIZE_RESTORED,
         MAKELPARAM(static_cast<WORD>(c.right - c.left), static_cast<WORD>(c.bottom - c.top)));
  }
  return 0;
}

// A child hands the message to its parent, whose default handling does the same, until a window
// handles it or the outermost one is reached.
LRESULT OnContextMenu(Window* w, WPARAM wparam, LPARAM lparam) {
  if (w->parent != nullptr) {
    Send(w->parent->handle, WM_CONTEXTMENU, wparam, lparam);
    return 0;
  }
  POINT pt = PointOf(lparam);
  // Both coordinates at -1 mean the menu was asked for from the keyboard, so there is no point to
  // hit test.
  if (pt.x == -1 && pt.y == -1) {
    return 0;
  }
  // Sent as a message, so a window that answers WM_NCHITTEST itself decides where its caption is.
  LRESULT hit = Send(w->handle, WM_NCHITTEST, 0, lparam);
  if (hit == HTCAPTION || hit == HTSYSMENU) {
    nonclient::SysCommand(w->handle, SC_MOUSEMENU, lparam);
  }
  return 0;
}

}  // namespace

}  // namespace user

LRESULT CALLBACK DefWindowProcA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  using user::Peek;
  using user::Send;
  namespace nonclient = user::nonclient;
  // The pointer holds only until a message is sent, since a handler may destroy the window; cases
  // that go on after a Send use hwnd or look it up again.
  user::Window* w = Peek(hwnd);
  if (w == nullptr || w->desktop) {
    return 0;
  }
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lparam);
      if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
        user::SetText(w, cs->lpszName);
      }
      // Zero here would make the creation of the window fail.
      return TRUE;
    }
    case WM_NCCALCSIZE:
      return nonclient::CalcSize(hwnd, wparam, lparam);
    case WM_NCHITTEST:
      return nonclient::HitTest(hwnd, user::PointOf(lparam));
    case WM_NCPAINT:
      nonclient::Paint(hwnd, reinterpret_cast<HRGN>(wparam));
      return 0;
    case WM_NCACTIVATE:
      return nonclient::Activate(hwnd, wparam, lparam);
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCRBUTTONDBLCLK:
      return nonclient::MouseMessage(hwnd, msg, wparam, lparam);
    case WM_SYSCOMMAND:
      return nonclient::SysCommand(hwnd, wparam, lparam);
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      return nonclient::SysKey(hwnd, msg, wparam, lparam);
    case WM_KEYUP:
      if (wparam == VK_APPS) {
        // An lparam of -1 sets both coordinates to -1, the mark for a menu without a mouse
        // position.
        Send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
      }
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT:
      // The text is stored before the frame is redrawn, so the caption is painted with the new
      // one.
      user::SetText(w, reinterpret_cast<LPCSTR>(lparam));
      if (user::HasCaption(w->style)) {
        user::RedrawFrame(w);
      }
      NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_WINDOW, CHILDID_SELF);
      return TRUE;
    case WM_GETTEXT:
      return user::OnGetText(w, wparam, lparam);
    case WM_GETTEXTLENGTH:
      // Counts GBK bytes, not characters, and leaves out the terminator, so a buffer for
      // WM_GETTEXT needs one more.
      return static_cast<LRESULT>(w->text.size());
    case WM_SETICON: {
      HICON icon = reinterpret_cast<HICON>(lparam);
      // The previous icon goes back to the caller and is not destroyed here. Any wparam other than
      // ICON_BIG sets the small icon.
      HICON old;
      if (wparam == ICON_BIG) {
        old = w->icon_big;
        w->icon_big = icon;
      } else {
        old = w->icon_small;
        w->icon_small = icon;
      }
      user::UpdateHostIcons(w);
      if (user::HasCaption(w->style)) {
        user::RedrawFrame(w);
      }
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
      if (wparam == ICON_BIG) {
        return reinterpret_cast<LRESULT>(w->icon_big);
      }
      if (wparam == ICON_SMALL) {
        return reinterpret_cast<LRESULT>(w->icon_small);
      }
      return reinterpret_cast<LRESULT>(w->icon_small ? w->icon_small : w->icon_big);
    case WM_PAINT: {
      // The pair marks the update region as painted; without it WM_PAINT would keep coming back.
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return user::EraseBackground(w, reinterpret_cast<HDC>(wparam));
    case WM_SETCURSOR:
      return user::OnSetCursor(w, wparam, lparam);
    case WM_MOUSEACTIVATE:
      if (w->parent != nullptr) {
        // A parent's nonzero answer is final; otherwise the window lets itself be activated.
        LRESULT r = Send(w->parent->handle, WM_MOUSEACTIVATE, wparam, lparam);
        if (r != 0) {
          return r;
        }
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      // The high word is nonzero for a minimised window, which does not take the focus.
      if (LOWORD(wparam) != WA_INACTIVE && HIWORD(wparam) == 0) {
        SetFocus(hwnd);
      }
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return user::OnCtlColor(msg, reinterpret_cast<HDC>(wparam));
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_WINDOWPOSCHANGED:
      return user::OnWindowPosChanged(hwnd, reinterpret_cast<const WINDOWPOS*>(lparam));
    case WM_RBUTTONUP: {
      POINT pt = user::PointOf(lparam);
      // The click is in client coordinates but WM_CONTEXTMENU carries screen ones: with the client
      // area at (200, 100), a click at (15, 20) is sent as (215, 120).
      ClientToScreen(hwnd, &pt);
      Send(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
           MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
      return 0;
    }
    case WM_CONTEXTMENU:
      return user::OnContextMenu(w, wparam, lparam);
    case WM_MOUSEWHEEL:
      if (w->parent != nullptr) {
        return Send(w->parent->handle, WM_MOUSEWHEEL, wparam, lparam);
      }
      return 0;
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) {
        ReleaseCapture();
      }
      return 0;
    case WM_SETREDRAW:
      // Only the style bit changes and nothing is repainted, so a program that turns redrawing on
      // again has to invalidate the window itself.
      if (wparam) {
        w->style |= WS_VISIBLE;
      } else {
        w->style &= ~WS_VISIBLE;
      }
      return 0;
    case WM_IME_CHAR: {
      // A two-byte character goes out as two WM_CHAR messages, lead byte first: 0xD6D0 gives 0xD6,
      // then 0xD0. A single byte such as 0x41 has no lead and gives one.
      BYTE lead = HIBYTE(wparam);
      if (lead != 0) {
        Send(hwnd, WM_CHAR, lead, lparam);
      }
      // The handler of the first byte may have destroyed the window.
      if (Peek(hwnd) != nullptr) {
        Send(hwnd, WM_CHAR, LOBYTE(wparam), lparam);
      }
      return 0;
    }
    case WM_GETDLGCODE:
    case WM_SHOWWINDOW:
    case WM_PARENTNOTIFY:
    default:
      return 0;
  }
}

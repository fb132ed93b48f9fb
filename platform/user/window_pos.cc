// Position, size, z-order and showing: SetWindowPos with WM_WINDOWPOSCHANGING/CHANGED and
// WM_NCCALCSIZE, MoveWindow, ShowWindow with WM_SHOWWINDOW, BringWindowToTop, the rectangle
// and coordinate calls, and AdjustWindowRectEx.
//
// Moving or sizing invalidates what changed: the window itself (whole, when a child moved,
// since its pixels are not copied, or when CS_HREDRAW / CS_VREDRAW ask for it; otherwise the
// new parts and the frame), and in the parent the area the window left. The window's own
// WM_NCPAINT and WM_ERASEBKGND for that come before SetWindowPos returns (not with
// SWP_DEFERERASE); WM_PAINT waits for the message loop. Minimizing and
// maximizing are not part of this USER (no window here has those boxes): SW_MINIMIZE and
// SW_MAXIMIZE show the window as it is.
#include <algorithm>

#include "user/window.h"

namespace user {

// Applies a window's new rectangle, place among its siblings and visibility, and answers where
// windows are. The calls that change a window end in SetWindowPosInternal, which asks the window
// by message, stores the result, passes top-level changes to the host, invalidates, activates and
// reports what changed. A child's rect lies in its parent's client area, and client is an offset
// from the window's own corner, so positions come from walking up the parents. Messages can
// destroy the window, so its pointer is fetched again from the handle after them.
POINT ScreenOrigin(const Window* w) {
  if (w->parent == nullptr) {
    return POINT{w->rect.left, w->rect.top};
  }
  POINT p = ScreenOrigin(w->parent);
  return POINT{p.x + w->parent->client.left + w->rect.left,
               p.y + w->parent->client.top + w->rect.top};
}

// The same walk as ScreenOrigin, but a top-level window counts as (0, 0), since its surface starts
// at its own corner. With a top-level at (100, 50), its client at (8, 31) and a child at (10, 20),
// the child is at (18, 51) here and at (118, 101) on the screen.
POINT SurfaceOrigin(const Window* w) {
  if (w->parent == nullptr) {
    return POINT{0, 0};
  }
  POINT p = SurfaceOrigin(w->parent);
  return POINT{p.x + w->parent->client.left + w->rect.left,
               p.y + w->parent->client.top + w->rect.top};
}

RECT WindowRectInSurface(const Window* w) {
  POINT o = SurfaceOrigin(w);
  return RECT{o.x, o.y, o.x + w->Width(), o.y + w->Height()};
}

RECT ClientRectInSurface(const Window* w) {
  POINT o = SurfaceOrigin(w);
  return RECT{o.x + w->client.left, o.y + w->client.top, o.x + w->client.right,
              o.y + w->client.bottom};
}

// Uses the coordinates of w->rect: the parent's client area for a child, the screen for a
// top-level window. WM_NCCALCSIZE carries its rectangles in this form.
RECT ClientRectInParent(const Window* w) {
  return RECT{w->rect.left + w->client.left, w->rect.top + w->client.top,
              w->rect.left + w->client.right, w->rect.top + w->client.bottom};
}

namespace {

POINT ClientScreenOrigin(const Window* w) {
  if (w == nullptr || w->desktop) {
    return POINT{0, 0};
  }
  POINT o = ScreenOrigin(w);
  return POINT{o.x + w->client.left, o.y + w->client.top};
}

bool OwnedBy(const Window* w, const Window* owner) {
  for (const Window* o = w->owner; o != nullptr; o = o->owner) {
    if (o == owner) {
      return true;
    }
  }
  return false;
}

// Places w in its sibling list after insert_after's rules; true when the order changed.
bool Reorder(Window* w, HWND insert_after, UINT flags) {
  std::vector<Window*>& list = Siblings(w);
  const std::vector<Window*> before = list;
  const bool top_level = w->parent == nullptr;
  Window* after = nullptr;
  if (insert_after != HWND_TOP && insert_after != HWND_BOTTOM && insert_after != HWND_TOPMOST &&
      insert_after != HWND_NOTOPMOST) {
    after = Peek(insert_after);
    // The anchor must be another window of the same list; comparing the lists' addresses rejects
    // one with a different parent, before anything is changed.
    if (after == nullptr || after == w || &Siblings(after) != &list) {
      return false;
    }
  }
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
  // The list runs from front to back. A child or a topmost window may go to the very front, any
  // other goes behind the leading topmost ones: with [T1, T2, A, B], T1 and T2 topmost, raising B
  // gives [T1, T2, B, A]. The style is read at the call, so WS_EX_TOPMOST has to be changed before
  // it.
  auto band_top = [&]() {
    auto it = list.begin();
    if (top_level && (w->ex_style & WS_EX_TOPMOST) == 0) {
      while (it != list.end() && ((*it)->ex_style & WS_EX_TOPMOST)) {
        ++it;
      }
    }
    return it;
  };
  if (insert_after == HWND_TOPMOST) {
    if (top_level) {
      w->ex_style |= WS_EX_TOPMOST;
    }
    list.insert(list.begin(), w);
  } else if (insert_after == HWND_NOTOPMOST) {
    if (top_level) {
      w->ex_style &= ~WS_EX_TOPMOST;
    }
    list.insert(band_top(), w);
  } else if (insert_after == HWND_TOP) {
    list.insert(band_top(), w);
  } else if (insert_after == HWND_BOTTOM) {
    if (top_level) {
      w->ex_style &= ~WS_EX_TOPMOST;
    }
    list.push_back(w);
  } else {
    if (top_level) {
      w->ex_style = (w->ex_style & ~WS_EX_TOPMOST) | (after->ex_style & WS_EX_TOPMOST);
    }
    auto it = std::find(list.begin(), list.end(), after);
    list.insert(it + 1, w);
  }
  if (top_level && (flags & SWP_NOOWNERZORDER) == 0) {
    // Owned windows stay above their owner.
    std::vector<Window*> owned;
    // Only owned windows below w are gathered, and they keep their order. With [A, w, P, B, Q], P
    // and Q owned by w, the result is [A, P, Q, w, B].
    auto pos = std::find(list.begin(), list.end(), w);
    for (auto it = pos + 1; it != list.end(); ++it) {
      if (OwnedBy(*it, w)) {
        owned.push_back(*it);
      }
    }
    for (Window* o : owned) {
      list.erase(std::remove(list.begin(), list.end(), o), list.end());
    }
    pos = std::find(list.begin(), list.end(), w);
    list.insert(pos, owned.begin(), owned.end());
  }
  return list != before;
}

// Decides how much of w itself is painted again; the caller deals with the area uncovered in the
// parent. The old rectangles must be taken before the change, as w already holds the new ones.
void InvalidateAfterChange(Window* w, bool shown, bool size_changed, bool moved, bool zorder,
                           bool frame_changed, const RECT& old_window_in_surface,
                           const RECT& old_client) {
  if (!IsVisibleChain(w)) {
    return;
  }
  const bool child = w->parent != nullptr;
  const UINT whole = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN;
  // A top-level window that only moved or changed its order gets nothing here: its pixels lie in
  // its own surface, where its position stays (0, 0).
  if (shown || (child && (moved || zorder))) {
    RedrawInternal(w, nullptr, whole);
    return;
  }
  if (!size_changed && !frame_changed) {
    return;
  }
  const int old_width = old_window_in_surface.right - old_window_in_surface.left;
  const int old_height = old_window_in_surface.bottom - old_window_in_surface.top;
  const UINT cls_style = w->cls ? w->cls->style : 0;
  if (frame_changed || ((cls_style & CS_HREDRAW) && old_width != w->Width()) ||
      ((cls_style & CS_VREDRAW) && old_height != w->Height())) {
    RedrawInternal(w, nullptr, whole);
    return;
  }
  // The top-left corner stayed: old pixels are still right. The frame is redrawn, and the
  // client area that is new.
  POINT o = SurfaceOrigin(w);
  RECT window_rect = WindowRectInSurface(w);
  RECT client_rect = ClientRectInSurface(w);
  Region frame(window_rect);
  frame.Subtract(client_rect);
  RedrawInternal(w, &frame, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
  Region fresh(client_rect);
  // The old client area is placed at the present origin, so the difference is what growth added. A
  // client area at (8, 31) growing from 200 to 260 wide leaves the strip from x = 208 to 268;
  // shrinking leaves nothing.
  RECT kept{o.x + old_client.left, o.y + old_client.top, o.x + old_client.right,
            o.y + old_client.bottom};
  fresh.Subtract(kept);
  if (!fresh.Empty()) {
    RedrawInternal(w, &fresh, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}

}  // namespace

void SyncHostStacking() {
  UserState& s = State();
  if (s.host == nullptr) {
    return;
  }
  std::vector<host::WindowId> ids;
  for (Window* t : s.top_levels) {
    if (t->surface && t->surface->host_id != 0) {
      ids.push_back(t->surface->host_id);
    }
  }
  s.host->SetStacking(ids.data(), static_cast<int>(ids.size()));
}

// Raises a top-level window, and its owned windows with it, without the position messages,
// invalidation or activation of SetWindowPosInternal. Null and child windows are ignored.
void BringToTopQuietly(Window* top_level) {
  if (top_level == nullptr || top_level->parent != nullptr) {
    return;
  }
  if (Reorder(top_level, HWND_TOP, 0)) {
    SyncHostStacking();
  }
}

// The steps depend on their order: ask, compute, store, tell the host, invalidate, activate,
// erase, report. If the window is destroyed before the new state is stored, the answer is FALSE;
// after that it is TRUE, even when a later step destroys the window.
BOOL SetWindowPosInternal(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags,
                          MoveSource source) {
  Window* w = FromHandleNotDesktop(hwnd);
  if (w == nullptr) {
    return FALSE;
  }
  const bool visible_before = (w->style & WS_VISIBLE) != 0;
  // Showing a visible window or hiding a hidden one is no change, so the flag is dropped. Later
  // steps take these flags as a real change, with events and host calls to match.
  if ((flags & SWP_SHOWWINDOW) && visible_before) {
    flags &= ~SWP_SHOWWINDOW;
  }
  if ((flags & SWP_HIDEWINDOW) && (!visible_before || (flags & SWP_SHOWWINDOW))) {
    flags &= ~SWP_HIDEWINDOW;
  }

  WINDOWPOS wp{};
  wp.hwnd = hwnd;
  wp.hwndInsertAfter = insert_after;
  wp.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
  wp.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
  wp.cx = (flags & SWP_NOSIZE) ? w->Width() : std::max(cx, 0);
  wp.cy = (flags & SWP_NOSIZE) ? w->Height() : std::max(cy, 0);
  wp.flags = flags;
  if ((flags & SWP_NOSENDCHANGING) == 0) {
    Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    w = Peek(hwnd);
    if (w == nullptr) {
      return FALSE;
    }
    flags = wp.flags;
  }

  RECT new_rect = w->rect;
  if ((flags & SWP_NOMOVE) == 0) {
    new_rect.left = wp.x;
    new_rect.top = wp.y;
  }
  // Clamped a second time, because the handler may have written a negative size into wp.
  int new_cx = (flags & SWP_NOSIZE) ? w->Width() : std::max(wp.cx, 0);
  int new_cy = (flags & SWP_NOSIZE) ? w->Height() : std::max(wp.cy, 0);
  new_rect.right = new_rect.left + new_cx;
  new_rect.bottom = new_rect.top + new_cy;

  // The old state is recorded before it is overwritten: the invalidation, the uncovered area of
  // the parent and the flags of the last message are all differences against it.
  const RECT old_rect = w->rect;
  const RECT old_client = w->client;
  const RECT old_client_parent = ClientRectInParent(w);
  const RECT old_in_surface = WindowRectInSurface(w);
  const bool was_visible_chain = IsVisibleChain(w);
  const bool size_changed = new_cx != w->Width() || new_cy != w->Height();
  const bool moved = new_rect.left != old_rect.left || new_rect.top != old_rect.top;
  const bool frame_changed = (flags & SWP_FRAMECHANGED) != 0;

  // Without WM_NCCALCSIZE the client area just travels with the window: if the window's left goes
  // from 10 to 40, a client left of 14 becomes 44 and the size stays the same.
  RECT new_client_parent{old_client_parent.left + (new_rect.left - old_rect.left),
                         old_client_parent.top + (new_rect.top - old_rect.top),
                         old_client_parent.right + (new_rect.left - old_rect.left),
                         old_client_parent.bottom + (new_rect.top - old_rect.top)};
  if (size_changed || frame_changed) {
    NCCALCSIZE_PARAMS params{};
    // On the way in, rgrc[0] is the proposed window rectangle; on return it is read as the client
    // rectangle, both in parent coordinates. A handler that leaves it alone makes the whole window
    // client area.
    params.rgrc[0] = new_rect;
    params.rgrc[1] = old_rect;
    params.rgrc[2] = old_client_parent;
    params.lppos = &wp;
    Send(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
    w = Peek(hwnd);
    if (w == nullptr) {
      return FALSE;
    }
    new_client_parent = params.rgrc[0];
  }
  w->rect = new_rect;
  SetClientFromParentRect(w, new_client_parent);
  const RECT client_parent = ClientRectInParent(w);
  const bool client_resized = (client_parent.right - client_parent.left) !=
                                  (old_client_parent.right - old_client_parent.left) ||
                              (client_parent.bottom - client_parent.top) !=
                                  (old_client_parent.bottom - old_client_parent.top);
  const bool client_moved =
      client_parent.left != old_client_parent.left || client_parent.top != old_client_parent.top;

  bool zorder = false;
  if ((flags & SWP_NOZORDER) == 0) {
    zorder = Reorder(w, insert_after, flags);
  }
  if (flags & SWP_SHOWWINDOW) {
    w->style |= WS_VISIBLE;
  }
  if (flags & SWP_HIDEWINDOW) {
    w->style &= ~WS_VISIBLE;
  }
  const bool shown = (flags & SWP_SHOWWINDOW) != 0;
  const bool hidden = (flags & SWP_HIDEWINDOW) != 0;

  UserState& s = State();
  if (w->parent == nullptr && w->surface) {
    if (size_changed) {
      ResizeSurface(w);
    }
    // Bounds are sent only for changes the program made; with any other source the host is not
    // called for them.
    if ((moved || size_changed) && source == MoveSource::kProgram && s.host) {
      s.host->SetWindowBounds(w->surface->host_id,
                              host::Rect{w->rect.left, w->rect.top, w->Width(), w->Height()});
    }
    if (shown && s.host) {
      AddDamageAll(w);
      s.host->ShowWindow(w->surface->host_id, true);
      w->surface->host_visible = true;
    }
    if (hidden && s.host) {
      s.host->ShowWindow(w->surface->host_id, false);
      w->surface->host_visible = false;
    }
    if (zorder) {
      SyncHostStacking();
    }
  }

  if (hidden) {
    ClearUpdateTree(w);
  }
  if ((flags & SWP_NOREDRAW) == 0) {
    InvalidateAfterChange(w, shown || (!was_visible_chain && IsVisibleChain(w)), size_changed,
                          moved, zorder, frame_changed, old_in_surface, old_client);
    if (w->parent != nullptr && was_visible_chain && (moved || size_changed || hidden || zorder)) {
      // What w left behind in its parent: its old area, less the new one if w is still visible. A
      // child of 50 by 20 moved 10 to the right leaves a strip of 10 by 20. After a change of
      // order nothing is subtracted, because siblings overlapping w may need painting too.
      Region uncovered(old_in_surface);
      if (IsVisibleChain(w) && !zorder) {
        uncovered.Subtract(WindowRectInSurface(w));
      }
      if (!uncovered.Empty()) {
        RedrawInternal(w->parent, &uncovered, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      }
    }
  }
  RefreshDcTargets();

  if (shown || hidden || moved || size_changed) {
    if (shown) NotifyWinEvent(EVENT_OBJECT_SHOW, hwnd, OBJID_WINDOW, CHILDID_SELF);
    if (hidden) NotifyWinEvent(EVENT_OBJECT_HIDE, hwnd, OBJID_WINDOW, CHILDID_SELF);
    if (moved || size_changed) {
      NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, hwnd, OBJID_WINDOW, CHILDID_SELF);
    }
    // An event hook can run code that destroys the window; the change itself is done by then,
    // hence TRUE.
    w = Peek(hwnd);
    if (w == nullptr) {
      return TRUE;
    }
  }

  // Without a show, activation depends on SWP_NOZORDER being absent, not on the order having
  // changed. So BringWindowToTop activates a visible top-level window that is already in front,
  // while MoveWindow activates none.
  if (w->parent == nullptr && (flags & SWP_NOACTIVATE) == 0 && IsVisibleChain(w) &&
      (shown || zorder || (flags & SWP_NOZORDER) == 0)) {
    ActivateWindow(w, WA_ACTIVE, ActivationSource::kProgram);
    w = Peek(hwnd);
    if (w == nullptr) {
      return TRUE;
    }
  }

  // The frame and background of what was just uncovered are drawn before SetWindowPos
  // returns, as Windows does unless told to defer: a child painted synchronously afterwards
  // (a button restyled and updated at once) is then not erased again by its parent's
  // deferred WM_ERASEBKGND.
  if ((flags & (SWP_NOREDRAW | SWP_DEFERERASE)) == 0) {
    PaintNow(hwnd, RDW_ERASENOW);
    w = Peek(hwnd);
    if (w == nullptr) {
      return TRUE;
    }
  }

  // wp is filled again from the window, since activation and painting may have run code that moved
  // it. The flags tell what this call changed: SWP_NOSIZE and SWP_NOMOVE speak of the outer
  // rectangle, the other two of the client area.
  wp.hwnd = hwnd;
  wp.x = w->rect.left;
  wp.y = w->rect.top;
  wp.cx = w->Width();
  wp.cy = w->Height();
  wp.flags =
      flags | (client_resized ? 0 : kSwpNoClientSize) | (client_moved ? 0 : kSwpNoClientMove);
  if (!size_changed) {
    wp.flags |= SWP_NOSIZE;
  }
  if (!moved) {
    wp.flags |= SWP_NOMOVE;
  }
  Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  w = Peek(hwnd);
  if (w != nullptr && hidden) {
    OnWindowHiddenOrDestroyed(w, false);
  }
  return TRUE;
}

}  // namespace user

using user::Peek;
using user::State;
using user::Window;

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
  return user::SetWindowPosInternal(hwnd, insert_after, x, y, cx, cy, flags,
                                    user::MoveSource::kProgram);
}

// The null insert_after equals HWND_TOP but has no effect, as SWP_NOZORDER is set. With repaint
// FALSE nothing is invalidated, in the parent either, and that is left to the caller.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Returns whether the window was visible before, not whether the call worked, so FALSE is also the
// normal answer when a hidden window is shown.
BOOL ShowWindow(HWND hwnd, int cmd) {
  Window* w = user::FromHandleNotDesktop(hwnd);
  if (w == nullptr) {
    return FALSE;
  }
  const bool was_visible = (w->style & WS_VISIBLE) != 0;
  const bool child = w->parent != nullptr;
  UINT flags = SWP_NOSIZE | SWP_NOMOVE;
  bool show = true;
  switch (cmd) {
    case SW_HIDE:
      show = false;
      flags |= SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOACTIVATE;
      break;
    case SW_SHOWNA:
    case SW_SHOWMINNOACTIVE:
      flags |= SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE;
      break;
    case SW_SHOWNOACTIVATE:
      flags |= SWP_SHOWWINDOW | SWP_NOACTIVATE;
      if (child) {
        flags |= SWP_NOZORDER;
      }
      break;
    case SW_SHOWNORMAL:
    case SW_SHOW:
    case SW_SHOWMAXIMIZED:
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_RESTORE:
      flags |= SWP_SHOWWINDOW;
      if (child) {
        flags |= SWP_NOZORDER | SWP_NOACTIVATE;
      }
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
  // Nothing is left to do if the visibility is already right and no activation is wanted. SW_SHOW
  // on a visible child ends here, but a visible top-level window goes on and is raised and
  // activated.
  if (show == was_visible && (flags & SWP_NOACTIVATE)) {
    return was_visible ? TRUE : FALSE;
  }
  if (show != was_visible) {
    // Sent only for a real change and before WS_VISIBLE is altered. The handler may destroy the
    // window, so it is looked up again.
    user::Send(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (Peek(hwnd) == nullptr) {
      return was_visible ? TRUE : FALSE;
    }
  }
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, flags);
  return was_visible ? TRUE : FALSE;
}

BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Window* w = user::FromHandle(hwnd);
  if (w == nullptr) {
    return FALSE;
  }
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (w->desktop) {
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  POINT o = user::ScreenOrigin(w);
  *rect = RECT{o.x, o.y, o.x + w->Width(), o.y + w->Height()};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Window* w = user::FromHandle(hwnd);
  if (w == nullptr) {
    return FALSE;
  }
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (w->desktop) {
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

// A null window stands for the screen. From a client area at (108, 81) to the screen, dx is 108
// and dy 81, and the answer holds 108 in its low word and 81 in its high word. Each half keeps 16
// bits, so a caller must read it as signed to get a negative offset.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  Window* f = nullptr;
  Window* t = nullptr;
  if (from != nullptr && (f = user::FromHandle(from)) == nullptr) {
    return 0;
  }
  if (to != nullptr && (t = user::FromHandle(to)) == nullptr) {
    return 0;
  }
  POINT a = user::ClientScreenOrigin(f);
  POINT b = user::ClientScreenOrigin(t);
  int dx = a.x - b.x;
  int dy = a.y - b.y;
  if (points != nullptr) {
    for (UINT i = 0; i < count; ++i) {
      points[i].x += dx;
      points[i].y += dy;
    }
  }
  SetLastError(ERROR_SUCCESS);  // a zero answer then means "no offset", not failure
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  Window* w = user::FromHandle(hwnd);
  if (w == nullptr || point == nullptr) {
    return FALSE;
  }
  POINT o = user::ClientScreenOrigin(w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  Window* w = user::FromHandle(hwnd);
  if (w == nullptr || point == nullptr) {
    return FALSE;
  }
  POINT o = user::ClientScreenOrigin(w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

// Grows a client rectangle to the window rectangle around it, from the styles alone. With a frame
// of 4, an edge of 2 and a caption of 23, (0, 0, 200, 100) becomes (-6, -29, 206, 106); a menu
// adds its height at the top.
BOOL AdjustWindowRectExForDpi(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style, UINT dpi) {
  if (rect == nullptr || dpi == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int frame = 0;
  // One frame width applies, the first that matches. WS_CAPTION contains both WS_DLGFRAME and
  // WS_BORDER, so a captioned window without WS_THICKFRAME gets the fixed frame.
  if (style & WS_THICKFRAME) {
    frame = GetSystemMetricsForDpi(SM_CXFRAME, dpi);
  } else if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME)) {
    frame = GetSystemMetricsForDpi(SM_CXFIXEDFRAME, dpi);
  } else if (style & WS_BORDER) {
    frame = GetSystemMetricsForDpi(SM_CXBORDER, dpi);
  }
  int edge = 0;
  if (ex_style & WS_EX_CLIENTEDGE) {
    edge += GetSystemMetricsForDpi(SM_CXEDGE, dpi);
  }
  if (ex_style & WS_EX_STATICEDGE) {
    edge += GetSystemMetricsForDpi(SM_CXBORDER, dpi);
  }
  int caption = 0;
  if (user::HasCaption(style)) {
    caption = (ex_style & WS_EX_TOOLWINDOW) ? GetSystemMetricsForDpi(SM_CYSMCAPTION, dpi)
                                            : GetSystemMetricsForDpi(SM_CYCAPTION, dpi);
  }
  rect->left -= frame + edge;
  rect->right += frame + edge;
  rect->top -= frame + edge + caption + (menu ? GetSystemMetricsForDpi(SM_CYMENU, dpi) : 0);
  rect->bottom += frame + edge;
  return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style) {
  return AdjustWindowRectExForDpi(rect, style, menu, ex_style, GetDpiForSystem());
}

// Gives null for a bad handle or a point outside the client area, and the parent itself if no
// child is hit. Only direct children are searched, and point is in the parent's client
// coordinates, like their rectangles.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
  Window* p = user::FromHandle(parent);
  if (p == nullptr) {
    return nullptr;
  }
  RECT client{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
  if (p->desktop) {
    client = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  if (!PtInRect(&client, point)) {
    return nullptr;
  }
  const std::vector<Window*>& list = p->desktop ? State().top_levels : p->children;
  // The list is in z-order, so the first hit is the window in front. One skipped by a flag lets
  // the search go on behind it; without flags, hidden and disabled windows are hit too.
  for (Window* c : list) {
    POINT q = point;
    if (p->desktop) {
      // Top-level rectangles are already in screen coordinates.
    }
    if (q.x < c->rect.left || q.x >= c->rect.right || q.y < c->rect.top || q.y >= c->rect.bottom) {
      continue;
    }
    if ((flags & CWP_SKIPINVISIBLE) && (c->style & WS_VISIBLE) == 0) {
      continue;
    }
    if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) {
      continue;
    }
    if ((flags & CWP_SKIPTRANSPARENT) && (c->ex_style & WS_EX_TRANSPARENT)) {
      continue;
    }
    return c->handle;
  }
  return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
  return ChildWindowFromPointEx(parent, point, CWP_ALL);
}

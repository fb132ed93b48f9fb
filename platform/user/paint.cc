// Painting: visible regions, update regions, the order of WM_PAINT, and the painting calls
// (InvalidateRect/Rgn, ValidateRect/Rgn, RedrawWindow with its RDW_ flags, UpdateWindow,
// GetUpdateRect/Rgn, BeginPaint/EndPaint).
//
// Clipping: a window's visible region is its rectangle within each ancestor's client area,
// less the siblings above it when it has WS_CLIPSIBLINGS (ancestors likewise by their own
// style), less what its children show of its client area when it has WS_CLIPCHILDREN (never
// its frame, which no child covers). A WS_EX_TRANSPARENT window is never cut out of its
// parent or its siblings; in return it is invalidated wherever what lies beneath it is, and
// it paints after the siblings beneath it. Top-level windows have surfaces of their own and
// do not clip each other.
#include <algorithm>

#include "gdi/surface_dc.h"
#include "user/caret.h"
#include "user/window.h"

namespace user {

namespace {

bool IsTransparent(const Window* w) { return (w->ex_style & WS_EX_TRANSPARENT) != 0; }
bool IsShown(const Window* w) { return (w->style & WS_VISIBLE) != 0; }

// The frame ring in window coordinates, the space w->update also uses, so the two can be
// intersected directly. A 200x100 window whose client is (4,23)-(196,96) leaves everything outside
// that box.
Region NonClientRegion(const Window* w) {
  Region nc(RECT{0, 0, w->Width(), w->Height()});
  nc.Subtract(w->client);
  return nc;
}

// r is in surface coordinates. The children list runs from topmost to lowest, so the siblings met
// before w itself are the ones above it. A top-level window has no parent list and leaves r as it
// was.
void SubtractSiblingsAbove(const Window* w, Region* r) {
  if (w->parent == nullptr) {
    return;
  }
  for (const Window* s : w->parent->children) {
    if (s == w) {
      break;
    }
    if (IsShown(s) && !IsTransparent(s)) {
      r->Subtract(WindowRectInSurface(s));
    }
  }
}

bool SubtreeNeedsPaint(const Window* w) {
  if (!IsShown(w)) {
    return false;
  }
  if (NeedsPaint(w)) {
    return true;
  }
  for (const Window* c : w->children) {
    if (SubtreeNeedsPaint(c)) {
      return true;
    }
  }
  return false;
}

// Later entries lie lower in the z-order, so the search starts at index + 1.
bool LowerSiblingNeedsPaint(const std::vector<Window*>& kids, std::size_t index) {
  for (std::size_t j = index + 1; j < kids.size(); ++j) {
    if (SubtreeNeedsPaint(kids[j])) {
      return true;
    }
  }
  return false;
}

// Depth first, a parent before its children, and children from the top down. A transparent child
// is passed over while anything beneath it is still waiting, and the loop then reaches that lower
// sibling. The lowest waiting sibling is never passed over, so nullptr means that nothing shown in
// this subtree needs painting. FindPaintWindow relies on that to clear its flag.
Window* FindIn(Window* w) {
  if (!IsShown(w)) {
    return nullptr;
  }
  if (NeedsPaint(w)) {
    return w;
  }
  const std::vector<Window*>& kids = w->children;
  for (std::size_t i = 0; i < kids.size(); ++i) {
    Window* c = kids[i];
    if (!IsShown(c)) {
      continue;
    }
    if (IsTransparent(c) && LowerSiblingNeedsPaint(kids, i)) {
      continue;
    }
    if (Window* r = FindIn(c)) {
      return r;
    }
  }
  return nullptr;
}

// The windows of a subtree in the order WM_PAINT reaches them.
void PaintOrder(Window* w, bool children, std::vector<HWND>* out) {
  if (!IsShown(w)) {
    return;
  }
  out->push_back(w->handle);
  if (!children) {
    return;
  }
  // Opaque children go out first, then the transparent ones in reverse, lowest first. With A and C
  // transparent, children A, B, C, D give B, D, C, A.
  std::vector<Window*> deferred;
  for (Window* c : w->children) {
    if (IsTransparent(c)) {
      deferred.push_back(c);
    } else {
      PaintOrder(c, true, out);
    }
  }
  for (auto it = deferred.rbegin(); it != deferred.rend(); ++it) {
    PaintOrder(*it, true, out);
  }
}

// Applies the flags to w and then to the children they reach. area stays in surface coordinates
// through the whole recursion, and each window cuts it down for itself.
void RedrawOne(Window* w, const Region& area, UINT flags) {
  if (!IsShown(w)) {
    return;
  }
  const POINT o = SurfaceOrigin(w);
  if (flags & RDW_INVALIDATE) {
    Region add(area);
    // Only pixels the window really shows are recorded. A part hidden by a sibling or, under
    // WS_CLIPCHILDREN, by a child adds nothing, and if nothing is left no flag is set either.
    add.Intersect(
        VisibleRegion(w, (flags & RDW_FRAME) ? Area::kWindow : Area::kClient, StyleClip(w)));
    if (!add.Empty()) {
      // From surface to window coordinates: with the window's origin at (50,30), surface point
      // (60,45) is stored as (10,15).
      add.Translate(-o.x, -o.y);
      w->update.Union(add);
      if (flags & RDW_ERASE) {
        w->erase_pending = true;
      }
      if ((flags & RDW_FRAME) && add.Intersects(NonClientRegion(w))) {
        w->frame_pending = true;
      }
      State().paint_maybe_pending = true;
    }
  }
  if (flags & RDW_VALIDATE) {
    Region cut(area);
    cut.Translate(-o.x, -o.y);
    // Without RDW_FRAME, validation stops at the client area, so a waiting frame repaint survives
    // an ordinary ValidateRect.
    if ((flags & RDW_FRAME) == 0) {
      cut.Intersect(w->client);
    }
    w->update.Subtract(cut);
    if (flags & RDW_NOFRAME) {
      w->update.Subtract(NonClientRegion(w));
      w->frame_pending = false;
    }
    // The pending flags must not outlive the pixels they speak of: no frame part left means no
    // WM_NCPAINT, and an empty region means no erase.
    if (!w->update.Intersects(NonClientRegion(w))) {
      w->frame_pending = false;
    }
    if (w->update.Empty()) {
      w->erase_pending = false;
    }
    if (flags & RDW_NOERASE) {
      w->erase_pending = false;
    }
    if (flags & RDW_NOINTERNALPAINT) {
      w->internal_paint = false;
    }
  }
  if (flags & RDW_INTERNALPAINT) {
    w->internal_paint = true;
    State().paint_maybe_pending = true;
  }

  // WS_CLIPCHILDREN stops the descent unless RDW_ALLCHILDREN is given. RDW_NOCHILDREN ends it
  // below even when both child flags are set.
  const bool all = (flags & RDW_ALLCHILDREN) != 0 ||
                   ((flags & RDW_NOCHILDREN) == 0 && (w->style & WS_CLIPCHILDREN) == 0);
  if ((flags & RDW_NOCHILDREN) != 0) {
    return;
  }
  // A child's frame lies over its parent's client area: it goes with the parent's pixels.
  // An internal paint is the window's own; its children get one only when asked by name.
  UINT child_flags = (flags & ~(RDW_NOFRAME)) | ((flags & RDW_INVALIDATE) ? RDW_FRAME : 0);
  if ((flags & RDW_ALLCHILDREN) == 0) {
    child_flags &= ~(RDW_INTERNALPAINT | RDW_NOINTERNALPAINT);
  }
  // Stripping can leave nothing to do: RDW_INTERNALPAINT alone, without RDW_ALLCHILDREN, ends
  // here.
  if ((child_flags & (RDW_INVALIDATE | RDW_VALIDATE | RDW_INTERNALPAINT | RDW_NOINTERNALPAINT |
                      RDW_NOERASE)) == 0) {
    return;
  }
  for (Window* c : w->children) {
    if (!IsShown(c)) {
      continue;
    }
    // Under a clipping parent, transparent children are still followed when invalidating, because
    // the parent's changed pixels show through them.
    if (!all && !(IsTransparent(c) && (flags & RDW_INVALIDATE))) {
      continue;
    }
    if (!area.Intersects(WindowRectInSurface(c))) {
      continue;
    }
    RedrawOne(c, area, child_flags);
  }
}

// Transparent windows above w (or above one of its ancestors) show what is beneath them:
// when that changes they must paint again, after it.
void InvalidateTransparentAbove(Window* w, const Region& area, UINT flags) {
  // Climbs from w to its top-level window, looking at each level only at the siblings ahead of x,
  // which lie above it. Validation and internal paint flags are dropped on the way.
  for (Window* x = w; x->parent != nullptr; x = x->parent) {
    for (Window* s : x->parent->children) {
      if (s == x) {
        break;
      }
      if (!IsShown(s) || !IsTransparent(s)) {
        continue;
      }
      if (!area.Intersects(WindowRectInSurface(s))) {
        continue;
      }
      RedrawOne(s, area, (flags & (RDW_INVALIDATE | RDW_ERASE)) | RDW_FRAME | RDW_ALLCHILDREN);
    }
  }
}

}  // namespace

ClipStyle StyleClip(const Window* w) {
  return ClipStyle{(w->style & WS_CLIPCHILDREN) != 0, (w->style & WS_CLIPSIBLINGS) != 0};
}

// The result is in surface coordinates. The caller's clip governs w alone, and each ancestor's own
// style decides whether its siblings cut too. Empty for the desktop, for null and for a window
// hidden by itself or an ancestor.
Region VisibleRegion(const Window* w, Area area, ClipStyle clip) {
  if (w == nullptr || w->desktop || !IsVisibleChain(w)) {
    return Region();
  }
  Region r(area == Area::kClient ? ClientRectInSurface(w) : WindowRectInSurface(w));
  const Window* c = w;
  bool clip_siblings = clip.clip_siblings;
  for (;;) {
    if (clip_siblings) {
      SubtractSiblingsAbove(c, &r);
    }
    if (c->parent == nullptr) {
      break;
    }
    r.Intersect(ClientRectInSurface(c->parent));
    c = c->parent;
    clip_siblings = (c->style & WS_CLIPSIBLINGS) != 0;
  }
  // c is now the top-level window, so this keeps the result within its outer size.
  r.Intersect(RECT{0, 0, c->Width(), c->Height()});
  if (clip.clip_children) {
    // A child shows only inside its parent's client area: where its rectangle reaches over
    // the parent's frame, the frame is the parent's to draw.
    const RECT inside = ClientRectInSurface(w);
    for (const Window* ch : w->children) {
      if (IsShown(ch) && !IsTransparent(ch)) {
        RECT shown;
        const RECT child = WindowRectInSurface(ch);
        if (IntersectRect(&shown, &child, &inside)) r.Subtract(shown);
      }
    }
  }
  return r;
}

// region is in surface coordinates; null means the whole client area, or the whole window with
// RDW_FRAME. The desktop has no update region of its own here: the call is passed on to each
// top-level window in full.
void RedrawInternal(Window* w, const Region* region, UINT flags) {
  if (w == nullptr) {
    return;
  }
  if (w->desktop) {
    std::vector<Window*> tops = State().top_levels;
    for (Window* t : tops) {
      RedrawInternal(t, nullptr, flags | RDW_FRAME | RDW_ALLCHILDREN);
    }
    return;
  }
  // Nothing is recorded for a window that is not visible.
  if (!IsVisibleChain(w)) {
    return;
  }
  Region area;
  if (region != nullptr) {
    area = *region;
  } else {
    area = Region((flags & RDW_FRAME) ? WindowRectInSurface(w) : ClientRectInSurface(w));
  }
  RedrawOne(w, area, flags);
  if (flags & RDW_INVALIDATE) {
    InvalidateTransparentAbove(w, area, flags);
  }
}

// Leaves paint_maybe_pending alone: it is only a hint, and the next unfiltered search clears it if
// nothing is waiting.
void ClearUpdateTree(Window* w) {
  w->update.Clear();
  w->erase_pending = false;
  w->frame_pending = false;
  w->internal_paint = false;
  for (Window* c : w->children) {
    ClearUpdateTree(c);
  }
}

bool NeedsPaint(const Window* w) { return w->internal_paint || !w->update.Empty(); }

// With a filter only that very window counts, not its children, and the hint is not consulted.
// Without one, the hint saves walking the tree, and it is cleared only after a full walk has found
// nothing.
Window* FindPaintWindow(HWND filter) {
  UserState& s = State();
  if (filter != nullptr) {
    Window* w = Peek(filter);
    return w != nullptr && !w->desktop && IsVisibleChain(w) && NeedsPaint(w) ? w : nullptr;
  }
  if (!s.paint_maybe_pending) {
    return nullptr;
  }
  for (Window* t : s.top_levels) {
    if (Window* r = FindIn(t)) {
      return r;
    }
  }
  s.paint_maybe_pending = false;
  return nullptr;
}

namespace {

// WM_NCPAINT for a pending frame, then the frame part of the update region is done.
void SendNcPaint(HWND hwnd) {
  Window* w = Peek(hwnd);
  if (w == nullptr || !w->frame_pending) {
    return;
  }
  // Cleared before the send, so a handler that leads back here does not get a second WM_NCPAINT
  // for the same frame.
  w->frame_pending = false;
  Region rgn(w->update);
  POINT so = ScreenOrigin(w);
  rgn.Translate(so.x, so.y);
  HRGN h = gdi::CreateRegionFrom(rgn.get());
  Send(hwnd, WM_NCPAINT, reinterpret_cast<WPARAM>(h), 0);
  DeleteObject(h);
  // The handler may have destroyed the window, so the old pointer must not be used again.
  w = Peek(hwnd);
  if (w != nullptr) {
    w->update.Subtract(NonClientRegion(w));
  }
}

void SendEraseNow(HWND hwnd) {
  Window* w = Peek(hwnd);
  if (w == nullptr || !w->erase_pending) {
    return;
  }
  // Only the flag goes; the client part of the update region stays, so WM_PAINT is still due
  // afterwards, and its BeginPaint will not erase again unless a new erase is asked for.
  w->erase_pending = false;
  Region paint(w->update);
  paint.Intersect(w->client);
  HDC dc = MakeDc(w, StyleDcFlags(w), nullptr, true, &paint);
  caret::BeforePaint(hwnd);
  Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  caret::AfterPaint(hwnd);
  FreeDc(dc);
}

}  // namespace

// Collects handles rather than pointers, since any message sent here may destroy windows later in
// the list; each one is looked up again at its turn. RDW_UPDATENOW takes precedence over
// RDW_ERASENOW. A window gets at most one WM_PAINT per call, so one that never validates cannot
// hold the loop.
void PaintNow(HWND hwnd, UINT flags) {
  Window* w = Peek(hwnd);
  if (w == nullptr) {
    return;
  }
  std::vector<HWND> order;
  PaintOrder(w, (flags & RDW_NOCHILDREN) == 0, &order);
  for (HWND h : order) {
    Window* x = Peek(h);
    if (x == nullptr || !IsVisibleChain(x)) {
      continue;
    }
    if (flags & RDW_UPDATENOW) {
      if (NeedsPaint(x)) {
        Send(h, WM_PAINT, 0, 0);
      }
    } else if (flags & RDW_ERASENOW) {
      SendNcPaint(h);
      SendEraseNow(h);
    }
  }
}

}  // namespace user

using user::Peek;
using user::Region;
using user::State;
using user::Window;

// Rectangle and region come in client coordinates and are shifted to the surface: with the client
// origin at (4,23), (10,10)-(20,20) becomes (14,33)-(24,43). A region wins over a rectangle, and
// both are ignored for the desktop, which a null hwnd stands for.
BOOL RedrawWindow(HWND hwnd, LPCRECT update_rect, HRGN update_region, UINT flags) {
  Window* w = hwnd ? user::FromHandle(hwnd) : State().desktop;
  if (w == nullptr) {
    return FALSE;
  }
  if (w->desktop) {
    user::RedrawInternal(w, nullptr, flags);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
      std::vector<HWND> tops;
      for (Window* t : State().top_levels) {
        tops.push_back(t->handle);
      }
      for (HWND t : tops) {
        user::PaintNow(t, flags);
      }
    }
    return TRUE;
  }
  if (user::IsVisibleChain(w)) {
    RECT client = user::ClientRectInSurface(w);
    if (update_region != nullptr) {
      pixman_region32_t* r = gdi::RegionOf(update_region);
      if (r == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
      }
      Region area(r);
      area.Translate(client.left, client.top);
      user::RedrawInternal(w, &area, flags);
    } else if (update_rect != nullptr) {
      Region area(*update_rect);
      area.Translate(client.left, client.top);
      user::RedrawInternal(w, &area, flags);
    } else {
      user::RedrawInternal(w, nullptr, flags);
    }
  }
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    user::PaintNow(hwnd, flags);
  }
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
  if (hwnd == nullptr) {
    // A null window repaints everything with erasing, whatever erase says.
    return RedrawWindow(nullptr, nullptr, nullptr,
                        RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase) {
  if (hwnd == nullptr) {
    return InvalidateRect(nullptr, nullptr, erase);
  }
  return RedrawWindow(hwnd, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, LPCRECT rect) {
  if (hwnd == nullptr) {
    return RedrawWindow(nullptr, nullptr, nullptr, RDW_VALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  // Validates the client area of this window only: its children keep their update regions, and an
  // internal paint request stays.
  return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND hwnd, HRGN region) {
  if (hwnd == nullptr) {
    return ValidateRect(nullptr, nullptr);
  }
  return RedrawWindow(hwnd, nullptr, region, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL UpdateWindow(HWND hwnd) {
  if (user::FromHandle(hwnd) == nullptr) {
    return FALSE;
  }
  user::PaintNow(hwnd, RDW_UPDATENOW);
  return TRUE;
}

namespace {

// The client part of the update region, in client coordinates.
Region ClientUpdate(const Window* w) {
  Region r(w->update);
  r.Intersect(w->client);
  r.Translate(-w->client.left, -w->client.top);
  return r;
}

void EraseIfAsked(HWND hwnd, BOOL erase) {
  if (!erase) {
    return;
  }
  user::PaintNow(hwnd, RDW_ERASENOW | RDW_NOCHILDREN);
}

}  // namespace

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  Window* w = user::FromHandle(hwnd);
  if (w == nullptr) {
    return FALSE;
  }
  Region r = ClientUpdate(w);
  if (!r.Empty()) {
    // Erasing sends messages that may change the update region or destroy the window, so the
    // region is read again. If the window is gone, the earlier reading is returned.
    EraseIfAsked(hwnd, erase);
    w = Peek(hwnd);
    if (w != nullptr) {
      r = ClientUpdate(w);
    }
  }
  if (rect != nullptr) {
    *rect = r.Bounds();
  }
  return r.Empty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase) {
  Window* w = user::FromHandle(hwnd);
  if (w == nullptr) {
    return ERROR;
  }
  // Checked before any erasing, so a bad handle fails without sending a message.
  pixman_region32_t* out = gdi::RegionOf(region);
  if (out == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  Region r = ClientUpdate(w);
  if (!r.Empty()) {
    EraseIfAsked(hwnd, erase);
    w = Peek(hwnd);
    if (w != nullptr) {
      r = ClientUpdate(w);
    }
  }
  pixman_region32_copy(out, r.get());
  int n = pixman_region32_n_rects(r.get());
  return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The order matters. The frame is painted first, while the update region still holds its part. The
// client part is then copied and the region cleared before WM_ERASEBKGND, so whatever the program
// invalidates from then on counts toward the next WM_PAINT.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  Window* w = user::FromHandleNotDesktop(hwnd);
  if (w == nullptr) {
    return nullptr;
  }
  if (paint == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  user::caret::BeforePaint(hwnd);
  user::SendNcPaint(hwnd);
  w = Peek(hwnd);
  if (w == nullptr) {
    // Balances BeforePaint, as no EndPaint is to be expected after a null return.
    user::caret::AfterPaint(hwnd);
    return nullptr;
  }
  Region region(w->update);
  region.Intersect(w->client);
  w->update.Clear();
  w->internal_paint = false;
  w->frame_pending = false;
  const bool erase = w->erase_pending;
  w->erase_pending = false;

  HDC dc = user::MakeDc(w, user::StyleDcFlags(w), nullptr, true, &region);
  *paint = PAINTSTRUCT{};
  paint->hdc = dc;
  // The DC was made with the region in window coordinates; rcPaint is in client coordinates.
  region.Translate(-w->client.left, -w->client.top);
  paint->rcPaint = region.Bounds();
  if (erase) {
    LRESULT erased = user::Send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    // fErase stays TRUE only when the handler returned zero, which tells the program to erase for
    // itself.
    paint->fErase = erased ? FALSE : TRUE;
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint != nullptr && paint->hdc != nullptr) {
    for (const user::DcRecord& r : State().dcs) {
      // Only a DC recorded as a paint DC is freed, so one obtained another way is left alone. The
      // loop ends at once, as FreeDc may change the list being walked.
      if (r.dc == paint->hdc && r.paint) {
        user::FreeDc(paint->hdc);
        break;
      }
    }
  }
  user::caret::AfterPaint(hwnd);
  return Peek(hwnd) != nullptr ? TRUE : FALSE;
}

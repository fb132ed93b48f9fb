// The RECT helpers of USER: rectangles are [left, right) x [top, bottom); one with no area
// is empty whatever its corners.
#include <algorithm>

#include "win32/win32.h"

namespace {
// Does integer arithmetic on RECTs held by the caller, with no state of its own. The setters and
// movers change corners as told and do not reorder them, so an inverted rectangle can arise; this
// test then counts it as empty. The combining calls build their result in locals before storing
// it, so the destination may be one of the inputs. When their result is empty they store all zeros
// and return FALSE, while a null argument returns FALSE with nothing written.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
}  // namespace

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (rect == nullptr) {
    return FALSE;
  }
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT dst, LPCRECT src) {
  if (dst == nullptr || src == nullptr) {
    return FALSE;
  }
  *dst = *src;
  return TRUE;
}

// Negative amounts shrink the rectangle without a limit: {0, 0, 4, 4} inflated by -3 becomes {3,
// 3, 1, 1}, which counts as empty.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (rect == nullptr) {
    return FALSE;
  }
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (rect == nullptr) {
    return FALSE;
  }
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b) {
  if (dst == nullptr || a == nullptr || b == nullptr) {
    return FALSE;
  }
  // The overlap runs from the larger left and top to the smaller right and bottom. Spans [0, 10)
  // and [10, 20) give left 10 and right 10, so rectangles that only touch do not intersect.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (Empty(*a) || Empty(*b) || Empty(r)) {
    *dst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b) {
  if (dst == nullptr || a == nullptr || b == nullptr) {
    return FALSE;
  }
  RECT ra = *a;
  RECT rb = *b;
  if (Empty(ra) && Empty(rb)) {
    *dst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  // An empty rectangle is ignored rather than merged, so a stray {50, 50, 50, 50} does not stretch
  // the result. Two rectangles with area give their bounding box, gap included.
  if (Empty(ra)) {
    *dst = rb;
  } else if (Empty(rb)) {
    *dst = ra;
  } else {
    *dst = RECT{std::min(ra.left, rb.left), std::min(ra.top, rb.top), std::max(ra.right, rb.right),
                std::max(ra.bottom, rb.bottom)};
  }
  return TRUE;
}

BOOL SubtractRect(LPRECT dst, LPCRECT a, LPCRECT b) {
  if (dst == nullptr || a == nullptr || b == nullptr) {
    return FALSE;
  }
  RECT r = *a;
  RECT cut;
  // Only a cut that spans the whole width or height of a leaves a rectangle; otherwise a
  // is returned unchanged.
  if (IntersectRect(&cut, a, b)) {
    // Taking {0, 0, 10, 4} from {0, 0, 10, 10} cuts the full width at the top edge, so top moves
    // to 4. A full-width strip in the middle touches neither edge and changes nothing.
    if (cut.left == r.left && cut.right == r.right) {
      if (cut.top == r.top) {
        r.top = cut.bottom;
      } else if (cut.bottom == r.bottom) {
        r.bottom = cut.top;
      }
    } else if (cut.top == r.top && cut.bottom == r.bottom) {
      if (cut.left == r.left) {
        r.left = cut.right;
      } else if (cut.right == r.right) {
        r.right = cut.left;
      }
    }
  }
  // This is reached with an empty r when b covers a completely (top has moved down to bottom) or
  // when a was empty to begin with.
  if (Empty(r)) {
    *dst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

// A null pointer counts as empty.
BOOL IsRectEmpty(LPCRECT rect) { return rect == nullptr || Empty(*rect) ? TRUE : FALSE; }

BOOL PtInRect(LPCRECT rect, POINT point) {
  if (rect == nullptr) {
    return FALSE;
  }
  // With left 0 and right 10, x = 9 is inside and x = 10 is not. An empty rectangle contains no
  // point.
  return point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
                 point.y < rect->bottom
             ? TRUE
             : FALSE;
}

BOOL EqualRect(LPCRECT a, LPCRECT b) {
  if (a == nullptr || b == nullptr) {
    return FALSE;
  }
  // Corners are compared as they stand, so two empty rectangles with different corners are not
  // equal.
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom
             ? TRUE
             : FALSE;
}

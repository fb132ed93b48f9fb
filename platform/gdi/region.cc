// Region objects (HRGN) and their algebra, on pixman_region32.
//
// Rectangles given as corners are normalised, as CreateRectRgn does; right and bottom are
// exclusive.
#include <algorithm>

#include "gdi/objects.h"

namespace {

// Gives programs regions behind HRGN handles, with Region32 and pixman doing the set arithmetic.
// Each call first resolves its handles through FindRegion and gives up with a failure value if one
// does not resolve. Calls that change a region alter the object in place, so its handle stays the
// same, and those returning int report the resulting complexity. Corners may come in any order:
// (10, 0, 0, 5) is stored as (0, 0, 10, 5).
gdi::Region32 NormalisedRect(int left, int top, int right, int bottom) {
  return gdi::Region32(std::min(left, right), std::min(top, bottom), std::max(left, right),
                       std::max(top, bottom));
}

gdi::Region* FindRegion(HRGN region) { return gdi::Find<gdi::Region>(region); }

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return static_cast<HRGN>(
      gdi::AddObject(std::make_unique<gdi::Region>(NormalisedRect(left, top, right, bottom))));
}

HRGN CreateRectRgnIndirect(LPCRECT rect) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// The old contents are replaced whole. Equal left and right, or top and bottom, leave the region
// empty, which still counts as success.
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  gdi::Region* r = FindRegion(region);
  if (r == nullptr) {
    return FALSE;
  }
  r->region = NormalisedRect(left, top, right, bottom);
  return TRUE;
}

int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
  gdi::Region* d = FindRegion(dst);
  gdi::Region* a = FindRegion(src1);
  // RGN_COPY uses one source, so src2 is not looked up and may be null or invalid.
  gdi::Region* b = mode == RGN_COPY ? nullptr : FindRegion(src2);
  if (d == nullptr || a == nullptr || (mode != RGN_COPY && b == nullptr)) {
    return ERROR;
  }
  // The result is built apart from the operands because dst may be the same region as src1 or
  // src2. It also leaves dst unchanged when the mode is unknown.
  gdi::Region32 result;
  switch (mode) {
    case RGN_AND:
      pixman_region32_intersect(result.get(), a->region.mut(), b->region.mut());
      break;
    case RGN_OR:
      pixman_region32_union(result.get(), a->region.mut(), b->region.mut());
      break;
    case RGN_XOR: {
      // XOR is the union less the overlap. For spans [0, 10) and [5, 15) of the same height, the
      // union is [0, 15), the overlap [5, 10), and what remains is [0, 5) and [10, 15), a
      // COMPLEXREGION.
      gdi::Region32 both;
      pixman_region32_union(result.get(), a->region.mut(), b->region.mut());
      pixman_region32_intersect(both.get(), a->region.mut(), b->region.mut());
      result.Subtract(both);
      break;
    }
    case RGN_DIFF:
      pixman_region32_subtract(result.get(), a->region.mut(), b->region.mut());
      break;
    case RGN_COPY:
      result = a->region;
      break;
    default:
      return ERROR;
  }
  d->region = result;
  return d->region.Complexity();
}

int OffsetRgn(HRGN region, int dx, int dy) {
  gdi::Region* r = FindRegion(region);
  if (r == nullptr) {
    return ERROR;
  }
  r->region.Translate(dx, dy);
  return r->region.Complexity();
}

int GetRgnBox(HRGN region, LPRECT rect) {
  gdi::Region* r = FindRegion(region);
  if (r == nullptr || rect == nullptr) {
    return ERROR;
  }
  // An empty region is reported as all zeros instead of whatever extents it holds.
  if (r->region.empty()) {
    *rect = RECT{0, 0, 0, 0};
  } else {
    // The box encloses all the region's rectangles, so it may cover points that lie outside a
    // complex region.
    pixman_box32_t box = r->region.extents();
    *rect = RECT{box.x1, box.y1, box.x2, box.y2};
  }
  return r->region.Complexity();
}

BOOL PtInRegion(HRGN region, int x, int y) {
  gdi::Region* r = FindRegion(region);
  return r && r->region.Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, LPCRECT rect) {
  gdi::Region* r = FindRegion(region);
  if (r == nullptr || rect == nullptr) {
    return FALSE;
  }
  // The rectangle is normalised into a temporary region and cut down by the real one, which stays
  // unchanged. One shared pixel is enough; touching edges are not, since right and bottom are
  // exclusive.
  gdi::Region32 area = NormalisedRect(rect->left, rect->top, rect->right, rect->bottom);
  area.Intersect(r->region);
  return area.empty() ? FALSE : TRUE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  gdi::Region* ra = FindRegion(a);
  gdi::Region* rb = FindRegion(b);
  if (ra == nullptr || rb == nullptr) {
    return ERROR;
  }
  return ra->region.Equals(rb->region) ? TRUE : FALSE;
}

// The program's clip region of a DC: SelectClipRgn, ExtSelectClipRgn, IntersectClipRect,
// ExcludeClipRect, and the queries GetClipBox, GetClipRgn, PtVisible, RectVisible.
//
// As in Windows, regions handed to SelectClipRgn are in device coordinates and rectangles
// handed to IntersectClipRect and ExcludeClipRect are logical. The answers report the
// effective clip, which also holds USER's visible region.
#include <algorithm>

#include "gdi/dc.h"
#include "gdi/objects.h"

namespace {

// Device coordinates, not surface ones: only the viewport and window origins count here, and
// Dc::Clip adds the surface origin later. Swapped corners are put in order: with viewport origin
// 10 and window origin 4, left 20 and right 5 become 11 to 26.
gdi::Region32 LogicalRectToDevice(const gdi::Dc& dc, int left, int top, int right, int bottom) {
  int dx = dc.state.viewport_org.x - dc.state.window_org.x;
  int dy = dc.state.viewport_org.y - dc.state.window_org.y;
  return gdi::Region32(std::min(left, right) + dx, std::min(top, bottom) + dy,
                       std::max(left, right) + dx, std::max(top, bottom) + dy);
}

// The program's clip, or the whole device when it has set none.
gdi::Region32 CurrentProgramClip(const gdi::Dc& dc) {
  // Returned by value, so Combine can change the result without touching the region stored in the
  // DC.
  return dc.state.clip ? *dc.state.clip : dc.DeviceBounds();
}

// Applies one RGN_ mode to the program's clip in device coordinates. The result reports the
// effective clip, so it can be NULLREGION although the program's own region is not empty.
int Combine(gdi::Dc& dc, const gdi::Region32* region, int mode) {
  if (mode == RGN_COPY) {
    // A null region with RGN_COPY removes the program's clip; the other modes need a region and
    // fail without one.
    dc.SetProgramClip(region ? std::make_shared<gdi::Region32>(*region) : nullptr);
    return dc.Clip().Complexity();
  }
  if (region == nullptr) {
    return ERROR;
  }
  gdi::Region32 result = CurrentProgramClip(dc);
  switch (mode) {
    case RGN_AND:
      result.Intersect(*region);
      break;
    case RGN_OR:
      result.Union(*region);
      break;
    case RGN_DIFF:
      result.Subtract(*region);
      break;
    case RGN_XOR: {
      // The overlap must be taken before the union changes the result; the union minus the overlap
      // is the XOR.
      gdi::Region32 both = result;
      both.Intersect(*region);
      result.Union(*region);
      result.Subtract(both);
      break;
    }
    default:
      return ERROR;
  }
  // Stored as a new region because states pushed by SaveDC may still share the old one, and they
  // must keep it for RestoreDC.
  dc.SetProgramClip(std::make_shared<gdi::Region32>(result));
  return dc.Clip().Complexity();
}

}  // namespace

int SelectClipRgn(HDC dc, HRGN region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr) {
    return ERROR;
  }
  const gdi::Region* r = gdi::Find<gdi::Region>(region);
  // A null handle is a valid request for no region; a handle that is given but not found is an
  // error.
  if (region != nullptr && r == nullptr) {
    return ERROR;
  }
  return Combine(*d, r ? &r->region : nullptr, mode);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr) {
    return ERROR;
  }
  gdi::Region32 rect = LogicalRectToDevice(*d, left, top, right, bottom);
  return Combine(*d, &rect, RGN_AND);
}

// With no program clip set, the rectangle is cut out of the whole device area.
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr) {
    return ERROR;
  }
  gdi::Region32 rect = LogicalRectToDevice(*d, left, top, right, bottom);
  return Combine(*d, &rect, RGN_DIFF);
}

int GetClipBox(HDC dc, LPRECT rect) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr || rect == nullptr) {
    return ERROR;
  }
  const gdi::Region32& clip = d->Clip();
  if (clip.empty()) {
    *rect = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  pixman_box32_t box = clip.extents();
  *rect = RECT{box.x1 - d->OffsetX(), box.y1 - d->OffsetY(), box.x2 - d->OffsetX(),
               box.y2 - d->OffsetY()};
  return clip.Complexity();
}

// Copies only the program's own clip, in device coordinates and without the system clip. When none
// is set it returns 0 and leaves the region as it was.
int GetClipRgn(HDC dc, HRGN region) {
  gdi::Dc* d = gdi::FindDc(dc);
  gdi::Region* r = gdi::Find<gdi::Region>(region);
  if (d == nullptr || r == nullptr) {
    return -1;
  }
  if (!d->state.clip) {
    return 0;
  }
  r->region = *d->state.clip;
  return 1;
}

BOOL PtVisible(HDC dc, int x, int y) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr) {
    // Differs from FALSE, but is nonzero, so a plain truth test also accepts an invalid DC.
    return -1;
  }
  return d->Clip().Contains(x + d->OffsetX(), y + d->OffsetY()) ? TRUE : FALSE;
}

BOOL RectVisible(HDC dc, LPCRECT rect) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr || rect == nullptr) {
    return FALSE;
  }
  // The corners are put in order first, so a rectangle given backwards is tested as the same area.
  gdi::Region32 area(std::min(rect->left, rect->right) + d->OffsetX(),
                     std::min(rect->top, rect->bottom) + d->OffsetY(),
                     std::max(rect->left, rect->right) + d->OffsetX(),
                     std::max(rect->top, rect->bottom) + d->OffsetY());
  area.Intersect(d->Clip());
  return area.empty() ? FALSE : TRUE;
}

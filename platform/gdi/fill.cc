// Area fills: FillRect, FrameRect, InvertRect, FillRgn, PaintRgn and PatBlt.
#include "gdi/dc.h"
#include "gdi/objects.h"
#include "gdi/raster.h"
#include "gdi/sys_colors.h"

namespace {

using gdi::raster::SurfaceRect;

// A region object's area (logical coordinates) in the DC's surface coordinates.
gdi::Region32 SurfaceRegion(const gdi::Dc& dc, const gdi::Region& region) {
  gdi::Region32 area = region.region;
  area.Translate(dc.OffsetX(), dc.OffsetY());
  return area;
}

// Does the ROP3 code read the source? (it does when flipping the S bit changes the result)
bool UsesSource(std::uint8_t code) { return (((code >> 2) ^ code) & 0x33) != 0; }

}  // namespace

int FillRect(HDC dc, LPCRECT rect, HBRUSH brush) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr || rect == nullptr) {
    return FALSE;
  }
  bool valid = false;
  std::optional<COLORREF> color =
      gdi::BrushColor(dc, brush, gdi::SysColorBrushes::kAccepted, &valid);
  if (!valid) {
    return FALSE;
  }
  if (color) {
    gdi::raster::Fill(*d, SurfaceRect(*d, rect->left, rect->top, rect->right, rect->bottom),
                      *color);
  }
  return TRUE;
}

int FrameRect(HDC dc, LPCRECT rect, HBRUSH brush) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr || rect == nullptr) {
    return FALSE;
  }
  bool valid = false;
  std::optional<COLORREF> color =
      gdi::BrushColor(dc, brush, gdi::SysColorBrushes::kRejected, &valid);
  if (!valid) {
    return FALSE;
  }
  if (rect->right <= rect->left || rect->bottom <= rect->top) {
    return TRUE;
  }
  if (color) {
    const RECT& r = *rect;
    gdi::Region32 frame = SurfaceRect(*d, r.left, r.top, r.right, r.bottom);
    frame.Subtract(SurfaceRect(*d, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1));
    gdi::raster::Fill(*d, frame, *color);
  }
  return TRUE;
}

BOOL InvertRect(HDC dc, LPCRECT rect) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr || rect == nullptr) {
    return FALSE;
  }
  gdi::raster::PatternRop(*d, SurfaceRect(*d, rect->left, rect->top, rect->right, rect->bottom),
                          gdi::raster::RopCode(DSTINVERT), 0);
  return TRUE;
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  gdi::Dc* d = gdi::FindDc(dc);
  gdi::Region* r = gdi::Find<gdi::Region>(region);
  if (d == nullptr || r == nullptr) {
    return FALSE;
  }
  bool valid = false;
  std::optional<COLORREF> color =
      gdi::BrushColor(dc, brush, gdi::SysColorBrushes::kRejected, &valid);
  if (!valid) {
    return FALSE;
  }
  if (color) {
    gdi::raster::Fill(*d, SurfaceRegion(*d, *r), *color);
  }
  return TRUE;
}

BOOL PaintRgn(HDC dc, HRGN region) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr) {
    return FALSE;
  }
  return FillRgn(dc, region, d->state.brush);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  gdi::Dc* d = gdi::FindDc(dc);
  std::uint8_t code = gdi::raster::RopCode(rop);
  if (d == nullptr || UsesSource(code)) {
    return FALSE;
  }
  // Negative extents run left or up from (x, y).
  int left = width < 0 ? x + width : x;
  int top = height < 0 ? y + height : y;
  int right = width < 0 ? x : x + width;
  int bottom = height < 0 ? y : y + height;
  gdi::Region32 area = SurfaceRect(*d, left, top, right, bottom);
  std::optional<COLORREF> pattern =
      gdi::BrushColor(dc, d->state.brush, gdi::SysColorBrushes::kRejected, nullptr);
  // A null brush leaves the pattern-dependent operations with nothing to draw.
  bool uses_pattern = (((code >> 4) ^ code) & 0x0F) != 0;
  if (uses_pattern && !pattern) {
    return TRUE;
  }
  gdi::raster::PatternRop(*d, area, code, pattern.value_or(0));
  return TRUE;
}

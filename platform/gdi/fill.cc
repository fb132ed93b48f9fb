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

// Fills a surface area with a brush's colour. FALSE for a brush that is not one (system
// colour brushes count only where `sys_colors` accepts them); a NULL_BRUSH fills nothing.
BOOL FillWithBrush(gdi::Dc& d, HDC dc, HBRUSH brush, gdi::SysColorBrushes sys_colors,
                   const gdi::Region32& area) {
  bool valid = false;
  std::optional<COLORREF> color = gdi::BrushColor(dc, brush, sys_colors, &valid);
  if (!valid) {
    return FALSE;
  }
  if (color) {
    gdi::raster::Fill(d, area, *color);
  }
  return TRUE;
}

// Does the ROP3 code read the source? (it does when flipping the S bit changes the result)
bool UsesSource(std::uint8_t code) { return (((code >> 2) ^ code) & 0x33) != 0; }

}  // namespace

int FillRect(HDC dc, LPCRECT rect, HBRUSH brush) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr || rect == nullptr) {
    return FALSE;
  }
  return FillWithBrush(*d, dc, brush, gdi::SysColorBrushes::kAccepted,
                       SurfaceRect(*d, rect->left, rect->top, rect->right, rect->bottom));
}

int FrameRect(HDC dc, LPCRECT rect, HBRUSH brush) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr || rect == nullptr) {
    return FALSE;
  }
  // An empty rectangle frames nothing, but the brush is still checked.
  const RECT& r = *rect;
  gdi::Region32 frame;
  if (r.right > r.left && r.bottom > r.top) {
    frame = SurfaceRect(*d, r.left, r.top, r.right, r.bottom);
    frame.Subtract(SurfaceRect(*d, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1));
  }
  return FillWithBrush(*d, dc, brush, gdi::SysColorBrushes::kRejected, frame);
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
  return FillWithBrush(*d, dc, brush, gdi::SysColorBrushes::kRejected, SurfaceRegion(*d, *r));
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

// Lines and rectangles with the DC's pen: MoveToEx, LineTo, Polyline and Rectangle.
//
// Lines are drawn pixel by pixel from the start point, the end point left out (so joined
// segments touch once). A wide solid pen puts a square of its width on every point; dotted
// and dashed pens are one pixel wide, their gaps filled with the background colour in OPAQUE
// mode. Every pixel of one call is written once, so R2_XORPEN outlines come out whole.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "gdi/dc.h"
#include "gdi/objects.h"
#include "gdi/raster.h"
#include "gdi/sys_colors.h"

namespace {

struct PenPaint {
  COLORREF color;
  int style;
  int width;
};

std::optional<PenPaint> PenOf(gdi::Dc& dc) {
  gdi::Pen* pen = gdi::Find<gdi::Pen>(dc.state.pen);
  if (pen == nullptr || pen->paint == gdi::Paint::kNull) {
    return std::nullopt;
  }
  COLORREF color = pen->paint == gdi::Paint::kDcColor ? dc.state.dc_pen_color : pen->color;
  return PenPaint{color, pen->style, pen->width};
}

// The on/off lengths of the styled pens, in pixels.
bool StyleOn(int style, int step) {
  switch (style) {
    case PS_DASH:
      return step % 24 < 18;
    case PS_DOT:
      return step % 6 < 3;
    default:
      return true;
  }
}

// The pixels of one line (surface coordinates), split into those the pen draws and the gaps
// of a styled pen.
struct Stroke {
  gdi::Region32 ink;
  gdi::Region32 gaps;
};

void AddLine(Stroke& stroke, const PenPaint& pen, int x0, int y0, int x1, int y1, bool last_point) {
  int dx = std::abs(x1 - x0);
  int dy = -std::abs(y1 - y0);
  int step_x = x0 < x1 ? 1 : -1;
  int step_y = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  int half = (pen.width - 1) / 2;
  for (int step = 0;; ++step) {
    bool at_end = x0 == x1 && y0 == y1;
    if (at_end && !last_point) {
      break;
    }
    if (StyleOn(pen.style, step)) {
      stroke.ink.UnionRect(x0 - half, y0 - half, x0 - half + pen.width, y0 - half + pen.width);
    } else {
      stroke.gaps.UnionRect(x0, y0, x0 + 1, y0 + 1);
    }
    if (at_end) {
      break;
    }
    int e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x0 += step_x;
    }
    if (e2 <= dx) {
      error += dx;
      y0 += step_y;
    }
  }
}

void Paint(gdi::Dc& dc, const PenPaint& pen, Stroke& stroke) {
  auto draw = [&](const gdi::Region32& area, COLORREF color) {
    if (area.empty()) {
      return;
    }
    if (dc.state.rop2 == R2_COPYPEN) {
      gdi::raster::Fill(dc, area, color);
      return;
    }
    std::uint32_t p = gdi::raster::PixelOf(color);
    int mode = dc.state.rop2;
    gdi::raster::ForEachPixel(
        dc, area, [&](int, int, std::uint32_t d) { return gdi::raster::Rop2(mode, p, d); });
  };
  draw(stroke.ink, pen.color);
  if (dc.state.bk_mode == OPAQUE) {
    stroke.gaps.Subtract(stroke.ink);
    draw(stroke.gaps, dc.state.bk_color);
  }
}

}  // namespace

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr) {
    return FALSE;
  }
  if (old) {
    *old = d->state.position;
  }
  d->state.position = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr) {
    return FALSE;
  }
  POINT from = d->state.position;
  d->state.position = POINT{x, y};
  std::optional<PenPaint> pen = PenOf(*d);
  if (!pen) {
    return TRUE;
  }
  Stroke stroke;
  AddLine(stroke, *pen, from.x + d->OffsetX(), from.y + d->OffsetY(), x + d->OffsetX(),
          y + d->OffsetY(), false);
  Paint(*d, *pen, stroke);
  return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr || points == nullptr || count < 2) {
    return FALSE;
  }
  std::optional<PenPaint> pen = PenOf(*d);
  if (!pen) {
    return TRUE;
  }
  Stroke stroke;
  for (int i = 0; i + 1 < count; ++i) {
    AddLine(stroke, *pen, points[i].x + d->OffsetX(), points[i].y + d->OffsetY(),
            points[i + 1].x + d->OffsetX(), points[i + 1].y + d->OffsetY(), false);
  }
  Paint(*d, *pen, stroke);
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr) {
    return FALSE;
  }
  int l = std::min(left, right) + d->OffsetX();
  int r = std::max(left, right) + d->OffsetX();
  int t = std::min(top, bottom) + d->OffsetY();
  int b = std::max(top, bottom) + d->OffsetY();
  if (r - l < 1 || b - t < 1) {
    return TRUE;
  }
  std::optional<PenPaint> pen = PenOf(*d);
  std::optional<COLORREF> brush =
      gdi::BrushColor(dc, d->state.brush, gdi::SysColorBrushes::kRejected, nullptr);
  if (!pen) {
    // Without a pen the filled area is one pixel smaller to the right and below.
    if (brush) {
      gdi::raster::Fill(*d, gdi::Region32(l, t, r - 1, b - 1), *brush);
    }
    return TRUE;
  }
  if (brush) {
    gdi::raster::Fill(*d, gdi::Region32(l + 1, t + 1, r - 1, b - 1), *brush);
  }
  Stroke stroke;
  AddLine(stroke, *pen, l, t, r - 1, t, false);
  AddLine(stroke, *pen, r - 1, t, r - 1, b - 1, false);
  AddLine(stroke, *pen, r - 1, b - 1, l, b - 1, false);
  AddLine(stroke, *pen, l, b - 1, l, t, false);
  if (r - l == 1 || b - t == 1) {
    AddLine(stroke, *pen, l, t, r - 1, b - 1, true);
  }
  Paint(*d, *pen, stroke);
  return TRUE;
}

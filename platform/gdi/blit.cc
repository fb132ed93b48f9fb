// BitBlt, StretchBlt, SetPixel/GetPixel and DrawPremultipliedArgb, over one stretching
// copy (see blit.h). Scaling keeps whole pixels for blits, as StretchBlt's default stretch
// mode draws, filters them in HALFTONE mode, and is filtered for icons.
#include "gdi/blit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gdi/raster.h"
#include "gdi/surface_dc.h"
#include "gdi/sys_colors.h"

namespace gdi::blit {
namespace {

// The code is a truth table indexed by pattern, source and destination bits, with the source worth
// 2. Shifting by two therefore compares entries that differ only in the source, and 0x33 keeps one
// of each pair. SRCCOPY (0xCC) gives 0x33, so the source matters; PATCOPY (0xF0) gives 0.
bool UsesSource(std::uint8_t code) { return (((code >> 2) ^ code) & 0x33) != 0; }

// A separable convolution per axis (scale: destination pixels per source pixel). Going down,
// the given kernels over the source pixels one destination pixel covers; going up, the given
// reconstruction kernel, sampled at the destination pixel's centre when point is true.
bool SetConvolution(pixman_image_t* image, double scale_x, double scale_y, pixman_kernel_t enlarge,
                    bool point) {
  const auto reconstruct = [&](double scale) { return scale < 1.0 ? PIXMAN_KERNEL_BOX : enlarge; };
  const auto sample = [&](double scale) {
    return scale >= 1.0 && point ? PIXMAN_KERNEL_IMPULSE : PIXMAN_KERNEL_BOX;
  };
  int n = 0;
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &n, pixman_double_to_fixed(1.0 / std::min(scale_x, 1.0)),
      pixman_double_to_fixed(1.0 / std::min(scale_y, 1.0)), reconstruct(scale_x),
      reconstruct(scale_y), sample(scale_x), sample(scale_y), 4, 4);
  if (params == nullptr) return false;
  pixman_image_set_filter(image, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
  free(params);
  return true;
}

void SetFilter(pixman_image_t* image, Filter filter, double scale_x, double scale_y) {
  switch (filter) {
    case Filter::kNearest:
      pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
      return;
    case Filter::kSmooth:
      // Shrinking: a box filter over the source pixels each destination pixel covers.
      if ((scale_x >= 1.0 && scale_y >= 1.0) ||
          !SetConvolution(image, scale_x, scale_y, PIXMAN_KERNEL_BOX, false)) {
        pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
      }
      return;
    case Filter::kHalftone:
      // Going up, bilinear interpolation: the linear kernel sampled at each pixel's centre,
      // which pixman's bilinear filter computes with SIMD. Its cubic through the separable
      // convolution is sharper by a little but costs 40 times as much (27 ms for the sample
      // picture at 2x against 0.7 ms), more than the whole first frame at 1x.
      if ((scale_x >= 1.0 && scale_y >= 1.0) ||
          !SetConvolution(image, scale_x, scale_y, PIXMAN_KERNEL_LINEAR, true)) {
        pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
      }
      return;
  }
}

}  // namespace

Filter FilterOf(const Dc& dc) {
  return dc.state.stretch_mode == HALFTONE ? Filter::kHalftone : Filter::kNearest;
}

void Stretch(Dc& dc, pixman_image_t* source, Rect from, Rect to, Blend blend, DWORD rop,
             Filter filter) {
  if (source == nullptr || dc.surface() == nullptr) {
    return;
  }
  if (from.width == 0 || from.height == 0 || to.width == 0 || to.height == 0) {
    return;
  }
  bool flip_x = (from.width < 0) != (to.width < 0);
  bool flip_y = (from.height < 0) != (to.height < 0);
  auto normalise = [](Rect& r) {
    if (r.width < 0) {
      r.x += r.width;
      r.width = -r.width;
    }
    if (r.height < 0) {
      r.y += r.height;
      r.height = -r.height;
    }
  };
  normalise(from);
  normalise(to);
  double scale_x = static_cast<double>(to.width) / from.width;
  double scale_y = static_cast<double>(to.height) / from.height;
  bool unscaled = !flip_x && !flip_y && to.width == from.width && to.height == from.height;

  // Keep to the destination pixels whose source lies inside the image: beyond it there is
  // nothing to draw.
  int src_w = pixman_image_get_width(source);
  int src_h = pixman_image_get_height(source);
  auto to_dest_x = [&](double sx) {
    double t = (sx - from.x) * scale_x;
    return flip_x ? to.x + to.width - t : to.x + t;
  };
  auto to_dest_y = [&](double sy) {
    double t = (sy - from.y) * scale_y;
    return flip_y ? to.y + to.height - t : to.y + t;
  };
  double ax = to_dest_x(std::max(0, from.x));
  double bx = to_dest_x(std::min(src_w, from.x + from.width));
  double ay = to_dest_y(std::max(0, from.y));
  double by = to_dest_y(std::min(src_h, from.y + from.height));
  Region32 area(static_cast<int>(std::lround(std::min(ax, bx))),
                static_cast<int>(std::lround(std::min(ay, by))),
                static_cast<int>(std::lround(std::max(ax, bx))),
                static_cast<int>(std::lround(std::max(ay, by))));
  area.IntersectRect(to.x, to.y, to.x + to.width, to.y + to.height);
  area.Intersect(dc.Clip());
  if (area.empty()) {
    return;
  }
  pixman_box32_t box = area.extents();

  pixman_transform_t transform;
  if (!unscaled) {
    pixman_f_transform_t f;
    pixman_f_transform_init_identity(&f);
    // Destination pixel (to.x + i) samples source x from.x + (i + 0.5) / scale_x, mirrored
    // when asked. The transform knows i only, not where the destination lies, so a stretch
    // gives the same pixels wherever it is drawn and wherever a clip makes it start: its
    // fixed-point steps are the same from the rectangle's corner on.
    double sx = flip_x ? -1.0 / scale_x : 1.0 / scale_x;
    double sy = flip_y ? -1.0 / scale_y : 1.0 / scale_y;
    f.m[0][0] = sx;
    f.m[1][1] = sy;
    f.m[0][2] = flip_x ? from.x + from.width : from.x;
    f.m[1][2] = flip_y ? from.y + from.height : from.y;
    pixman_transform_from_pixman_f_transform(&transform, &f);
    pixman_image_set_transform(source, &transform);
    SetFilter(source, filter, scale_x, scale_y);
    // A filtered picture keeps its edge colours instead of fading into nothing beyond them.
    if (filter != Filter::kNearest) {
      pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
    }
  }
  // Source coordinates of the composite: unscaled, an offset; scaled, the place in the
  // destination rectangle run through the transform.
  int src_x = box.x1 - to.x + (unscaled ? from.x : 0);
  int src_y = box.y1 - to.y + (unscaled ? from.y : 0);
  int w = box.x2 - box.x1;
  int h = box.y2 - box.y1;

  std::uint8_t code = raster::RopCode(rop);
  if (blend == Blend::kOver || code == raster::RopCode(SRCCOPY)) {
    pixman_image_set_clip_region32(dc.surface(), area.mut());
    pixman_op_t op = blend == Blend::kOver ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
    pixman_image_composite32(op, source, nullptr, dc.surface(), src_x, src_y, 0, 0, box.x1, box.y1,
                             w, h);
    pixman_image_set_clip_region32(dc.surface(), nullptr);
    dc.AddDamage(area);
  } else {
    // Other raster operations: the (scaled) source first, then pixel by pixel.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    pixman_image_t* temp = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, pixels.data(), w * 4);
    if (temp) {
      pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, temp, src_x, src_y, 0, 0, 0, 0, w,
                               h);
      pixman_image_unref(temp);
      std::optional<COLORREF> brush =
          BrushColor(dc.hdc(), dc.state.brush, SysColorBrushes::kRejected, nullptr);
      std::uint32_t pattern = raster::PixelOf(brush.value_or(0));
      raster::ForEachPixel(dc, area, [&](int x, int y, std::uint32_t d) {
        std::uint32_t s = pixels[static_cast<std::size_t>(y - box.y1) * w + (x - box.x1)];
        return raster::Rop3(code, pattern, s, d);
      });
    }
  }
  if (!unscaled) {
    pixman_image_set_transform(source, nullptr);
    pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_repeat(source, PIXMAN_REPEAT_NONE);
  }
}

}  // namespace gdi::blit

namespace {

// Copies a DC's source rectangle when it shares the destination's surface, so an
// overlapping copy reads the pixels as they were before it began.
pixman_image_t* SnapshotIfShared(gdi::Dc& dst, gdi::Dc& src, gdi::blit::Rect* from) {
  // Distinct surfaces need no copy. Taking a reference lets the caller unref the result in both
  // cases.
  if (src.surface() != dst.surface()) {
    return pixman_image_ref(src.surface());
  }
  int sw = pixman_image_get_width(src.surface());
  int sh = pixman_image_get_height(src.surface());
  // Clamps the rectangle to the surface, with min and max because the extent may be negative: x =
  // 10, width = -4 gives 6..10. Subtracting x1 later turns x into 4, which with the same width
  // spans 0..4 of the copy.
  int x1 = std::max(0, std::min(from->x, from->x + from->width));
  int y1 = std::max(0, std::min(from->y, from->y + from->height));
  int x2 = std::min(sw, std::max(from->x, from->x + from->width));
  int y2 = std::min(sh, std::max(from->y, from->y + from->height));
  if (x2 <= x1 || y2 <= y1) {
    return nullptr;
  }
  pixman_image_t* copy = pixman_image_create_bits(PIXMAN_x8r8g8b8, x2 - x1, y2 - y1, nullptr, 0);
  if (copy == nullptr) {
    return nullptr;
  }
  pixman_image_composite32(PIXMAN_OP_SRC, src.surface(), nullptr, copy, x1, y1, 0, 0, 0, 0, x2 - x1,
                           y2 - y1);
  // The copy starts at (x1, y1) of the surface; keep the rectangle's place relative to it, so
  // parts outside the surface stay outside.
  from->x -= x1;
  from->y -= y1;
  return copy;
}

}  // namespace

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                int src_width, int src_height, DWORD rop) {
  gdi::Dc* d = gdi::FindDc(dst);
  if (d == nullptr) {
    return FALSE;
  }
  std::uint8_t code = gdi::raster::RopCode(rop);
  if (!gdi::blit::UsesSource(code)) {
    return PatBlt(dst, x, y, width, height, rop);
  }
  gdi::Dc* s = gdi::FindDc(src);
  if (s == nullptr || s->surface() == nullptr) {
    return FALSE;
  }
  gdi::blit::Rect from{src_x + s->OffsetX(), src_y + s->OffsetY(), src_width, src_height};
  gdi::blit::Rect to{x + d->OffsetX(), y + d->OffsetY(), width, height};
  pixman_image_t* source = SnapshotIfShared(*d, *s, &from);
  if (source == nullptr) {
    return TRUE;
  }
  gdi::blit::Stretch(*d, source, from, to, gdi::blit::Blend::kRop, rop, gdi::blit::FilterOf(*d));
  pixman_image_unref(source);
  return TRUE;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int src_x, int src_y,
            DWORD rop) {
  // Empty and negative sizes draw nothing but succeed on a valid DC. Passed on, negative sizes
  // would reach the mirroring logic of StretchBlt.
  if (width <= 0 || height <= 0) {
    return gdi::FindDc(dst) ? TRUE : FALSE;
  }
  return StretchBlt(dst, x, y, width, height, src, src_x, src_y, width, height, rop);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr) {
    return CLR_INVALID;
  }
  int sx = x + d->OffsetX();
  int sy = y + d->OffsetY();
  // The clip is in surface coordinates, so the offsets come first. A pixel outside it is left
  // alone and reported as CLR_INVALID.
  if (!d->Clip().Contains(sx, sy)) {
    return CLR_INVALID;
  }
  gdi::raster::WritePixel(d->surface(), sx, sy, gdi::raster::PixelOf(color));
  // Right and bottom are exclusive, so this region is exactly one pixel.
  d->AddDamage(gdi::Region32(sx, sy, sx + 1, sy + 1));
  return color & 0x00FFFFFF;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr) {
    return CLR_INVALID;
  }
  int sx = x + d->OffsetX();
  int sy = y + d->OffsetY();
  if (!d->Clip().Contains(sx, sy)) {
    return CLR_INVALID;
  }
  return gdi::raster::ColorOf(gdi::raster::ReadPixel(d->surface(), sx, sy));
}

namespace gdi {

// Blends the pixels over the DC, smoothly scaled to width x height. They are wrapped rather than
// copied, so the buffer has to stay valid only until the return. TRUE does not mean that something
// was drawn: a fully clipped picture succeeds too.
BOOL DrawPremultipliedArgb(HDC dc, int x, int y, int width, int height, const std::uint32_t* pixels,
                           int src_width, int src_height, int src_stride_bytes) {
  Dc* d = FindDc(dc);
  // The stride must hold a whole row of 4-byte pixels and be a multiple of 4, as pixman counts
  // rows in 32-bit words: a 16-pixel row needs at least 64 bytes.
  if (d == nullptr || pixels == nullptr || src_width <= 0 || src_height <= 0 ||
      src_stride_bytes < src_width * 4 || src_stride_bytes % 4 != 0 || width <= 0 || height <= 0) {
    return FALSE;
  }
  pixman_image_t* source = pixman_image_create_bits(
      PIXMAN_a8r8g8b8, src_width, src_height, const_cast<std::uint32_t*>(pixels), src_stride_bytes);
  if (source == nullptr) {
    return FALSE;
  }
  blit::Stretch(*d, source, blit::Rect{0, 0, src_width, src_height},
                blit::Rect{x + d->OffsetX(), y + d->OffsetY(), width, height}, blit::Blend::kOver,
                SRCCOPY, blit::Filter::kSmooth);
  pixman_image_unref(source);
  return TRUE;
}

}  // namespace gdi

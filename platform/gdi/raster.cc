// Fills, raster operations and clipped compositing (see raster.h).
#include "gdi/raster.h"

#include <cstring>

namespace gdi::raster {

// Turns colours and raster codes into pixels on a DC's surface. Fill and PatternRop both limit the
// area to the DC's clip, write, and then record the clipped region as damage; PatternRop takes the
// fast route through Fill when the code amounts to a solid colour and otherwise runs Rop3 on each
// pixel. ClippedTarget serves pixman compositing instead, by putting the clip on the surface for
// the length of a scope. Colour channels are widened by 257 so that 255 becomes 65535, the full
// 16-bit range.
pixman_color_t PixmanColor(COLORREF c) {
  return pixman_color_t{static_cast<std::uint16_t>(GetRValue(c) * 257),
                        static_cast<std::uint16_t>(GetGValue(c) * 257),
                        static_cast<std::uint16_t>(GetBValue(c) * 257), 0xFFFF};
}

std::uint32_t Rop3(std::uint8_t code, std::uint32_t pattern, std::uint32_t source,
                   std::uint32_t dest) {
  // Bit (P << 2 | S << 1 | D) of the code is the result for that combination of input bits;
  // the same rule holds for every bit of the pixel at once.
  std::uint32_t result = 0;
  // Each set bit adds one combination of inputs. Code 0x5A has bits 1, 3, 4 and 6 set, which
  // together select the places where pattern and destination differ, whatever the source: pattern
  // XOR destination.
  for (int i = 0; i < 8; ++i) {
    if (!(code & (1u << i))) {
      continue;
    }
    result |=
        ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) & ((i & 1) ? dest : ~dest);
  }
  // The inverted terms also disturb the unused top byte, so it is forced back to 0xFF.
  return 0xFF000000u | (result & 0x00FFFFFFu);
}

std::uint32_t Rop2(int mode, std::uint32_t pen, std::uint32_t dest) {
  // R2_xxx - 1 is a truth table on (P << 1 | D).
  unsigned table = static_cast<unsigned>(mode - 1) & 0xF;
  std::uint32_t result = 0;
  // R2_XORPEN is 7, giving table 0110: entry 1 adds ~pen & dest and entry 2 adds pen & ~dest,
  // which is XOR.
  for (int i = 0; i < 4; ++i) {
    if (!(table & (1u << i))) {
      continue;
    }
    result |= ((i & 2) ? pen : ~pen) & ((i & 1) ? dest : ~dest);
  }
  return 0xFF000000u | (result & 0x00FFFFFFu);
}

std::uint32_t ReadPixel(pixman_image_t* image, int x, int y) {
  // The stride is in bytes and is negative for a bottom-up bitmap, so the row offset is computed
  // in a signed type.
  auto* row = reinterpret_cast<std::uint8_t*>(pixman_image_get_data(image)) +
              static_cast<std::ptrdiff_t>(y) * pixman_image_get_stride(image);
  if (PIXMAN_FORMAT_BPP(pixman_image_get_format(image)) == 24) {
    const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 3;
    return 0xFF000000u | (static_cast<std::uint32_t>(p[2]) << 16) |
           (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
  }
  std::uint32_t v;
  std::memcpy(&v, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
  return 0xFF000000u | v;
}

void WritePixel(pixman_image_t* image, int x, int y, std::uint32_t pixel) {
  auto* row = reinterpret_cast<std::uint8_t*>(pixman_image_get_data(image)) +
              static_cast<std::ptrdiff_t>(y) * pixman_image_get_stride(image);
  if (PIXMAN_FORMAT_BPP(pixman_image_get_format(image)) == 24) {
    std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 3;
    // Blue is stored first: 0xFF112233 becomes the bytes 33 22 11. Writing three single bytes
    // leaves the next pixel alone.
    p[0] = static_cast<std::uint8_t>(pixel);
    p[1] = static_cast<std::uint8_t>(pixel >> 8);
    p[2] = static_cast<std::uint8_t>(pixel >> 16);
    return;
  }
  std::uint32_t v = 0xFF000000u | pixel;
  std::memcpy(row + static_cast<std::ptrdiff_t>(x) * 4, &v, 4);
}

// The area is taken by value, so the caller's region is not changed.
Region32 Clipped(Dc& dc, Region32 area) {
  area.Intersect(dc.Clip());
  return area;
}

Region32 SurfaceRect(const Dc& dc, int left, int top, int right, int bottom) {
  return Region32(left + dc.OffsetX(), top + dc.OffsetY(), right + dc.OffsetX(),
                  bottom + dc.OffsetY());
}

void Fill(Dc& dc, const Region32& area, COLORREF color) {
  Region32 clipped = Clipped(dc, area);
  int n = 0;
  const pixman_box32_t* boxes = clipped.boxes(&n);
  // Nothing visible means the surface is not touched and no damage is recorded.
  if (n == 0) {
    return;
  }
  pixman_color_t c = PixmanColor(color);
  pixman_image_fill_boxes(PIXMAN_OP_SRC, dc.surface(), &c, n, boxes);
  dc.AddDamage(clipped);
}

void PatternRop(Dc& dc, const Region32& area, std::uint8_t code, COLORREF pattern) {
  switch (code) {
    case RopCode(PATCOPY):
      Fill(dc, area, pattern);
      return;
    case RopCode(BLACKNESS):
      Fill(dc, area, RGB(0, 0, 0));
      return;
    case RopCode(WHITENESS):
      Fill(dc, area, RGB(255, 255, 255));
      return;
    case 0xAA:  // D: nothing changes
      return;
    default:
      break;
  }
  // The source is passed as 0, so a code that depends on it sees black.
  std::uint32_t p = PixelOf(pattern);
  ForEachPixel(dc, area, [&](int, int, std::uint32_t d) { return Rop3(code, p, 0, d); });
}

ClippedTarget::ClippedTarget(Dc& dc) : dc_(dc) {
  const Region32& clip = dc.Clip();
  // When this is false no clip has been set, so callers need to test visible() before compositing.
  visible_ = dc.surface() != nullptr && !clip.empty();
  if (visible_) {
    pixman_image_set_clip_region32(dc.surface(), clip.mut());
  }
}

ClippedTarget::~ClippedTarget() {
  if (visible_) {
    // The surface outlives this scope, and a clip left on it would limit later drawing. The DC
    // must keep the same surface until then, since it is looked up again here.
    pixman_image_set_clip_region32(dc_.surface(), nullptr);
  }
}

}  // namespace gdi::raster

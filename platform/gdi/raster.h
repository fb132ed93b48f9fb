// The drawing primitives every GDI call ends in: solid fills, raster operations pixel by
// pixel, and pixman compositing with the DC's clip, each recording what it wrote as damage.
//
// Pixels are 0x00RRGGBB values (the x8 byte is written as 0xFF and ignored when read).
// Surfaces are PIXMAN_x8r8g8b8; 24-bit DIB sections are PIXMAN_r8g8b8.
#pragma once

#include <cstdint>

#include <pixman.h>

#include "gdi/dc.h"
#include "gdi/region32.h"

namespace gdi::raster {

constexpr std::uint32_t PixelOf(COLORREF c) {
  return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}
constexpr COLORREF ColorOf(std::uint32_t p) {
  return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}
pixman_color_t PixmanColor(COLORREF c);

// The ternary raster operation `code` (the ROP3 index, bits 16..23 of a DWORD rop) on
// pattern, source and destination pixels.
std::uint32_t Rop3(std::uint8_t code, std::uint32_t pattern, std::uint32_t source,
                   std::uint32_t dest);
// The binary raster operation R2_xxx on pen and destination pixels.
std::uint32_t Rop2(int mode, std::uint32_t pen, std::uint32_t dest);
constexpr std::uint8_t RopCode(DWORD rop) { return static_cast<std::uint8_t>(rop >> 16); }

// One pixel of a 32- or 24-bit image (no clip, no bounds check: callers check).
std::uint32_t ReadPixel(pixman_image_t* image, int x, int y);
void WritePixel(pixman_image_t* image, int x, int y, std::uint32_t pixel);

// area (surface coordinates) limited to the DC's clip.
Region32 Clipped(Dc& dc, Region32 area);
// A logical rectangle in surface coordinates.
Region32 SurfaceRect(const Dc& dc, int left, int top, int right, int bottom);

// Solid colour over area (surface coordinates), clipped, recorded.
void Fill(Dc& dc, const Region32& area, COLORREF color);
// A ROP3 with a solid pattern and no source (PatBlt's family) over area.
void PatternRop(Dc& dc, const Region32& area, std::uint8_t code, COLORREF pattern);
// Applies fn(x, y, dest_pixel) -> new pixel to every pixel of area within the clip.
template <typename Fn>
void ForEachPixel(Dc& dc, const Region32& area, Fn fn) {
  Region32 clipped = Clipped(dc, area);
  pixman_image_t* image = dc.surface();
  int n = 0;
  const pixman_box32_t* boxes = clipped.boxes(&n);
  for (int i = 0; i < n; ++i) {
    for (int y = boxes[i].y1; y < boxes[i].y2; ++y) {
      for (int x = boxes[i].x1; x < boxes[i].x2; ++x) {
        WritePixel(image, x, y, fn(x, y, ReadPixel(image, x, y)));
      }
    }
  }
  dc.AddDamage(clipped);
}

// Sets the DC's clip on its surface for pixman compositing, and takes it off again.
class ClippedTarget {
 public:
  explicit ClippedTarget(Dc& dc);
  ~ClippedTarget();
  ClippedTarget(const ClippedTarget&) = delete;
  ClippedTarget& operator=(const ClippedTarget&) = delete;
  pixman_image_t* image() const { return dc_.surface(); }
  bool visible() const { return visible_; }
  // Records the box (surface coordinates) as written, within the clip.
  void Damage(const pixman_box32_t& box) { dc_.AddDamageBox(box); }

 private:
  Dc& dc_;
  bool visible_;
};

}  // namespace gdi::raster

// A surface DC over a surface owned by the test, as USER makes them for windows, with helpers
// that read its pixels back.
#pragma once

#include <gtest/gtest.h>
#include <pixman.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ostream>

#include "gdi/surface_dc.h"
#include "win32/platform.h"
#include "win32/win32.h"

// RECT compares and prints in the global namespace, where lookup finds them for RECT.
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace gdi_test {

class Surface {
 public:
  Surface(int width, int height, COLORREF fill = RGB(255, 255, 255))
      : image_(pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, nullptr, 0)) {
    pixman_region32_t all;
    pixman_region32_init_rect(&all, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height));
    dc_ = gdi::CreateSurfaceDC(image_, POINT{0, 0}, &all);
    pixman_region32_fini(&all);
    Clear(fill);
  }
  ~Surface() {
    gdi::DeleteSurfaceDC(dc_);
    pixman_image_unref(image_);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  HDC dc() const { return dc_; }
  pixman_image_t* image() const { return image_; }
  int width() const { return pixman_image_get_width(image_); }
  int height() const { return pixman_image_get_height(image_); }

  // Fills the surface directly, leaving the DC's damage record alone.
  void Clear(COLORREF c) {
    for (int y = 0; y < height(); ++y) {
      for (int x = 0; x < width(); ++x) Row(y)[x] = 0xFF000000u | Pixel(c);
    }
  }
  COLORREF At(int x, int y) const {
    std::uint32_t p = Row(y)[x];
    return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
  }
  // The bounding box of pixels in `area` that are not `background`; empty if none.
  RECT Ink(COLORREF background, RECT area) const {
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = std::max(0, static_cast<int>(area.top));
         y < std::min(height(), static_cast<int>(area.bottom)); ++y) {
      for (int x = std::max(0, static_cast<int>(area.left));
           x < std::min(width(), static_cast<int>(area.right)); ++x) {
        if (At(x, y) == background) continue;
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
    }
    if (box.left == INT_MAX) return RECT{0, 0, 0, 0};
    return box;
  }
  RECT Ink(COLORREF background) const { return Ink(background, RECT{0, 0, width(), height()}); }
  int Count(COLORREF color, RECT area) const {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) n += At(x, y) == color;
    }
    return n;
  }
  // The damage recorded since the last call, as its bounding box (empty if none).
  RECT TakeDamage() {
    pixman_region32_t damage;
    pixman_region32_init(&damage);
    gdi::TakeSurfaceDCDamage(dc_, &damage);
    RECT r{0, 0, 0, 0};
    if (pixman_region32_not_empty(&damage)) {
      pixman_box32_t* b = pixman_region32_extents(&damage);
      r = RECT{b->x1, b->y1, b->x2, b->y2};
    }
    pixman_region32_fini(&damage);
    return r;
  }

 private:
  static std::uint32_t Pixel(COLORREF c) {
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
  }
  std::uint32_t* Row(int y) const {
    return reinterpret_cast<std::uint32_t*>(
        reinterpret_cast<std::uint8_t*>(pixman_image_get_data(image_)) +
        static_cast<std::ptrdiff_t>(y) * pixman_image_get_stride(image_));
  }

  pixman_image_t* image_;
  HDC dc_;
};

// Checks that a test gives back every object it made.
class LeakCheckedTest : public ::testing::Test {
 protected:
  void SetUp() override { live_at_start_ = GdiLiveObjectCount(); }
  void TearDown() override {
    EXPECT_EQ(GdiLiveObjectCount(), live_at_start_) << "GDI objects leaked";
  }

 private:
  std::size_t live_at_start_ = 0;
};

}  // namespace gdi_test

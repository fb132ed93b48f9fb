// A window-sized surface with a surface DC over it, as USER hands one to a window procedure.
#pragma once

#include <pixman.h>

#include "gdi/surface_dc.h"
#include "win32/win32.h"

namespace gdi_bench {

class Surface {
 public:
  Surface(int width, int height)
      : image_(pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, nullptr, 0)) {
    pixman_region32_t all;
    pixman_region32_init_rect(&all, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height));
    dc_ = gdi::CreateSurfaceDC(image_, POINT{0, 0}, &all);
    pixman_region32_fini(&all);
  }
  ~Surface() {
    gdi::DeleteSurfaceDC(dc_);
    pixman_image_unref(image_);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  HDC dc() const { return dc_; }
  // Hands the damage over, as USER does after each paint, so it does not pile up.
  void Present() {
    pixman_region32_t damage;
    pixman_region32_init(&damage);
    gdi::TakeSurfaceDCDamage(dc_, &damage);
    pixman_region32_fini(&damage);
  }

 private:
  pixman_image_t* image_;
  HDC dc_;
};

}  // namespace gdi_bench

// The halftone stretch as the tests expect it, computed straight with pixman: going down on
// an axis, a box over the source pixels one destination pixel covers (the area average);
// going up, linear interpolation between the pixel centres around the destination pixel's
// centre (bilinear where both axes go up); the picture's edge pixels repeated beyond its
// edges. Pixels are 0x00RRGGBB, top row first.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace test_support {

inline std::vector<std::uint32_t> HalftoneScaled(std::vector<std::uint32_t> source, int width,
                                                 int height, int to_width, int to_height) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(to_width) * to_height, 0);
  pixman_image_t* src =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, source.data(), width * 4);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, to_width, to_height, out.data(), to_width * 4);
  const double scale_x = static_cast<double>(to_width) / width;
  const double scale_y = static_cast<double>(to_height) / height;
  pixman_f_transform_t f;
  pixman_f_transform_init_scale(&f, 1.0 / scale_x, 1.0 / scale_y);
  pixman_transform_t transform;
  pixman_transform_from_pixman_f_transform(&transform, &f);
  pixman_image_set_transform(src, &transform);
  if (scale_x >= 1.0 && scale_y >= 1.0) {
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  } else {
    const auto reconstruct = [](double scale) {
      return scale < 1.0 ? PIXMAN_KERNEL_BOX : PIXMAN_KERNEL_LINEAR;
    };
    const auto sample = [](double scale) {
      return scale < 1.0 ? PIXMAN_KERNEL_BOX : PIXMAN_KERNEL_IMPULSE;
    };
    int n = 0;
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &n, pixman_double_to_fixed(scale_x < 1.0 ? 1.0 / scale_x : 1.0),
        pixman_double_to_fixed(scale_y < 1.0 ? 1.0 / scale_y : 1.0), reconstruct(scale_x),
        reconstruct(scale_y), sample(scale_x), sample(scale_y), 4, 4);
    pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    std::free(params);
  }
  pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, to_width, to_height);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  for (auto& p : out) p &= 0x00FFFFFF;
  return out;
}

}  // namespace test_support

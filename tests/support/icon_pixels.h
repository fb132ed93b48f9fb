// Whether a captured picture shows an icon's own pixels at a place: each pixel the icon's
// premultiplied colour over the background, to within the rounding of the composition.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "host/headless/headless_host.h"
#include "user/icon.h"
#include "win32/win32.h"

namespace testing_support {

// How many of the icon's pixels differ, drawn with its top left at (x, y) of image over
// background; the whole icon when it does not fit in the picture or is no icon.
inline int IconMismatches(const host::Image& image, int x, int y, HICON icon, COLORREF background) {
  const user::icon::IconPixels icon_pixels = user::icon::PixelsOf(icon);
  const int all = icon_pixels.width * icon_pixels.height;
  if (all == 0 || x < 0 || y < 0 || x + icon_pixels.width > image.width ||
      y + icon_pixels.height > image.height) {
    return all == 0 ? 1 : all;
  }
  int mismatches = 0;
  for (int row = 0; row < icon_pixels.height; ++row) {
    for (int column = 0; column < icon_pixels.width; ++column) {
      const std::uint32_t p =
          icon_pixels.pixels[static_cast<std::size_t>(row) * icon_pixels.width + column];
      const int keep = 255 - static_cast<int>(p >> 24);
      const COLORREF shown = image.ColorRefAt(x + column, y + row);
      const int expected[3] = {
          static_cast<int>((p >> 16) & 0xFF) + GetRValue(background) * keep / 255,
          static_cast<int>((p >> 8) & 0xFF) + GetGValue(background) * keep / 255,
          static_cast<int>(p & 0xFF) + GetBValue(background) * keep / 255};
      const int got[3] = {GetRValue(shown), GetGValue(shown), GetBValue(shown)};
      for (int c = 0; c < 3; ++c) {
        if (std::abs(expected[c] - got[c]) > 1) {
          ++mismatches;
          break;
        }
      }
    }
  }
  return mismatches;
}

}  // namespace testing_support

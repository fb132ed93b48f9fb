// Icon objects (HICON) inside the platform: their pixels, for the caption's small icon and
// for the host's window icons.
#pragma once

#include <cstdint>

#include "win32/win32.h"

namespace user::icon {

struct IconPixels {
  const std::uint32_t* pixels = nullptr;  // premultiplied 0xAARRGGBB, top-down
  int width = 0;
  int height = 0;
};

// The pixels of an icon, or an empty view for an invalid handle.
IconPixels PixelsOf(HICON icon);
bool IsIcon(HICON icon);

}  // namespace user::icon

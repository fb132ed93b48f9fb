// Copying pixels between images with scaling, mirroring and raster operations: what BitBlt,
// StretchBlt, the DIB calls and icon drawing share.
#pragma once

#include <pixman.h>

#include "gdi/dc.h"

namespace gdi::blit {

struct Rect {
  int x;
  int y;
  int width;   // negative: mirrored
  int height;  // negative: mirrored
};

enum class Blend {
  kRop,   // the DWORD raster operation decides (SRCCOPY, SRCINVERT, ...)
  kOver,  // premultiplied alpha over what is there (icons)
};
enum class Filter {
  kNearest,   // whole source pixels (StretchBlt's classic stretch modes)
  kSmooth,    // icons: a box filter going down, bilinear going up
  kHalftone,  // HALFTONE: a box filter going down, bilinear going up
};

// The filter a stretch into dc takes, from its stretch mode.
Filter FilterOf(const Dc& dc);

// Draws the source rectangle of `source` (its own pixel coordinates) into the destination
// rectangle (the DC's surface coordinates), within the DC's clip. Source pixels outside the
// source image draw nothing.
void Stretch(Dc& dc, pixman_image_t* source, Rect from, Rect to, Blend blend, DWORD rop,
             Filter filter);

}  // namespace gdi::blit

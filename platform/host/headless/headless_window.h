// The headless host's record of one top-level window, shared by the files that make up the
// host (windows and composition, events, capture).
#pragma once

#include <vector>

#include "host/headless/headless_host.h"

namespace host {

struct HeadlessHost::Window {
  WindowInfo info;
  int dpi = 96;  // the scale it is drawn at (SetDpi, SetWindowDpi)
  // The last presented surface, kept as the screen would show it; empty until the first
  // Present. Its size is the surface's, which lags the bounds until the platform presents
  // at the new size.
  Image pixels;
  std::vector<Rect> presented;  // rectangles of every Present since the last reset
  Image big_icon;
  Image small_icon;
  HitTestFn hit_test = nullptr;
  void* hit_test_context = nullptr;
};

// Copies a pixel view into an image (the view's own alpha kept).
Image CopyPixels(const PixelsView& view);

}  // namespace host

// What the hosts share about the pixels the platform hands them (host.h's Rect and
// PixelsView): clipping, the rows of a view, whether a view can be read, and the straight
// alpha displays want for icons, laid out as X window managers read them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/host.h"

namespace host {

inline Rect Intersect(const Rect& a, const Rect& b) {
  const int left = std::max(a.x, b.x);
  const int top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return Rect{};
  return Rect{left, top, right - left, bottom - top};
}

// Pixels to read, at least a row's worth of stride.
inline bool UsableView(const PixelsView& view) {
  return view.pixels != nullptr && view.width > 0 && view.height > 0 &&
         view.stride_bytes >= view.width * static_cast<int>(sizeof(std::uint32_t));
}

inline const std::uint32_t* RowOf(const PixelsView& view, int y) {
  return reinterpret_cast<const std::uint32_t*>(
      reinterpret_cast<const unsigned char*>(view.pixels) +
      static_cast<std::ptrdiff_t>(y) * view.stride_bytes);
}

// Straight alpha from the platform's premultiplied ARGB (icons for X).
inline std::uint32_t Unpremultiply(std::uint32_t p) {
  const std::uint32_t a = p >> 24;
  if (a == 0) return 0;
  if (a == 0xFF) return p;
  auto channel = [a](std::uint32_t c) {
    return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
  };
  return a << 24 | channel((p >> 16) & 0xFF) << 16 | channel((p >> 8) & 0xFF) << 8 |
         channel(p & 0xFF);
}

// Appends an icon as _NET_WM_ICON lays icons out: width, height, then the straight-alpha
// pixels row by row. Nothing for a view that cannot be read.
inline void AppendIcon(const PixelsView& view, std::vector<std::uint32_t>* out) {
  if (!UsableView(view)) return;
  out->push_back(static_cast<std::uint32_t>(view.width));
  out->push_back(static_cast<std::uint32_t>(view.height));
  for (int y = 0; y < view.height; ++y) {
    const std::uint32_t* row = RowOf(view, y);
    for (int x = 0; x < view.width; ++x) out->push_back(Unpremultiply(row[x]));
  }
}

}  // namespace host

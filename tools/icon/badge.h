// The program icon's artwork: a circular badge (a gold rim around a blue field
// with a white shield carrying a steering wheel), drawn with pixman at one size.
#ifndef VARNELO_TOOLS_ICON_BADGE_H_
#define VARNELO_TOOLS_ICON_BADGE_H_

#include <cstdint>
#include <vector>

namespace varnelo::tools {

// size x size pixels, premultiplied 0xAARRGGBB, top row first.
struct Argb32Image {
  int size = 0;
  std::vector<uint32_t> pixels;
};

enum class BadgeStyle {
  kShaded,  // gradients, gloss and shadow, anti-aliased: for 8- and 32-bit images
  kFlat,    // flat colours of the standard 16-colour palette, hard edges: for 4-bit images
};

// Draws the badge at its own resolution. Small sizes drop the fine detail
// (spokes, rim studs, gloss) that would only blur at a few pixels.
Argb32Image DrawBadge(int size, BadgeStyle style);

}  // namespace varnelo::tools

#endif  // VARNELO_TOOLS_ICON_BADGE_H_

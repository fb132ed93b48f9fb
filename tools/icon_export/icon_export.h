// Taking one square image of a given size out of an ICO file, for the desktop's icon theme
// (hicolor PNGs): the ICO's own image of that size where it holds one, else the largest
// image scaled to that size.
//
// The scaling filter is pixman's separable convolution with the Mitchell-Netravali cubic
// (pixman's CUBIC kernel, B = C = 1/3) as reconstruction and a box as sampling, applied to
// premultiplied pixels with the edges padded. That cubic rings far less than Lanczos around
// the badge's hard rim, and box sampling keeps a reduction from aliasing.
//
// Left out on purpose: non-square sizes and picking an image by colour depth beyond what
// LoadImageA's choice does (the deepest image of a size wins), since the icon theme asks for
// neither.
#ifndef VARNELO_TOOLS_ICON_EXPORT_ICON_EXPORT_H_
#define VARNELO_TOOLS_ICON_EXPORT_ICON_EXPORT_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace varnelo::tools {

struct ExportedIcon {
  int size = 0;
  std::vector<uint32_t> pixels;  // premultiplied 0xAARRGGBB, top row first
  int source_side = 0;           // the side of the ICO image it was made from
  std::string error;             // what went wrong; empty on success
  bool ok() const { return error.empty(); }
};

// The icon at size x size (1 to 1024 pixels) from the ICO file's bytes.
ExportedIcon IconAtSize(std::span<const uint8_t> ico, int size);

// Writes the pixels as an 8-bit RGBA PNG with straight alpha. Returns an error text, empty on
// success.
std::string WriteRgbaPng(const std::string& path, int size, const std::vector<uint32_t>& pixels);

}  // namespace varnelo::tools

#endif  // VARNELO_TOOLS_ICON_EXPORT_ICON_EXPORT_H_

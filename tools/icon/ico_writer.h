// Writes ICO files: DIB images at 4, 8 and 32 bits per pixel (each with its AND
// mask) and PNG-compressed 32-bit images.
#ifndef VARNELO_TOOLS_ICON_ICO_WRITER_H_
#define VARNELO_TOOLS_ICON_ICO_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "icon/badge.h"

namespace varnelo::tools {

enum class IcoStorage { kDib, kPng };

struct IcoImage {
  Argb32Image art;  // the drawing at this image's size
  int bit_count;    // 4, 8 or 32; PNG images are 32
  IcoStorage storage;
};

// Encodes the images, in the given order, as one ICO file.
std::vector<uint8_t> EncodeIco(const std::vector<IcoImage>& images);

// A PNG file of the drawing (RGBA, straight alpha).
std::vector<uint8_t> EncodePng(const Argb32Image& art);

}  // namespace varnelo::tools

#endif  // VARNELO_TOOLS_ICON_ICO_WRITER_H_

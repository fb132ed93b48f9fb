// Writes a baseline JPEG with libjpeg.
#ifndef VARNELO_TOOLS_PICTURE_JPEG_WRITER_H_
#define VARNELO_TOOLS_PICTURE_JPEG_WRITER_H_

#include <cstdint>
#include <vector>

#include "picture/scan_effects.h"

namespace varnelo::tools {

// Baseline (sequential) JPEG, three components, 4:4:4 chroma, 96 dots per inch.
std::vector<uint8_t> EncodeJpeg(const RgbImage& image, int quality);

}  // namespace varnelo::tools

#endif  // VARNELO_TOOLS_PICTURE_JPEG_WRITER_H_

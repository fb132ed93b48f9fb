// Picture decoding for the picture box: recognises a picture file by its first
// bytes and decodes JPEG, PNG and BMP data held in memory into the pixel layout
// that SetDIBitsToDevice takes for a top-down 24-bit DIB: B, G, R bytes per
// pixel, each row padded with zero bytes to a multiple of four.
//
// The library knows nothing of windows or of the runtime, so it can be tested
// and fuzzed on its own. It never ends the process and never prints: every
// failure comes back as a text saying what failed.
#ifndef VARNELO_RUNTIME_PICTURE_PICTURE_H_
#define VARNELO_RUNTIME_PICTURE_PICTURE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace varnelo::picture {

enum class Format { kUnknown, kJpeg, kPng, kBmp };

// Names a format for messages: "JPEG", "PNG", "BMP" or "unknown".
const char* FormatName(Format format);

// Recognises the format from the file signature alone.
Format DetectFormat(std::span<const uint8_t> bytes);

// Pictures larger than this are refused before any pixel memory is taken, so a
// damaged header cannot make the decoder reserve gigabytes.
struct Limits {
  int64_t max_side = 16384;
  int64_t max_pixels = int64_t{64} * 1024 * 1024;
};

// Bytes in one row of a 24-bit DIB of the given width.
constexpr size_t DibStride(int width) {
  return (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
}

struct Picture {
  int width = 0;
  int height = 0;
  size_t stride = 0;            // DibStride(width)
  std::vector<uint8_t> pixels;  // height rows of stride bytes, top row first
};

struct DecodeResult {
  Format format = Format::kUnknown;
  Picture picture;  // empty unless error is empty
  // Set when the picture could not be decoded; the picture is then empty.
  std::string error;
  // Problems the decoder worked around (for example data that ends early and
  // rows filled in by the decoder); the picture is still good to show.
  std::vector<std::string> warnings;

  bool ok() const { return error.empty(); }
};

// Decodes a complete picture file. The format comes from DetectFormat.
DecodeResult Decode(std::span<const uint8_t> bytes, const Limits& limits = {});

// Decoders by format, for callers that already know it.
DecodeResult DecodeJpeg(std::span<const uint8_t> bytes, const Limits& limits = {});
DecodeResult DecodePng(std::span<const uint8_t> bytes, const Limits& limits = {});
DecodeResult DecodeBmp(std::span<const uint8_t> bytes, const Limits& limits = {});

// Checks width and height against the limits; returns an error text or "".
std::string CheckDimensions(int64_t width, int64_t height, const Limits& limits);

}  // namespace varnelo::picture

#endif  // VARNELO_RUNTIME_PICTURE_PICTURE_H_

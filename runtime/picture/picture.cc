// Format recognition and dispatch to the decoder of each format.
#include "picture/picture.h"

#include <algorithm>
#include <array>

namespace varnelo::picture {
namespace {

constexpr std::array<uint8_t, 2> kJpegSignature = {0xFF, 0xD8};
constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::array<uint8_t, 2> kBmpSignature = {'B', 'M'};

// The size test comes first, so std::equal never reads past the end of a short or empty span.
template <size_t N>
bool StartsWith(std::span<const uint8_t> bytes, const std::array<uint8_t, N>& signature) {
  return bytes.size() >= N && std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace

const char* FormatName(Format format) {
  switch (format) {
    case Format::kJpeg:
      return "JPEG";
    case Format::kPng:
      return "PNG";
    case Format::kBmp:
      return "BMP";
    case Format::kUnknown:
      break;
  }
  return "unknown";
}

// The signatures differ in their first byte, so at most one can match and the order of the tests
// doesn't affect the result.
Format DetectFormat(std::span<const uint8_t> bytes) {
  if (StartsWith(bytes, kJpegSignature)) {
    return Format::kJpeg;
  }
  if (StartsWith(bytes, kPngSignature)) {
    return Format::kPng;
  }
  if (StartsWith(bytes, kBmpSignature)) {
    return Format::kBmp;
  }
  return Format::kUnknown;
}

// The 64-bit parameters hold any png_uint_32 that DecodePng passes without wrapping to a negative
// value.
std::string CheckDimensions(int64_t width, int64_t height, const Limits& limits) {
  if (width <= 0 || height <= 0) {
    return "the picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height) +
           ")";
  }
  // The sides are tested before the product, so max_side bounds the multiplication: by default it
  // can't exceed 16384 * 16384, far below overflow. Limits are inclusive: 16384 x 4096 is exactly
  // 67108864 pixels and passes, while 16384 x 4097 is refused for its area alone.
  if (width > limits.max_side || height > limits.max_side || width * height > limits.max_pixels) {
    return "the picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
           "; at most " + std::to_string(limits.max_side) + " on a side and " +
           std::to_string(limits.max_pixels) + " pixels are accepted)";
  }
  return {};
}

DecodeResult Decode(std::span<const uint8_t> bytes, const Limits& limits) {
  switch (DetectFormat(bytes)) {
    case Format::kJpeg:
      return DecodeJpeg(bytes, limits);
    case Format::kPng:
      return DecodePng(bytes, limits);
    case Format::kBmp:
      return DecodeBmp(bytes, limits);
    case Format::kUnknown:
      break;
  }
  // The format stays kUnknown and the picture empty; the error text alone makes ok() false.
  DecodeResult result;
  result.error =
      "the data is not a recognised picture: it starts with no JPEG, PNG or BMP signature";
  return result;
}

}  // namespace varnelo::picture

// Captured pictures: cropping, and PNG files through libpng's simplified interface (which
// keeps libpng's error handling inside the library: a damaged file is reported, never a
// longjmp through our frames).
//
// Pictures whose pixels are all opaque are written without an alpha channel, so a screenshot
// compares equal to one taken from an X screen by the usual tools.

#include <png.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

#include "host/headless/headless_host.h"

namespace host {
namespace {

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

bool AllOpaque(const Image& image) {
  return std::all_of(image.pixels.begin(), image.pixels.end(),
                     [](std::uint32_t p) { return (p >> 24) == 0xFF; });
}

}  // namespace

Image Image::Crop(const Rect& r) const {
  int left = std::max(r.x, 0);
  int top = std::max(r.y, 0);
  int right = std::min(r.x + std::max(r.width, 0), width);
  int bottom = std::min(r.y + std::max(r.height, 0), height);
  Image out;
  if (right <= left || bottom <= top) return out;
  out.width = right - left;
  out.height = bottom - top;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    const std::uint32_t* from = pixels.data() + static_cast<size_t>(top + y) * width + left;
    std::copy(from, from + out.width, out.pixels.begin() + static_cast<size_t>(y) * out.width);
  }
  return out;
}

bool Image::WritePng(const std::string& path, std::string* error) const {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) {
    SetError(error, "cannot write " + path + ": the picture is empty or its size is wrong");
    return false;
  }
  // libpng reports a file it cannot open only as a failure; find out why first.
  FILE* probe = std::fopen(path.c_str(), "wb");
  if (probe == nullptr) {
    SetError(error, "cannot write " + path + ": " + std::strerror(errno) +
                        "; check that the folder exists and is writable");
    return false;
  }
  std::fclose(probe);

  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  int ok = 0;
  if (AllOpaque(*this)) {
    png.format = PNG_FORMAT_BGR;
    std::vector<unsigned char> bgr(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
      bgr[i * 3 + 0] = static_cast<unsigned char>(pixels[i]);
      bgr[i * 3 + 1] = static_cast<unsigned char>(pixels[i] >> 8);
      bgr[i * 3 + 2] = static_cast<unsigned char>(pixels[i] >> 16);
    }
    ok = png_image_write_to_file(&png, path.c_str(), 0, bgr.data(), width * 3, nullptr);
  } else {
    // 0xAARRGGBB in a little-endian word is B, G, R, A in memory.
    static_assert(std::endian::native == std::endian::little);
    png.format = PNG_FORMAT_BGRA;
    ok = png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), width * 4, nullptr);
  }
  if (!ok) {
    SetError(error, "cannot write " + path + ": " + png.message);
    png_image_free(&png);
    return false;
  }
  return true;
}

bool Image::ReadPng(const std::string& path, Image* out, std::string* error) {
  if (out == nullptr) {
    SetError(error, "cannot read " + path + ": no picture to read into");
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    std::string why = png.message;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      std::fclose(f);
    } else {
      why = std::strerror(errno);
    }
    SetError(error, "cannot read " + path + ": " + why);
    png_image_free(&png);
    return false;
  }
  constexpr png_uint_32 kMaxSide = 1u << 15;
  if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
    SetError(error, "cannot read " + path + ": a " + std::to_string(png.width) + "x" +
                        std::to_string(png.height) + " picture is larger than this reader takes");
    png_image_free(&png);
    return false;
  }
  png.format = PNG_FORMAT_BGRA;
  Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), image.width * 4, nullptr)) {
    SetError(error, "cannot read " + path + ": " + png.message);
    png_image_free(&png);
    return false;
  }
  *out = std::move(image);
  return true;
}

}  // namespace host

// Small picture files made at test time: JPEG and PNG through their libraries,
// BMP byte by byte, and the helpers the decoder tests share.
#ifndef VARNELO_TESTS_PICTURE_FIXTURES_H_
#define VARNELO_TESTS_PICTURE_FIXTURES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "picture/picture.h"

namespace picture_test {

using Bytes = std::vector<uint8_t>;

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// A picture as rows of colours, top row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A width x height image with a different colour in every pixel.
Image Gradient(int width, int height);

// The decoded picture as colours; fails the test if a padding byte is not zero.
Image FromPicture(const varnelo::picture::Picture& picture);

enum class JpegMode { kBaseline, kProgressive };
// Encodes an RGB image (components 3) or its red channel as grey (components 1).
Bytes EncodeJpeg(const Image& image, int components, JpegMode mode, int quality = 90);

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);

// Runs a command through the shell; returns its exit status.
int RunCommand(const std::string& command);

// Reads a binary PPM (P6) or PGM (P5) file as colours; grey fills all three.
Image ReadPnm(const std::string& path);

}  // namespace picture_test

#endif  // VARNELO_TESTS_PICTURE_FIXTURES_H_

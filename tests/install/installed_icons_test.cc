// The icon theme's PNGs as installed: each has the size its folder names and shows the
// program icon's picture. Sizes the ICO holds must be its deepest image of that size, pixel
// for pixel (up to the rounding of straight alpha); a size it lacks, reduced again to the
// largest image's size by averaging, must come back to that image.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "user/icon_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Rgba {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;  // straight alpha, R G B A
  std::string error;
};

Rgba ReadPng(const std::string& path) {
  Rgba out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    out.error = "cannot read " + path + ": " + image.message;
    return out;
  }
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.bytes.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.bytes.data(), 0, nullptr)) {
    out.error = "cannot decode " + path + ": " + image.message;
  }
  return out;
}

// Premultiplied channels, A R G B, as doubles for averaging.
struct Pixel {
  double a, r, g, b;
};

Pixel FromArgb(uint32_t p) {
  return {double(p >> 24), double((p >> 16) & 0xFF), double((p >> 8) & 0xFF), double(p & 0xFF)};
}

Pixel FromRgba(const uint8_t* p) {
  const double a = p[3];
  return {a, std::round(p[0] * a / 255), std::round(p[1] * a / 255), std::round(p[2] * a / 255)};
}

double MaxDifference(const Pixel& x, const Pixel& y) {
  return std::max(
      {std::abs(x.a - y.a), std::abs(x.r - y.r), std::abs(x.g - y.g), std::abs(x.b - y.b)});
}

const Bytes& DefaultIcon() {
  static const Bytes bytes = [] {
    std::ifstream in(VARNELO_DEFAULT_ICON, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

// The ICO's deepest image of exactly this size, or its largest (deepest among equals) when it
// has none of this size.
user::IconImage IcoImage(int size, bool* exact) {
  const user::IconFileResult file = user::ParseIconFile(DefaultIcon());
  EXPECT_TRUE(file.ok()) << file.error;
  const user::IconEntry* best = nullptr;
  for (const user::IconEntry& e : file.file.entries) {
    if (e.width == size && (best == nullptr || e.bit_count > best->bit_count)) best = &e;
  }
  *exact = best != nullptr;
  if (best == nullptr) {
    for (const user::IconEntry& e : file.file.entries) {
      if (best == nullptr || e.width > best->width ||
          (e.width == best->width && e.bit_count > best->bit_count)) {
        best = &e;
      }
    }
  }
  const user::IconImageResult image = user::DecodeIconImage(DefaultIcon(), *best);
  EXPECT_TRUE(image.ok()) << image.error;
  return image.image;
}

class InstalledThemeIcon : public testing::TestWithParam<int> {};

TEST_P(InstalledThemeIcon, HasItsFolderSizeAndTheProgramIconsPicture) {
  const int size = GetParam();
  const std::string path = std::string(VARNELO_INSTALLED_HICOLOR) + "/" + std::to_string(size) +
                           "x" + std::to_string(size) + "/apps/varnelo.png";
  const Rgba png = ReadPng(path);
  ASSERT_TRUE(png.error.empty()) << png.error;
  ASSERT_EQ(png.width, size) << path;
  ASSERT_EQ(png.height, size) << path;

  bool exact = false;
  const user::IconImage ico = IcoImage(size, &exact);
  ASSERT_FALSE(ico.pixels.empty());
  if (exact) {
    double worst = 0;
    for (int i = 0; i < size * size; ++i) {
      worst = std::max(worst, MaxDifference(FromRgba(&png.bytes[i * 4]), FromArgb(ico.pixels[i])));
    }
    EXPECT_LE(worst, 1) << path << " is not the ICO's " << size << "x" << size << " image";
    return;
  }
  // Scaled: average factor x factor blocks back down to the ICO image's size.
  ASSERT_EQ(size % ico.width, 0) << "the largest ICO image does not divide " << size;
  const int factor = size / ico.width;
  double total = 0;
  for (int y = 0; y < ico.height; ++y) {
    for (int x = 0; x < ico.width; ++x) {
      Pixel sum{0, 0, 0, 0};
      for (int dy = 0; dy < factor; ++dy) {
        for (int dx = 0; dx < factor; ++dx) {
          const Pixel p = FromRgba(&png.bytes[((y * factor + dy) * size + x * factor + dx) * 4]);
          sum = {sum.a + p.a, sum.r + p.r, sum.g + p.g, sum.b + p.b};
        }
      }
      const double n = factor * factor;
      total += MaxDifference({sum.a / n, sum.r / n, sum.g / n, sum.b / n},
                             FromArgb(ico.pixels[y * ico.width + x]));
    }
  }
  // The cubic's slight blur keeps the round trip from being exact (about 4 levels on average
  // for the badge); a wrong or flipped picture, or swapped channels, is off by tens.
  const double mean = total / (ico.width * ico.height);
  EXPECT_LT(mean, 8.0) << path << " scaled back to " << ico.width << "x" << ico.width
                       << " differs from the ICO's image by " << mean << " on average";
}

INSTANTIATE_TEST_SUITE_P(HicolorSizes, InstalledThemeIcon, testing::Values(16, 32, 48, 128, 256),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "px";
                         });

}  // namespace

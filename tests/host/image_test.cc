// Captured pictures: cropping and the PNG round trip, with the failures a test can meet.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "host/headless/headless_host.h"

namespace host {
namespace {

// Checks cropping and the PNG reader and writer on pictures made here. The colour channels of a
// gradient depend on x and y, so a shifted, transposed or wrongly strided copy gives wrong pixels.
// Crop tests compare single pixels with their place in the source; PNG tests write a temporary
// file, read it back and compare the whole pixel vector.
Image Gradient(int w, int h, std::uint32_t alpha) {
  Image image;
  image.width = w;
  image.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.pixels.push_back(alpha << 24 | (x * 7 & 0xFF) << 16 | (y * 11 & 0xFF) << 8 |
                             ((x ^ y) & 0xFF));
  return image;
}

// Joins by plain concatenation, relying on TempDir() ending in a separator.
std::string TempPath(const std::string& name) { return ::testing::TempDir() + name; }

TEST(ImageCrop, TakesTheRectangleClippedToThePicture) {
  Image image = Gradient(10, 8, 0xFF);
  Image inside = image.Crop({2, 3, 4, 2});
  ASSERT_EQ(inside.width, 4);
  ASSERT_EQ(inside.height, 2);
  EXPECT_EQ(inside.At(0, 0), image.At(2, 3));
  EXPECT_EQ(inside.At(3, 1), image.At(5, 4));
  // Columns -3 to 1 are clipped to 0 and 1, rows 6 to 15 to 6 and 7, so pixel (1, 1) of the result
  // is (1, 7) of the source.
  Image edge = image.Crop({-3, 6, 5, 10});
  ASSERT_EQ(edge.width, 2);
  ASSERT_EQ(edge.height, 2);
  EXPECT_EQ(edge.At(1, 1), image.At(1, 7));
  EXPECT_EQ(image.Crop({20, 0, 5, 5}).width, 0);
  EXPECT_EQ(image.Crop({0, 0, -1, 5}).width, 0);
}

TEST(ImagePng, RoundTripsOpaqueAndTranslucentPicturesExactly) {
  for (std::uint32_t alpha : {0xFFu, 0x7Fu}) {
    SCOPED_TRACE(alpha);
    Image image = Gradient(37, 23, alpha);
    // Index 5 is pixel (5, 0). In the 0xFF pass it is the only pixel that is not opaque, so the
    // writer must look at every pixel before dropping alpha.
    image.pixels[5] = 0x00000000;
    std::string path = TempPath("round_trip.png");
    std::string error;
    ASSERT_TRUE(image.WritePng(path, &error)) << error;
    Image back;
    ASSERT_TRUE(Image::ReadPng(path, &back, &error)) << error;
    ASSERT_EQ(back.width, 37);
    ASSERT_EQ(back.height, 23);
    if (alpha == 0xFF) {
      // All opaque but one fully transparent pixel: alpha is kept for that one.
      EXPECT_EQ(back.At(5, 0), 0x00000000u);
    }
    EXPECT_EQ(back.pixels, image.pixels);
    std::remove(path.c_str());
  }
}

TEST(ImagePng, OpaquePicturesAreWrittenWithoutAlpha) {
  Image image = Gradient(4, 4, 0xFF);
  std::string path = TempPath("opaque.png");
  ASSERT_TRUE(image.WritePng(path));
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 26u);
  // Offset 25 follows the 8-byte signature, the chunk's length and type (8), width and height (8)
  // and the bit depth (1).
  EXPECT_EQ(bytes[25], 2) << "IHDR colour type: truecolour without alpha";
  Image back;
  ASSERT_TRUE(Image::ReadPng(path, &back));
  EXPECT_EQ(back.pixels, image.pixels);
  std::remove(path.c_str());
}

TEST(ImagePng, FailuresSayWhatFailed) {
  std::string error;
  Image empty;
  EXPECT_FALSE(empty.WritePng(TempPath("empty.png"), &error));
  EXPECT_NE(error.find("empty"), std::string::npos) << error;

  Image image = Gradient(2, 2, 0xFF);
  EXPECT_FALSE(image.WritePng(TempPath("no/such/folder/x.png"), &error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;

  Image out;
  EXPECT_FALSE(Image::ReadPng(TempPath("missing.png"), &out, &error));
  EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;

  // A PNG cut short after its header, and a file that is no PNG at all.
  std::string good = TempPath("good.png");
  ASSERT_TRUE(Gradient(64, 64, 0xFF).WritePng(good));
  std::ifstream in(good, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const std::string& damaged : {bytes.substr(0, bytes.size() / 2), std::string("GIF89a..")}) {
    std::string path = TempPath("damaged.png");
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before ReadPng opens it.
    std::ofstream(path, std::ios::binary) << damaged;
    // A recognisable 1x1 picture, put back for each damaged file, to show that a failed read did
    // not touch it.
    out = Gradient(1, 1, 0xFF);
    error.clear();
    EXPECT_FALSE(Image::ReadPng(path, &out, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(out.width, 1) << "a failed read leaves the picture alone";
    std::remove(path.c_str());
  }
  std::remove(good.c_str());
  // The file has just been removed and there is no picture to fill, so the read must return false
  // without writing through the null pointer.
  EXPECT_FALSE(Image::ReadPng(good, nullptr, &error));
}

}  // namespace
}  // namespace host

// The X11 host's pixel formats on their own, without a server: which visuals it draws in and
// which it declines (saying what they are), the bytes a row of the platform's pixels becomes in
// each layout and byte order, rows padded as the server pads them, every channel level rounded
// to the nearest the visual holds, and a conversion that writes only the rectangle asked for.

#include "host/x11/x11_pixel_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace host {
namespace {

constexpr int kTrueColor = 4, kPseudoColor = 3, kDirectColor = 5, kStaticGray = 0;

X11VisualLayout Layout(int depth, int bpp, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                       bool msb = false, int visual_class = kTrueColor) {
  X11VisualLayout l;
  l.visual_class = visual_class;
  l.depth = depth;
  l.bits_per_pixel = bpp;
  l.scanline_pad = 32;
  l.most_significant_first = msb;
  l.red_mask = r;
  l.green_mask = g;
  l.blue_mask = b;
  return l;
}

struct FormatCase {
  const char* name;
  X11VisualLayout layout;
  bool native;
  // White, red, mid grey (0x808080): the row of three pixels as the server takes it, padding
  // included (left zero).
  std::vector<std::uint8_t> row;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class X11PixelFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(X11PixelFormatTest, ARowBecomesTheServersBytes) {
  const FormatCase& c = GetParam();
  X11PixelFormat format;
  std::string why;
  ASSERT_TRUE(X11PixelFormat::Make(c.layout, &format, &why)) << why;
  EXPECT_EQ(format.Native(), c.native);
  ASSERT_EQ(format.RowBytes(3), static_cast<int>(c.row.size()));
  const std::uint32_t pixels[3] = {0xFFFFFFFF, 0xFFFF0000, 0xFF808080};
  std::vector<std::uint8_t> out(c.row.size(), 0);
  format.Convert(PixelsView{pixels, 3, 1, 12}, Rect{0, 0, 3, 1}, out.data(),
                 static_cast<int>(out.size()));
  EXPECT_EQ(out, c.row);
}

INSTANTIATE_TEST_SUITE_P(
    Visuals, X11PixelFormatTest,
    ::testing::Values(
        // 0x808080: 16 of 31, 32 of 63 (0x8410); 514 of 1023 (0x202).
        FormatCase{"Depth24",
                   Layout(24, 32, 0xFF0000, 0xFF00, 0xFF),
                   true,
                   {0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0x80, 0x80, 0x80, 0}},
        FormatCase{"Depth24MostSignificantFirst",
                   Layout(24, 32, 0xFF0000, 0xFF00, 0xFF, true),
                   false,
                   {0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0, 0, 0, 0x80, 0x80, 0x80}},
        FormatCase{"Depth24BlueFirst",
                   Layout(24, 32, 0xFF, 0xFF00, 0xFF0000),
                   false,
                   {0xFF, 0xFF, 0xFF, 0, 0xFF, 0, 0, 0, 0x80, 0x80, 0x80, 0}},
        FormatCase{"Depth24InThreeBytes",
                   Layout(24, 24, 0xFF0000, 0xFF00, 0xFF),
                   false,
                   {0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0x80, 0x80, 0x80, 0, 0, 0}},
        FormatCase{"Depth24InThreeBytesMostSignificantFirst",
                   Layout(24, 24, 0xFF0000, 0xFF00, 0xFF, true),
                   false,
                   {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0x80, 0x80, 0x80, 0, 0, 0}},
        FormatCase{"Depth16",
                   Layout(16, 16, 0xF800, 0x07E0, 0x001F),
                   false,
                   {0xFF, 0xFF, 0x00, 0xF8, 0x10, 0x84, 0, 0}},
        FormatCase{"Depth16MostSignificantFirst",
                   Layout(16, 16, 0xF800, 0x07E0, 0x001F, true),
                   false,
                   {0xFF, 0xFF, 0xF8, 0x00, 0x84, 0x10, 0, 0}},
        FormatCase{"Depth15",
                   Layout(15, 16, 0x7C00, 0x03E0, 0x001F),
                   false,
                   {0xFF, 0x7F, 0x00, 0x7C, 0x10, 0x42, 0, 0}},
        FormatCase{"Depth30",
                   Layout(30, 32, 0x3FF00000, 0xFFC00, 0x3FF),
                   false,
                   {0xFF, 0xFF, 0xFF, 0x3F, 0, 0, 0xF0, 0x3F, 0x02, 0x0A, 0x28, 0x20}},
        FormatCase{
            "Depth8TrueColor", Layout(8, 8, 0xE0, 0x1C, 0x03), false, {0xFF, 0xE0, 0x92, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct DeclinedCase {
  const char* name;
  X11VisualLayout layout;
  const char* said;  // what the reason names
};
void PrintTo(const DeclinedCase& c, std::ostream* os) { *os << c.name; }

class X11PixelFormatDeclinedTest : public ::testing::TestWithParam<DeclinedCase> {};

TEST_P(X11PixelFormatDeclinedTest, IsDeclinedSayingWhatItIs) {
  const DeclinedCase& c = GetParam();
  X11PixelFormat format;
  std::string why;
  EXPECT_FALSE(X11PixelFormat::Make(c.layout, &format, &why));
  EXPECT_NE(why.find(c.said), std::string::npos) << why;
  EXPECT_NE(why.find(std::to_string(c.layout.depth) + "-bit"), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Visuals, X11PixelFormatDeclinedTest,
    ::testing::Values(
        DeclinedCase{"PseudoColor", Layout(8, 8, 0, 0, 0, false, kPseudoColor), "PseudoColor"},
        DeclinedCase{"StaticGray", Layout(1, 1, 0, 0, 0, false, kStaticGray), "StaticGray"},
        DeclinedCase{"DirectColor", Layout(24, 32, 0xFF0000, 0xFF00, 0xFF, false, kDirectColor),
                     "DirectColor"},
        DeclinedCase{"FourBitPixels", Layout(4, 4, 0x8, 0x6, 0x1), "4-bit pixels"},
        DeclinedCase{"OverlappingChannels", Layout(16, 16, 0xF800, 0x0FE0, 0x001F), "channels"},
        DeclinedCase{"AChannelInPieces", Layout(16, 16, 0xF801, 0x07E0, 0x001E), "channels"},
        DeclinedCase{"AChannelMissing", Layout(16, 16, 0xF800, 0, 0x001F), "channels"},
        DeclinedCase{"AChannelBeyondThePixel", Layout(16, 16, 0x1F0000, 0x07E0, 0x001F),
                     "channels"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each 8-bit level becomes the visual's level nearest to it.
TEST(X11PixelFormatRoundingTest, EveryLevelBecomesTheNearestTheVisualHolds) {
  for (const int bits : {1, 2, 3, 5, 6, 10, 12}) {
    SCOPED_TRACE(std::to_string(bits) + " bits a channel");
    const std::uint32_t top = (1u << bits) - 1;
    X11PixelFormat format;
    std::string why;
    // Blue alone at the bottom of the pixel, with red and green above it.
    ASSERT_TRUE(X11PixelFormat::Make(Layout(bits + 2, 32, 1u << (bits + 1), 1u << bits, top),
                                     &format, &why))
        << why;
    for (std::uint32_t c = 0; c < 256; ++c) {
      const std::uint32_t level = format.PixelOf(c) & top;
      const double wanted = c * static_cast<double>(top) / 255.0;
      EXPECT_LE(std::abs(level - wanted), 0.5) << "level " << c << " became " << level;
    }
  }
}

TEST(X11PixelFormatConvertTest, WritesOnlyTheRectangleClippedToTheSurface) {
  X11PixelFormat format;
  std::string why;
  ASSERT_TRUE(X11PixelFormat::Make(Layout(16, 16, 0xF800, 0x07E0, 0x001F), &format, &why)) << why;
  // A 5x4 surface of red, its rows 6 pixels apart; the image is 5x4 at 12 bytes a row.
  std::vector<std::uint32_t> surface(6 * 4, 0xFFFF0000);
  const PixelsView view{surface.data(), 5, 4, 6 * 4};
  ASSERT_EQ(format.RowBytes(5), 12);
  std::vector<std::uint16_t> image(6 * 4, 0x1234);
  // From (3, 1), 4 wide and 9 high: clipped to the surface's two right-hand columns, rows 1-3.
  format.Convert(view, Rect{3, 1, 4, 9}, reinterpret_cast<unsigned char*>(image.data()), 12);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 3 && x < 5 && y >= 1;
      EXPECT_EQ(image[y * 6 + x], inside ? 0xF800 : 0x1234) << "at " << x << "," << y;
    }
  }
  // Nothing at all outside the surface.
  std::vector<std::uint16_t> untouched(6 * 4, 0x1234);
  format.Convert(view, Rect{5, 0, 3, 3}, reinterpret_cast<unsigned char*>(untouched.data()), 12);
  format.Convert(view, Rect{-4, -4, 3, 3}, reinterpret_cast<unsigned char*>(untouched.data()), 12);
  EXPECT_EQ(untouched, std::vector<std::uint16_t>(6 * 4, 0x1234));
}

}  // namespace
}  // namespace host

// PNG decoding: every colour type and bit depth comes out as 24-bit B, G, R,
// alpha composited over black; damaged files give an error.
#include <gtest/gtest.h>
#include <png.h>

#include <zlib.h>

#include <csetjmp>

#include "expect_pixels.h"
#include "fixtures.h"
#include "picture/picture.h"

namespace picture_test {
namespace {

using varnelo::picture::Decode;
using varnelo::picture::DecodePng;
using varnelo::picture::DecodeResult;
using varnelo::picture::Format;

// An image as EncodePng passes it to libpng. There must be height rows, and each must hold width
// times the bits per pixel, rounded up to whole bytes: 4 palette pixels of 4 bits take 2 bytes, 10
// grey pixels of 1 bit also take 2. libpng reads that much through bare row pointers, so a short
// row would be read past its end.
struct PngFixture {
  int width;
  int height;
  int color_type;
  int bit_depth;
  std::vector<Bytes> rows;  // raw samples as PNG stores them, without the filter byte
  std::vector<png_color> palette = {};
  Bytes transparency = {};  // tRNS alpha per palette entry
  bool interlaced = false;
};

// libpng requires that an error handler does not return. The jump lands at the setjmp in
// EncodePng, which then still frees the write structures.
void OnWriteError(png_structp png, png_const_charp message) {
  ADD_FAILURE() << "libpng: " << message;
  png_longjmp(png, 1);
}

// libpng calls this many times for one image, with a piece of the file each time. The io pointer
// is the address of EncodePng's out.
void Append(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// After a libpng error this returns the bytes written so far, and the test already counts as
// failed.
Bytes EncodePng(const PngFixture& fixture) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnWriteError, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  // libpng wants mutable row pointers, though writing only reads the rows. They point into the
  // fixture, which outlives the call.
  for (const Bytes& row : fixture.rows) rows.push_back(const_cast<png_bytep>(row.data()));
  // The first pass gets 0 and writes; a jump from OnWriteError comes back with 1 and skips to the
  // clean-up. Both vectors are built before this point, so the jump passes over no destructor.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bit_depth, fixture.color_type,
                 fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!fixture.palette.empty()) {
      png_set_PLTE(png, info, fixture.palette.data(), static_cast<int>(fixture.palette.size()));
    }
    if (!fixture.transparency.empty()) {
      png_set_tRNS(png, info, fixture.transparency.data(),
                   static_cast<int>(fixture.transparency.size()), nullptr);
    }
    png_set_rows(png, info, rows.data());
    // Writes header, image and end from what was set on info. For Adam7 libpng picks the pixels of
    // each pass itself, so the rows are whole in both modes.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

// Over black the background adds nothing, so only colour * alpha / 255 is left, and adding 127
// rounds it to the nearest value. For 200 at alpha 128: (25600 + 127) / 255 = 100.
uint8_t OverBlack(int colour, int alpha) {
  return static_cast<uint8_t>((colour * alpha + 127) / 255);
}

struct DecodeCase {
  std::string name;
  PngFixture fixture;
  Image expected;
};
// googletest finds this by argument type and prints the name instead of a dump of the bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class PngDecodes : public testing::TestWithParam<DecodeCase> {};

// Goes through the general Decode, which is not told the format, so recognising a PNG is tested
// along with the pixels.
TEST_P(PngDecodes, ToTheExpectedPixels) {
  const DecodeCase& c = GetParam();
  const Bytes png = EncodePng(c.fixture);
  const DecodeResult result = Decode(png);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.format, Format::kPng);
  ExpectPixels(FromPicture(result.picture), c.expected);
}

// A 5 x 3 RGB image: rows of 15 bytes, so the DIB rows carry a padding byte.
DecodeCase Rgb8(bool interlaced) {
  const Image image = Gradient(5, 3);
  // The first empty list is the rows, filled below; the other two are palette and transparency.
  PngFixture fixture{5, 3, PNG_COLOR_TYPE_RGB, 8, {}, {}, {}, interlaced};
  for (int y = 0; y < 3; ++y) {
    Bytes row;
    for (int x = 0; x < 5; ++x)
      row.insert(row.end(), {image.at(x, y).r, image.at(x, y).g, image.at(x, y).b});
    fixture.rows.push_back(row);
  }
  // Both variants share one expected image: interlacing must not change the pixels.
  return {interlaced ? "rgb8_interlaced" : "rgb8", fixture, image};
}

// One colour at full, middle and zero alpha. The middle pixel comes out as 100, 50, 25.
DecodeCase Rgba8() {
  PngFixture fixture{
      3, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{200, 100, 50, 255, 200, 100, 50, 128, 200, 100, 50, 0}}};
  Image expected{
      3,
      1,
      {{200, 100, 50}, {OverBlack(200, 128), OverBlack(100, 128), OverBlack(50, 128)}, {0, 0, 0}}};
  return {"rgba8_over_black", fixture, expected};
}

// Two 4-bit indices share a byte, high half first, so 0x01 0x23 reads as entries 0, 1, 2, 3.
DecodeCase Palette4WithTransparency() {
  PngFixture fixture{4,
                     1,
                     PNG_COLOR_TYPE_PALETTE,
                     4,
                     {{0x01, 0x23}},
                     {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {250, 0, 250}},
                     {255, 0}};
  // Entry 1 is transparent; entries past the tRNS list are opaque.
  Image expected{4, 1, {{10, 20, 30}, {0, 0, 0}, {70, 80, 90}, {250, 0, 250}}};
  return {"palette4_trns", fixture, expected};
}

// Bits run from the highest down. The tenth pixel is the second bit of the second byte, and the
// six bits after it are padding that must not become pixels.
DecodeCase Grey1() {
  PngFixture fixture{10, 1, PNG_COLOR_TYPE_GRAY, 1, {{0b10100000, 0b11000000}}};
  Image expected{10, 1, {}};
  for (int bit : {1, 0, 1, 0, 0, 0, 0, 0, 1, 1}) {
    const uint8_t v = bit ? 255 : 0;
    expected.pixels.push_back({v, v, v});
  }
  return {"grey1", fixture, expected};
}

// The expected values are the high bytes. Grey 0xC810 shows the difference: its high byte is 200,
// while scaling by 1/257 with rounding would give 199.
DecodeCase GreyAlpha16() {
  // Samples are big-endian 16-bit: grey 0xC8xx, alpha 0xFFFF then 0x8080.
  PngFixture fixture{
      2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {{0xC8, 0x10, 0xFF, 0xFF, 0xC8, 0x10, 0x80, 0x80}}};
  Image expected{
      2, 1, {{200, 200, 200}, {OverBlack(200, 128), OverBlack(200, 128), OverBlack(200, 128)}}};
  return {"grey_alpha16", fixture, expected};
}

DecodeCase Rgb16() {
  PngFixture fixture{1, 1, PNG_COLOR_TYPE_RGB, 16, {{0xAB, 0xCD, 0x12, 0x34, 0xFF, 0xFF}}};
  Image expected{1, 1, {{0xAB, 0x12, 0xFF}}};
  return {"rgb16", fixture, expected};
}

// The names become parts of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Variants, PngDecodes,
                         testing::Values(Rgb8(false), Rgb8(true), Rgba8(),
                                         Palette4WithTransparency(), Grey1(), GreyAlpha16(),
                                         Rgb16()),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                           return info.param.name;
                         });

Bytes ValidPng() { return EncodePng(Rgb8(false).fixture); }

struct RejectCase {
  std::string name;
  Bytes bytes;
  // Must occur somewhere in the error. An empty text is found in any string, so then only the
  // common prefix is checked.
  std::string message;
};
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class PngRejected : public testing::TestWithParam<RejectCase> {};

// Calls DecodePng directly, so the error is the PNG decoder's own and not one from choosing a
// format.
TEST_P(PngRejected, ErrorAndNoPicture) {
  const DecodeResult result = DecodePng(GetParam().bytes);
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error.find("PNG decoding failed: "), std::string::npos) << result.error;
  EXPECT_NE(result.error.find(GetParam().message), std::string::npos) << result.error;
  EXPECT_TRUE(result.picture.pixels.empty());
}

Bytes Cut(Bytes bytes, size_t keep) {
  bytes.resize(keep);
  return bytes;
}

// IHDR data starts at byte 16: width, height (big-endian), depth, colour type...
Bytes WithIhdr(size_t at, uint8_t value, bool fix_crc) {
  // Without fix_crc the stored checksum no longer fits, and that is the damage. With it the header
  // passes the checksum, so the decoder gets as far as judging the changed value.
  Bytes png = ValidPng();
  png[at] = value;
  if (fix_crc) {
    // A chunk's CRC covers its type and data but not its length: 4 + 13 = 17 bytes from byte 12.
    // It is stored right behind them at byte 29, high byte first.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));
    png[29] = static_cast<uint8_t>(crc >> 24), png[30] = static_cast<uint8_t>(crc >> 16);
    png[31] = static_cast<uint8_t>(crc >> 8), png[32] = static_cast<uint8_t>(crc);
  }
  return png;
}

// Eight bytes are just the PNG signature. Cutting 20 removes the 12-byte end chunk, the CRC of the
// image data and its last 4 bytes. Byte 19 is the low byte of the width, so 5 becomes 6; 0x50 at
// byte 17 makes the width 0x500005, over five million; byte 25 is the colour type, for which PNG
// defines no 5.
INSTANTIATE_TEST_SUITE_P(
    Damaged, PngRejected,
    testing::Values(RejectCase{"signature_only", Cut(ValidPng(), 8), "ends early"},
                    RejectCase{"cut_in_image_data", Cut(ValidPng(), ValidPng().size() - 20), ""},
                    RejectCase{"header_crc_mismatch", WithIhdr(19, 6, false), "CRC"},
                    RejectCase{"width_over_limit", WithIhdr(17, 0x50, true), "exceeds user limit"},
                    RejectCase{"bad_colour_type", WithIhdr(25, 5, true), "color type"}),
    [](const testing::TestParamInfo<RejectCase>& info) { return info.param.name; });

}  // namespace
}  // namespace picture_test

// BMP decoding: palette, 16-, 24- and 32-bit files, BI_RGB and BI_BITFIELDS,
// bottom-up and top-down, come out as the same 24-bit picture; damaged or
// unsupported headers give an error without reading past the data.
#include <gtest/gtest.h>

#include "expect_pixels.h"
#include "fixtures.h"
#include "picture/picture.h"

namespace picture_test {
namespace {

using varnelo::picture::Decode;
using varnelo::picture::DecodeBmp;
using varnelo::picture::DecodeResult;
using varnelo::picture::Format;

// Writes small BMP files byte by byte and checks what the decoder makes of them. BuildBmp turns a
// BmpFixture into a file and writes the header fields as given, even when they contradict each
// other, which is how damaged headers come about. BmpDecodes sends each built file through Decode
// and compares the result with an Image. BmpRejected gives finished bytes to DecodeBmp and looks
// for a piece of the error text. Cases in both lists draw their pixels from kSix.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiBitfields = 3;

// The defaults describe a 24-bit BI_RGB file with a 40-byte header, so a case names only what
// differs. Designated initialisers must follow the order of the fields here.
struct BmpFixture {
  uint32_t header_size = 40;
  int32_t width = 0;
  int32_t height = 0;  // negative: rows stored top-down
  uint16_t bit_count = 24;
  uint32_t compression = kBiRgb;
  uint16_t planes = 1;
  std::vector<uint32_t> masks = {};  // red, green, blue
  std::vector<Rgb> palette = {};
  // Written as given and not taken from palette.size(), so a header can claim entries the file
  // does not hold. Zero stands for the full palette of the bit count.
  uint32_t colors_used = 0;
  std::vector<Bytes> rows = {};  // pixel bytes of each row, top row first, unpadded
  int64_t off_bits = -1;         // -1: where the pixels start
};

// BMP numbers are little-endian: 0x7FE0 is written as E0 7F.
void Put16(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(Bytes& b, uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

Bytes BuildBmp(const BmpFixture& s) {
  Bytes info;
  Put32(info, s.header_size);
  Put32(info, static_cast<uint32_t>(s.width));
  Put32(info, static_cast<uint32_t>(s.height));
  Put16(info, s.planes);
  Put16(info, s.bit_count);
  Put32(info, s.compression);
  for (int i = 0; i < 3; ++i) Put32(info, 0);  // image size, resolution
  Put32(info, s.colors_used);
  Put32(info, 0);
  if (s.header_size > 40) {
    for (uint32_t m : s.masks) Put32(info, m);  // V2 and later keep the masks inside
    info.resize(s.header_size, 0);
  } else {
    // A size below 40 cuts fields already written, so 12 leaves the first twelve bytes. The masks
    // must come after this resize, or it would cut them off as well.
    info.resize(s.header_size, 0);
    for (uint32_t m : s.masks) Put32(info, m);
  }
  for (const Rgb& c : s.palette) info.insert(info.end(), {c.b, c.g, c.r, 0});

  Bytes pixels;
  // Rows are rounded up to whole 32-bit units: three 24-bit pixels are 72 bits, and (72 + 31) / 32
  // * 4 gives 12 bytes, nine of colour and three of padding.
  const size_t row_bytes = (static_cast<size_t>(std::abs(s.width)) * s.bit_count + 31) / 32 * 4;
  // The loop follows the rows given, not the height, so a fixture without rows makes a file that
  // ends after its headers and palette.
  for (size_t i = 0; i < s.rows.size(); ++i) {
    Bytes row = s.height < 0 ? s.rows[i] : s.rows[s.rows.size() - 1 - i];
    row.resize(row_bytes, 0);
    pixels.insert(pixels.end(), row.begin(), row.end());
  }
  Bytes file = {'B', 'M'};
  Put32(file, static_cast<uint32_t>(14 + info.size() + pixels.size()));
  Put32(file, 0);
  // By now info includes masks and palette, so the default is the first pixel byte: 54 for a plain
  // 24-bit file, 66 when three masks follow the 40-byte header.
  Put32(file, static_cast<uint32_t>(s.off_bits >= 0 ? s.off_bits : 14 + info.size()));
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

// The picture every variant below encodes: red, green, blue over white, black, yellow.
const Image kSix{
    3, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 0}}};

template <typename Pack>
std::vector<Bytes> Rows(const Image& image, Pack pack) {
  std::vector<Bytes> rows;
  for (int y = 0; y < image.height; ++y) {
    Bytes row;
    for (int x = 0; x < image.width; ++x) pack(row, image.at(x, y), x);
    rows.push_back(row);
  }
  return rows;
}

// Scales 0..255 down to 0..31, rounding down. The channels of kSix are just 0 or 255, which become
// 0 or 31 and so survive the 16-bit formats without loss.
uint32_t Five(uint8_t v) { return v * 31u / 255u; }
uint32_t Six(uint8_t v) { return v * 63u / 255u; }

struct DecodeCase {
  std::string name;
  BmpFixture fixture;
  Image expected = kSix;
};
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// The last case is the one that tests rounding: the word 0x4000 holds red 16, and 16 * 255 / 31 is
// 131.6, so 132 is expected where cutting off the fraction would give 131.
std::vector<DecodeCase> DecodeCases() {
  auto bgr = [](Bytes& r, Rgb c, int) { r.insert(r.end(), {c.b, c.g, c.r}); };
  auto bgrx = [](Bytes& r, Rgb c, int) { r.insert(r.end(), {c.b, c.g, c.r, 0x7F}); };
  auto rgbx = [](Bytes& r, Rgb c, int) { r.insert(r.end(), {c.r, c.g, c.b, 0}); };
  auto x555 = [](Bytes& r, Rgb c, int) { Put16(r, Five(c.r) << 10 | Five(c.g) << 5 | Five(c.b)); };
  auto r565 = [](Bytes& r, Rgb c, int) { Put16(r, Five(c.r) << 11 | Six(c.g) << 5 | Five(c.b)); };
  auto index_of = [](Rgb c) {
    return static_cast<uint8_t>(std::find(kSix.pixels.begin(), kSix.pixels.end(), c) -
                                kSix.pixels.begin());
  };
  auto index8 = [&](Bytes& r, Rgb c, int) { r.push_back(index_of(c)); };
  // The left pixel takes the high half of a byte. The top row has indices 0, 1, 2 and becomes 01
  // 20, its last low half left at zero.
  auto index4 = [&](Bytes& r, Rgb c, int x) {
    if (x % 2 == 0)
      r.push_back(static_cast<uint8_t>(index_of(c) << 4));
    else
      r.back() |= index_of(c);
  };
  std::vector<Rgb> palette256 = kSix.pixels;
  // Entries 6 to 255 are a grey that is not in the picture, so a wrong index would show. The
  // palette has to be full because its case leaves colors_used at zero.
  palette256.resize(256, Rgb{9, 9, 9});

  std::vector<DecodeCase> cases = {
      {"bgr24_bottom_up", {.width = 3, .height = 2, .rows = Rows(kSix, bgr)}},
      {"bgr24_top_down", {.width = 3, .height = -2, .rows = Rows(kSix, bgr)}},
      {"bgrx32", {.width = 3, .height = 2, .bit_count = 32, .rows = Rows(kSix, bgrx)}},
      {"rgbx32_bitfields",
       {.width = 3,
        .height = 2,
        .bit_count = 32,
        .compression = kBiBitfields,
        .masks = {0x000000FF, 0x0000FF00, 0x00FF0000},
        .rows = Rows(kSix, rgbx)}},
      {"rgbx32_bitfields_v5_header",
       {.header_size = 124,
        .width = 3,
        .height = -2,
        .bit_count = 32,
        .compression = kBiBitfields,
        .masks = {0x000000FF, 0x0000FF00, 0x00FF0000},
        .rows = Rows(kSix, rgbx)}},
      {"x555_16", {.width = 3, .height = 2, .bit_count = 16, .rows = Rows(kSix, x555)}},
      {"r565_16_bitfields",
       {.width = 3,
        .height = 2,
        .bit_count = 16,
        .compression = kBiBitfields,
        .masks = {0xF800, 0x07E0, 0x001F},
        .rows = Rows(kSix, r565)}},
      {"palette8_full",
       {.width = 3,
        .height = 2,
        .bit_count = 8,
        .palette = palette256,
        .rows = Rows(kSix, index8)}},
      {"palette4_six_used",
       {.width = 3,
        .height = 2,
        .bit_count = 4,
        .palette = kSix.pixels,
        .colors_used = 6,
        .rows = Rows(kSix, index4)}},
  };

  // 1-bit: a row of ten pixels crosses a byte; the two palette colours are not black and white.
  Image stripes{10, 1, {}};
  // These bits must agree with the row bytes below: the leftmost pixel is the highest bit, so the
  // first eight make 0b10110000 and the last two open 0b01000000.
  for (int bit : {1, 0, 1, 1, 0, 0, 0, 0, 0, 1})
    stripes.pixels.push_back(bit ? Rgb{200, 10, 10} : Rgb{5, 5, 90});
  cases.push_back({"palette1",
                   {.width = 10,
                    .height = 1,
                    .bit_count = 1,
                    .palette = {{5, 5, 90}, {200, 10, 10}},
                    .rows = {{0b10110000, 0b01000000}}},
                   stripes});
  // An index past the palette's end shows black.
  cases.push_back({"palette4_index_past_end",
                   {.width = 2,
                    .height = 1,
                    .bit_count = 4,
                    .palette = {{1, 2, 3}, {4, 5, 6}},
                    .colors_used = 2,
                    .rows = {{0x15}}},
                   Image{2, 1, {{4, 5, 6}, {0, 0, 0}}}});
  // A 16-bit channel between the extremes scales to eight bits.
  cases.push_back(
      {"x555_mid_level",
       {.width = 1, .height = 1, .bit_count = 16, .rows = {{0x00, 0x40}}},  // red 16 of 31
       Image{1, 1, {{132, 0, 0}}}});
  return cases;
}

class BmpDecodes : public testing::TestWithParam<DecodeCase> {};

TEST_P(BmpDecodes, ToTheExpectedPixels) {
  const DecodeCase& c = GetParam();
  const DecodeResult result = Decode(BuildBmp(c.fixture));
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.format, Format::kBmp);
  ExpectPixels(FromPicture(result.picture), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Variants, BmpDecodes, testing::ValuesIn(DecodeCases()),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                           return info.param.name;
                         });

struct RejectCase {
  std::string name;
  Bytes bytes;
  std::string message;
};
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

BmpFixture Good() {
  return {.width = 3, .height = 2, .rows = Rows(kSix, [](Bytes& r, Rgb c, int) {
                                     r.insert(r.end(), {c.b, c.g, c.r});
                                   })};
}

Bytes Built(BmpFixture s) { return BuildBmp(s); }
// Applies one change to a fresh good fixture before the file is built, so the row length follows a
// changed width or bit count: a width of 0 leaves no pixel bytes.
template <typename Change>
Bytes Changed(Change change) {
  BmpFixture s = Good();
  change(s);
  return BuildBmp(s);
}
Bytes Cut(Bytes b, size_t keep) {
  b.resize(keep);
  return b;
}

// The good file has 78 bytes: 14 + 40 of headers and two rows of 12. Cutting at 30 falls inside
// the headers, 60 leaves six bytes where twelve of masks are due, and 66 keeps one row.
std::vector<RejectCase> RejectCases() {
  return {
      {"no_signature", {'B', 'X', 0, 0}, "does not start with \"BM\""},
      {"cut_in_headers", Cut(Built(Good()), 30), "ends inside its headers"},
      {"os2_header", Changed([](BmpFixture& s) { s.header_size = 12; }), "OS/2"},
      {"unknown_header", Changed([](BmpFixture& s) { s.header_size = 44; }), "not a known header"},
      {"two_planes", Changed([](BmpFixture& s) { s.planes = 2; }), "planes"},
      {"zero_width", Changed([](BmpFixture& s) { s.width = 0; }), "no pixels"},
      {"most_negative_height", Changed([](BmpFixture& s) { s.height = INT32_MIN; }), "too large"},
      {"too_large", Changed([](BmpFixture& s) { s.width = 20000, s.height = 20000; }), "too large"},
      {"bit_count_7", Changed([](BmpFixture& s) { s.bit_count = 7; }), "bit count of 7"},
      {"rle8", Changed([](BmpFixture& s) { s.bit_count = 8, s.compression = kBiRle8; }), "RLE"},
      {"bitfields_on_24_bits", Changed([](BmpFixture& s) { s.compression = kBiBitfields; }),
       "compression 3"},
      {"overlapping_masks", Changed([](BmpFixture& s) {
         // 0xFF00 and 0x0FF0 share the bits 0x0F00, so those would belong to two channels.
         s.bit_count = 32, s.compression = kBiBitfields, s.masks = {0xFF00, 0x0FF0, 0xFF};
       }),
       "colour masks"},
      {"scattered_mask", Changed([](BmpFixture& s) {
         // The red mask is two runs of four bits with a gap between them.
         s.bit_count = 32, s.compression = kBiBitfields, s.masks = {0x0F0F0000, 0xFF00, 0xFF};
       }),
       "colour masks"},
      {"cut_in_masks",
       Cut(Changed([](BmpFixture& s) { s.bit_count = 32, s.compression = kBiBitfields; }), 60),
       "ends inside its colour masks"},
      {"palette_too_large", Changed([](BmpFixture& s) { s.bit_count = 4, s.colors_used = 17; }),
       "17 entries"},
      {"cut_in_palette", Changed([](BmpFixture& s) { s.bit_count = 8, s.rows = {}; }), "palette"},
      {"offset_past_end", Changed([](BmpFixture& s) { s.off_bits = 100000; }), "outside the file"},
      {"offset_inside_headers", Changed([](BmpFixture& s) { s.off_bits = 20; }),
       "outside the file"},
      {"cut_in_pixels", Cut(Built(Good()), 14 + 40 + 12), "bytes of pixels"},
  };
}

class BmpRejected : public testing::TestWithParam<RejectCase> {};

TEST_P(BmpRejected, ErrorAndNoPicture) {
  // DecodeBmp is called directly so that the case without a signature reaches the BMP decoder's
  // own check.
  const DecodeResult result = DecodeBmp(GetParam().bytes);
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error.find("BMP decoding failed: "), std::string::npos) << result.error;
  EXPECT_NE(result.error.find(GetParam().message), std::string::npos) << result.error;
  EXPECT_TRUE(result.picture.pixels.empty());
}

INSTANTIATE_TEST_SUITE_P(Damaged, BmpRejected, testing::ValuesIn(RejectCases()),
                         [](const testing::TestParamInfo<RejectCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace picture_test

// The ICO reader: the program icon holds the images it should, each decodes
// with its shape cut out; hand-built entries of every kind decode to the
// expected premultiplied pixels; damaged directories and headers are refused;
// the entry chosen for a size follows LoadImageA's preference.
#include "user/icon_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <fstream>
#include <iterator>

namespace {

using Bytes = std::vector<uint8_t>;
using user::ChooseIconEntry;
using user::DecodeIconImage;
using user::IconEncoding;
using user::IconFileResult;
using user::IconImageResult;
using user::ParseIconFile;

// A file that does not open is a non-fatal failure here and gives empty bytes, which ParseIconFile
// refuses, so the calling test stops at its own check of the parse.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot open " << path;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Little-endian, as ICO and DIB fields are stored. Bits above the low 16 are dropped by the casts,
// so a wider value has to go through Put32.
void Put16(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(Bytes& b, uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

uint32_t Alpha(uint32_t argb) { return argb >> 24; }

// ---------------------------------------------------------------------------
// The committed program icon.

const Bytes& DefaultIcon() {
  // Read on the first call and kept until the program ends, so the tests share one copy and may
  // hold the reference.
  static const Bytes bytes = ReadFile(VARNELO_DEFAULT_ICON);
  return bytes;
}

// `size` is both width and height. The table is compared with the file by index, so its rows must
// stay in the order of the icon's directory.
struct ExpectedImage {
  int size;
  int bit_count;
  IconEncoding encoding;
};

// The classic sizes in three depths, the sizes of the scaled screens' window icons (20, 24,
// 40, 64, 96) at 32 bits, and the large picture as PNG.
constexpr ExpectedImage kDefaultIconImages[] = {
    {16, 4, IconEncoding::kDib},  {16, 8, IconEncoding::kDib},  {16, 32, IconEncoding::kDib},
    {20, 32, IconEncoding::kDib}, {24, 32, IconEncoding::kDib}, {32, 4, IconEncoding::kDib},
    {32, 8, IconEncoding::kDib},  {32, 32, IconEncoding::kDib}, {40, 32, IconEncoding::kDib},
    {48, 4, IconEncoding::kDib},  {48, 8, IconEncoding::kDib},  {48, 32, IconEncoding::kDib},
    {64, 32, IconEncoding::kDib}, {96, 32, IconEncoding::kDib}, {128, 32, IconEncoding::kPng}};

TEST(DefaultIcon, HoldsTheImagesOfEverySizeItShows) {
  const IconFileResult parsed = ParseIconFile(DefaultIcon());
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  // Fatal, because the loop indexes kDefaultIconImages with the position in the parsed entries.
  ASSERT_EQ(parsed.file.entries.size(), std::size(kDefaultIconImages));
  for (size_t i = 0; i < parsed.file.entries.size(); ++i) {
    const user::IconEntry& e = parsed.file.entries[i];
    const ExpectedImage& want = kDefaultIconImages[i];
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(e.width, want.size);
    EXPECT_EQ(e.height, want.size);
    EXPECT_EQ(e.bit_count, want.bit_count);
    EXPECT_EQ(e.encoding, want.encoding);
    // The directory agrees with the images.
    EXPECT_EQ(e.dir_width, want.size);
    EXPECT_EQ(e.dir_height, want.size);
    EXPECT_EQ(e.dir_bit_count, want.bit_count);
    EXPECT_EQ(e.dir_planes, 1);
    // The directory keeps the colour count in one byte: 16 fits for 4 bits, while 256 does not and
    // is stored as 0, the same as for images without a palette.
    EXPECT_EQ(e.dir_color_count, want.bit_count == 4 ? 16 : 0);
  }
}

TEST(DefaultIcon, EveryImageDecodesToARoundBadge) {
  const IconFileResult parsed = ParseIconFile(DefaultIcon());
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  for (size_t i = 0; i < parsed.file.entries.size(); ++i) {
    const user::IconEntry& e = parsed.file.entries[i];
    SCOPED_TRACE("entry " + std::to_string(i) + ", " + std::to_string(e.width) + " px, " +
                 std::to_string(e.bit_count) + " bits");
    // The decoder gets the whole file along with the entry, because an entry's offset counts from
    // the start of the file.
    const IconImageResult decoded = DecodeIconImage(DefaultIcon(), e);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    const user::IconImage& image = decoded.image;
    ASSERT_EQ(image.width, e.width);
    ASSERT_EQ(image.height, e.height);
    // Must hold before `at` is used, which indexes the pixels without a bounds check.
    ASSERT_EQ(image.pixels.size(), static_cast<size_t>(e.width) * e.height);
    const int n = image.width;
    auto at = [&](int x, int y) { return image.pixels[static_cast<size_t>(y) * n + x]; };
    // The corners lie outside the circle: the mask (or alpha) cuts them out.
    for (auto [x, y] : {std::pair{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}, {1, 1}}) {
      // Compares the whole pixel with 0, not just its alpha: in premultiplied form a fully
      // transparent pixel has no colour left either.
      EXPECT_EQ(at(x, y), 0u) << "corner pixel (" << x << ", " << y << ")";
    }
    EXPECT_EQ(Alpha(at(n / 2, n / 2)), 255u) << "centre";
    // One tenth of the way down the middle column: row 1 at 16 pixels, row 12 at 128. A badge
    // drawn too small or off centre would leave this pixel transparent.
    EXPECT_EQ(Alpha(at(n / 2, n / 10)), 255u) << "the rim above the centre";
    for (uint32_t p : image.pixels) {
      const uint32_t a = Alpha(p);
      // Premultiplying scales a channel by alpha / 255, so no channel can exceed its pixel's
      // alpha. Straight colour under partial alpha would break this.
      ASSERT_TRUE(((p >> 16) & 0xFF) <= a && ((p >> 8) & 0xFF) <= a && (p & 0xFF) <= a)
          << "not premultiplied: " << std::hex << p;
      // Palette images have only a mask: every pixel is either shown or not.
      if (e.bit_count < 32) {
        ASSERT_TRUE(a == 0 || a == 255) << "alpha " << a;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Hand-built files.

struct DibFixture {
  int width = 2;
  int height = 2;
  int bit_count = 32;
  std::vector<uint32_t> palette = {};   // 0x00RRGGBB
  std::vector<Bytes> colour_rows = {};  // top row first, unpadded
  std::vector<Bytes> mask_rows = {};    // top row first, unpadded; empty: no mask at all
  // Written into the header as it stands; Dib also pads the header with zeros up to this length
  // when it is over 40.
  uint32_t header_size = 40;
  int32_t height_field = 0;  // 0: twice the height
  uint32_t compression = 0;
  // 0 stands for the full palette of the depth, such as 2 entries at 1 bit. A palette fixture with
  // fewer entries has to set it, as the 4-bit one does with 4 of 16.
  uint32_t colors_used = 0;
};

// Builds the image in file order: header, palette, colour rows, mask rows. Nothing is checked or
// filled in for missing rows, so a fixture with too few of them gives an image that ends early,
// which the reject cases use.
Bytes Dib(const DibFixture& s) {
  Bytes b;
  Put32(b, s.header_size);
  Put32(b, static_cast<uint32_t>(s.width));
  // An icon's DIB counts the colour and mask rows together, so a 2-pixel-high image says 4. The
  // doubled height is written even when the fixture has no mask rows.
  Put32(b, static_cast<uint32_t>(s.height_field != 0 ? s.height_field : 2 * s.height));
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(s.bit_count));
  Put32(b, s.compression);
  for (int i = 0; i < 3; ++i) Put32(b, 0);
  Put32(b, s.colors_used);
  Put32(b, 0);
  // The fields above take 40 bytes. The max keeps them whole if header_size is smaller, so the
  // field can lie without moving what follows.
  b.resize(std::max<size_t>(b.size(), s.header_size), 0);
  // Little-endian order turns 0x00RRGGBB into the bytes blue, green, red, 0, the layout of a DIB
  // palette entry.
  for (uint32_t c : s.palette) Put32(b, c);
  auto put_rows = [&](const std::vector<Bytes>& rows, int bits) {
    // Rows are padded to a multiple of 4 bytes. Two pixels at 24 bits are 48 bits: (48 + 31) / 32
    // = 2 words, so 8 bytes for 6 of data; their mask row takes 4.
    const size_t stride = (static_cast<size_t>(s.width) * bits + 31) / 32 * 4;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {  // stored bottom-up
      Bytes padded = *row;
      // Also cuts a row longer than the stride, so a caller may pass more bytes than the depth
      // needs.
      padded.resize(stride, 0);
      b.insert(b.end(), padded.begin(), padded.end());
    }
  };
  put_rows(s.colour_rows, s.bit_count);
  put_rows(s.mask_rows, 1);
  return b;
}

// libpng's write callback: the io pointer is the Bytes that Png registers with png_set_write_fn,
// so the file grows in memory.
void Append(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// An RGBA PNG of the given straight-alpha pixels (R, G, B, A bytes).
Bytes Png(int width, int height, const Bytes& rgba) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // On an error libpng jumps back to this point with a nonzero value, which leads to the else
  // branch. Both ways then reach the destroy call below, and after a failure `out` may hold part
  // of a PNG.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      png_write_row(png, rgba.data() + static_cast<size_t>(y) * width * 4);
    }
    png_write_end(png, nullptr);
  } else {
    ADD_FAILURE() << "libpng could not write the fixture";
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

// An icon file with one entry per image; the directory sizes come from `sizes`.
Bytes Ico(const std::vector<Bytes>& images, const std::vector<int>& sizes) {
  // Writes the 6-byte header, a 16-byte entry per image, then the images in the same order.
  // `sizes` needs at least as many elements as `images`, since it is indexed alongside.
  Bytes b;
  Put16(b, 0);
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(images.size()));
  // The first image follows the whole directory: with one image at 6 + 16 = 22, with four at 70.
  // Each entry then moves the offset on by its image's length.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const int size = sizes[i];
    // Width and height have one byte each, and 256 is stored as 0.
    b.insert(b.end(), {uint8_t(size == 256 ? 0 : size), uint8_t(size == 256 ? 0 : size), 0, 0});
    Put16(b, 1);
    Put16(b, 0);  // wBitCount left 0, as many writers do; the image header says it
    Put32(b, static_cast<uint32_t>(images[i].size()));
    Put32(b, offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const Bytes& image : images) b.insert(b.end(), image.begin(), image.end());
  return b;
}

// `size` goes into the directory alone and need not match the image. The cases with a width of 0
// or 300 keep the default 2, so what gets them refused is the image's own header.
Bytes OneImage(const Bytes& image, int size = 2) { return Ico({image}, {size}); }

// There is no height field: the number of expected pixels, together with the width, fixes it.
struct DecodeCase {
  std::string name;
  Bytes file;
  int width;
  std::vector<uint32_t> expected;  // premultiplied ARGB, top row first
};
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

std::vector<DecodeCase> DecodeCases() {
  const Bytes mask_top_right = {0b01000000};  // top row: pixel 1 cut out
  // In the 4-bit case the byte 0x12 holds index 1 on the left and 2 on the right; the mask cuts
  // the right one, giving 0xFF112233 and 0. In the 32-bit case the bytes 50, 100, 200, 128 are
  // blue, green, red, alpha: 200 * 128 / 255 is 100 (0x64), 100 gives 50 (0x32) and 50 gives 25
  // (0x19), hence 0x80643219.
  return {
      {"palette1_with_mask",
       OneImage(Dib({.bit_count = 1,
                     .palette = {0x000000, 0xFFFFFF},
                     .colour_rows = {{0b10000000}, {0b01000000}},
                     .mask_rows = {mask_top_right, {0}}})),
       2,
       {0xFFFFFFFF, 0x00000000, 0xFF000000, 0xFFFFFFFF}},
      {"palette4_with_mask",
       OneImage(Dib({.bit_count = 4,
                     .palette = {0x000000, 0x112233, 0x445566, 0x778899},
                     .colour_rows = {{0x12}, {0x30}},
                     .mask_rows = {mask_top_right, {0}},
                     .colors_used = 4})),
       2,
       {0xFF112233, 0x00000000, 0xFF778899, 0xFF000000}},
      {"palette8_index_past_palette_is_black",
       OneImage(Dib({.bit_count = 8,
                     .palette = {0x000000, 0xAABBCC},
                     .colour_rows = {{1, 9}, {0, 1}},
                     .mask_rows = {{0}, {0}},
                     .colors_used = 2})),
       2,
       {0xFFAABBCC, 0xFF000000, 0xFF000000, 0xFFAABBCC}},
      {"bgr24_with_mask",
       OneImage(
           Dib({.bit_count = 24,
                .colour_rows = {{0x10, 0x20, 0x30, 0x40, 0x50, 0x60}, {0, 0, 0xFF, 0xFF, 0, 0}},
                .mask_rows = {mask_top_right, {0}}})),
       2,
       {0xFF302010, 0x00000000, 0xFFFF0000, 0xFF0000FF}},
      {"bgra32_alpha_premultiplied",
       OneImage(Dib({.bit_count = 32,
                     .colour_rows = {{50, 100, 200, 128, 50, 100, 200, 255},
                                     {50, 100, 200, 0, 255, 255, 255, 1}},
                     .mask_rows = {{0b11000000}, {0b11000000}}})),
       2,
       // Alpha wins over the mask once any pixel has alpha.
       {0x80643219, 0xFFC86432, 0x00000000, 0x01010101}},
      {"bgra32_alpha_all_zero_uses_mask",
       OneImage(Dib({.bit_count = 32,
                     .colour_rows = {{50, 100, 200, 0, 50, 100, 200, 0}, {1, 2, 3, 0, 4, 5, 6, 0}},
                     .mask_rows = {mask_top_right, {0b10000000}}})),
       2,
       {0xFFC86432, 0x00000000, 0x00000000, 0xFF060504}},
      {"bgra32_without_mask",
       OneImage(Dib({.width = 1,
                     .height = 1,
                     .bit_count = 32,
                     .colour_rows = {{0x40, 0x40, 0x40, 0x40}}}),
                1),
       1,
       {0x40101010}},
      {"png_rgba",
       OneImage(Png(2, 1, {200, 100, 50, 128, 0, 0, 255, 255}), 2),
       2,
       {0x80643219, 0xFF0000FF}},
  };
}

class IconDecodes : public testing::TestWithParam<DecodeCase> {};

TEST_P(IconDecodes, ToPremultipliedArgb) {
  const DecodeCase& c = GetParam();
  const IconFileResult parsed = ParseIconFile(c.file);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  ASSERT_EQ(parsed.file.entries.size(), 1u);
  const IconImageResult decoded = DecodeIconImage(c.file, parsed.file.entries[0]);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  EXPECT_EQ(decoded.image.width, c.width);
  // Fatal, since the loop below indexes the decoded pixels by the expected count.
  ASSERT_EQ(decoded.image.pixels.size(), c.expected.size());
  for (size_t i = 0; i < c.expected.size(); ++i) {
    EXPECT_EQ(decoded.image.pixels[i], c.expected[i])
        << "pixel " << i << std::hex << ": got 0x" << decoded.image.pixels[i] << ", expected 0x"
        << c.expected[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, IconDecodes, testing::ValuesIn(DecodeCases()),
                         [](const testing::TestParamInfo<DecodeCase>& info) {
                           // googletest takes only letters, digits and underscores in these names
                           // and needs them unique, which limits what a case's `name` may be.
                           return info.param.name;
                         });

// ---------------------------------------------------------------------------
// Damaged files.

Bytes GoodDib() {
  // Two rows of 6 bytes padded to 8 and two mask rows of 4, after a 40-byte header: 64 bytes, or
  // 86 once OneImage adds its 22. The reject cases rely on this size for what lies inside the
  // file.
  return Dib({.bit_count = 24,
              .colour_rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}},
              .mask_rows = {{0}, {0}}});
}

template <typename Change>
Bytes Patched(Bytes file, Change change) {
  // Works on a copy taken by value, so one good file can serve as the base of many cases.
  change(file);
  return file;
}

Bytes Cut(Bytes b, size_t keep) {
  // `keep` should not exceed the length, as resize would then add zeros instead of cutting.
  b.resize(keep);
  return b;
}

struct RejectCase {
  std::string name;
  Bytes file;
  std::string message;
};
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

std::vector<RejectCase> RejectCases() {
  // The patches below change one field of this file at a time, so the expected message can be
  // traced to that field. Within an entry, bytes 8 to 11 are the data's length and 12 to 15 its
  // offset.
  const Bytes good = OneImage(GoodDib());
  constexpr size_t kEntry = 6;   // the first directory entry
  constexpr size_t kImage = 22;  // its image data
  // Numbers behind some cases: a count of 200 needs 6 + 200 * 16 = 3206 bytes of directory; offset
  // 4 keeps the data inside the file but within the 22-byte directory; keeping 44 bytes leaves one
  // of two palette entries; 20 bytes of PNG end after the width in IHDR; and setting byte 18 turns
  // the big-endian width 2 into 258.
  return {
      {"empty", {}, "too short for its directory"},
      {"reserved_set", Patched(good, [](Bytes& b) { b[0] = 1; }), "not an icon file"},
      {"cursor", Patched(good, [](Bytes& b) { b[2] = 2; }), "cursor"},
      {"unknown_type", Patched(good, [](Bytes& b) { b[2] = 3; }), "not an icon file"},
      {"no_images", Patched(good, [](Bytes& b) { b[4] = 0; }), "no images"},
      {"directory_cut", Patched(good, [](Bytes& b) { b[4] = 200; }), "ends inside its directory"},
      {"data_past_end", Patched(good, [](Bytes& b) { b[kEntry + 8] = 0xFF, b[kEntry + 9] = 0xFF; }),
       "outside the file"},
      {"offset_past_end", Patched(good, [](Bytes& b) { b[kEntry + 14] = 0x10; }),
       "outside the file"},
      {"offset_overflows",
       Patched(good,
               [](Bytes& b) {
                 // The length becomes 0xFFFFFFFF. Added to the offset 22 in 32 bits it would wrap
                 // to 21 and seem to lie inside the file, so the range check has to avoid that
                 // sum.
                 b[kEntry + 8] = 0xFF, b[kEntry + 9] = 0xFF, b[kEntry + 10] = 0xFF,
                            b[kEntry + 11] = 0xFF;
               }),
       "outside the file"},
      {"data_over_directory", Patched(good, [](Bytes& b) { b[kEntry + 12] = 4; }),
       "over the directory"},
      {"core_header", Patched(good, [](Bytes& b) { b[kImage] = 12; }), "header size 12"},
      {"header_longer_than_image", Patched(good, [](Bytes& b) { b[kImage + 1] = 0x10; }),
       "header size"},
      {"zero_width", OneImage(Dib({.width = 0})), "does not describe an icon"},
      {"width_over_256", OneImage(Dib({.width = 300})), "does not describe an icon"},
      {"height_field_one", OneImage(Dib({.height_field = 1})), "does not describe an icon"},
      {"top_down", OneImage(Dib({.height_field = -4})), "does not describe an icon"},
      {"bit_count_16", OneImage(Dib({.bit_count = 16})), "bit count of 16"},
      {"compressed", OneImage(Dib({.compression = 1})), "compression 1"},
      {"palette_too_large", OneImage(Dib({.bit_count = 1, .colors_used = 3})), "3 entries"},
      {"cut_in_palette",
       OneImage(Cut(Dib({.bit_count = 8, .palette = {0, 0}, .colors_used = 2}), 44)), "palette"},
      {"cut_in_colour_bitmap", OneImage(Dib({.bit_count = 24, .colour_rows = {{1, 2, 3}}})),
       "colour bitmap"},
      {"cut_in_mask",
       OneImage(Dib({.bit_count = 24, .colour_rows = {{1}, {2}}, .mask_rows = {{0}}})), "AND mask"},
      {"png_without_ihdr", OneImage(Cut(Png(2, 2, Bytes(16, 0xFF)), 20)), "IHDR"},
      {"png_over_256", OneImage(Patched(Png(2, 2, Bytes(16, 0xFF)), [](Bytes& b) { b[18] = 1; })),
       "not an icon of 1 to 256 pixels"},
  };
}

class IconRejected : public testing::TestWithParam<RejectCase> {};

TEST_P(IconRejected, WithAMessage) {
  const IconFileResult parsed = ParseIconFile(GetParam().file);
  EXPECT_FALSE(parsed.ok());
  // Looks for a part of the message, so the wording around it may change; the printed error shows
  // the full text on failure.
  EXPECT_NE(parsed.error.find(GetParam().message), std::string::npos) << parsed.error;
  EXPECT_TRUE(parsed.file.entries.empty());
}

INSTANTIATE_TEST_SUITE_P(Damaged, IconRejected, testing::ValuesIn(RejectCases()),
                         [](const testing::TestParamInfo<RejectCase>& info) {
                           return info.param.name;
                         });

TEST(IconImage, DamagedPngDataFailsToDecode) {
  Bytes png = Png(2, 2, Bytes(16, 0x80));
  // The file ends with 12 bytes of IEND, and the 4 before them are IDAT's CRC, so 20 from the end
  // is the fourth-last byte of IDAT's data.
  png[png.size() - 20] ^= 0xFF;  // inside IDAT: its CRC no longer matches
  const Bytes file = OneImage(png);
  const IconFileResult parsed = ParseIconFile(file);
  ASSERT_TRUE(parsed.ok()) << parsed.error;  // the header is sound
  const IconImageResult decoded = DecodeIconImage(file, parsed.file.entries[0]);
  EXPECT_FALSE(decoded.ok());
  EXPECT_NE(decoded.error.find("PNG image cannot be read"), std::string::npos) << decoded.error;
  EXPECT_TRUE(decoded.image.pixels.empty());
}

TEST(IconImage, EntryOutsideTheFileFailsToDecode) {
  // Made by hand rather than parsed, so DecodeIconImage has to check the range itself: 4 + 100 is
  // 104, past the 20 bytes given.
  user::IconEntry entry;
  entry.offset = 4;
  entry.size = 100;
  const IconImageResult decoded = DecodeIconImage(Bytes(20, 0), entry);
  EXPECT_FALSE(decoded.ok());
  EXPECT_NE(decoded.error.find("outside the file"), std::string::npos) << decoded.error;
}

// ---------------------------------------------------------------------------
// Choosing an entry.

struct ChoiceCase {
  int asked;
  int size;
  int bit_count;
};

TEST(ChooseIconEntry, PrefersExactThenLargerThenSmallerAndMoreColours) {
  const IconFileResult parsed = ParseIconFile(DefaultIcon());
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  // Asking for 28 shows the preference: 24 and 32 are both 4 away and the larger is taken. For 97
  // the choice is 128, although 96 is just 1 away.
  const ChoiceCase cases[] = {
      {16, 16, 32},   {20, 20, 32},   {32, 32, 32}, {48, 48, 32},
      {96, 96, 32},   {128, 128, 32},                               // exact, most colours
      {1, 16, 32},    {28, 32, 32},   {56, 64, 32}, {97, 128, 32},  // the closest larger
      {200, 128, 32}, {256, 128, 32},                               // the closest smaller
  };
  for (const ChoiceCase& c : cases) {
    // The result is an index into the entries, empty when there is nothing to choose, so it is
    // checked before it is used.
    const auto chosen = ChooseIconEntry(parsed.file, c.asked, c.asked);
    ASSERT_TRUE(chosen.has_value());
    const user::IconEntry& e = parsed.file.entries[*chosen];
    EXPECT_EQ(e.width, c.size) << "asked for " << c.asked;
    EXPECT_EQ(e.bit_count, c.bit_count) << "asked for " << c.asked;
  }
}

TEST(ChooseIconEntry, TakesALargerImageBeforeACloserSmallerOne) {
  // Makes a blank image that parses at any of the depths used here. Palette depths get their full
  // 1 << bits entries, because colors_used stays 0. Colour rows are given 4 bytes a pixel and Dib
  // cuts them to the stride; the 4-byte mask rows are padded to 8 at 48 pixels.
  auto dib = [](int size, int bits) {
    return Dib({.width = size,
                .height = size,
                .bit_count = bits,
                .palette = std::vector<uint32_t>(bits <= 8 ? size_t{1} << bits : 0, 0),
                .colour_rows = std::vector<Bytes>(size, Bytes(size * 4, 0)),
                .mask_rows = std::vector<Bytes>(size, Bytes(4, 0))});
  };
  // The entries are deliberately out of size order, with the 4-bit 48 before the 8-bit one, so
  // neither taking the first match nor relying on sorted sizes would pass. For 32, the 20 is 12
  // away and the 48 is 16 away, yet 48 wins for being larger.
  const Bytes file = Ico({dib(16, 8), dib(48, 4), dib(48, 8), dib(20, 32)}, {16, 48, 48, 20});
  const IconFileResult parsed = ParseIconFile(file);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(ChooseIconEntry(parsed.file, 32, 32), 2u);  // 48 at 8 bits, not 20 or 16
  EXPECT_EQ(ChooseIconEntry(parsed.file, 18, 18), 3u);  // 20 is larger and closer than 48
  EXPECT_EQ(ChooseIconEntry(parsed.file, 64, 64), 2u);  // nothing larger: the closest smaller
  EXPECT_EQ(ChooseIconEntry(user::IconFile{}, 32, 32), std::nullopt);
}

}  // namespace

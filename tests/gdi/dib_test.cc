// DIBs: every supported depth and layout decoded through SetDIBitsToDevice, partial scans,
// StretchDIBits, damaged headers refused, and DIB sections whose bits the program writes.
#include <bit>
#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "surface_fixture.h"

namespace {

using gdi_test::LeakCheckedTest;
using gdi_test::Surface;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kWidth = 5;  // odd, so rows need padding at every depth
constexpr int kHeight = 3;

// A BITMAPINFO with room for its masks or colour table.
struct Info {
  // Both accessors are views of these bytes, so a reference from header() holds only until the
  // vector is resized. Tests can also damage the header or overwrite the masks in place.
  std::vector<std::uint8_t> bytes;
  BITMAPINFOHEADER& header() { return *reinterpret_cast<BITMAPINFOHEADER*>(bytes.data()); }
  const BITMAPINFO* get() const { return reinterpret_cast<const BITMAPINFO*>(bytes.data()); }
};

// The palette and the masks both start right after the 40-byte header, so a caller passes one or
// the other. There is room for at least three 4-byte entries, enough for the masks when there is
// no palette, plus 16 spare bytes: 40 + 12 + 16 = 68 for an empty palette. A negative height
// describes a top-down picture.
Info MakeInfo(int bpp, DWORD compression, int width, int height,
              const std::vector<COLORREF>& palette = {}, const std::vector<DWORD>& masks = {}) {
  Info info;
  info.bytes.resize(40 + 4 * std::max<std::size_t>(palette.size(), 3) + 16, 0);
  BITMAPINFOHEADER& h = info.header();
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bpp);
  h.biCompression = compression;
  h.biClrUsed = static_cast<DWORD>(palette.size());
  for (std::size_t i = 0; i < palette.size(); ++i) {
    // RGBQUAD stores blue first, the reverse of COLORREF, so the channels are taken apart and
    // reordered.
    RGBQUAD q{GetBValue(palette[i]), GetGValue(palette[i]), GetRValue(palette[i]), 0};
    std::memcpy(info.bytes.data() + 40 + 4 * i, &q, 4);
  }
  for (std::size_t i = 0; i < masks.size(); ++i)
    std::memcpy(info.bytes.data() + 40 + 4 * i, &masks[i], 4);
  return info;
}

// Rows are rounded up to whole 32-bit words. Five pixels of 24 bits are 120 bits, which makes (120
// + 31) / 32 = 4 words or 16 bytes; at 1 bit a pixel the same row takes 4 bytes.
std::size_t Stride(int bpp, int width) {
  return ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
}

// Bits whose pixel (x, y) of the picture (y from the top) holds raw(x, y).
std::vector<std::uint8_t> MakeBits(int bpp, int width, int height, bool top_down,
                                   const std::function<std::uint32_t(int, int)>& raw) {
  std::size_t stride = Stride(bpp, width);
  std::vector<std::uint8_t> bits(stride * height, 0xEE);  // padding is junk on purpose
  for (int y = 0; y < height; ++y) {
    // A bottom-up picture stores its last row first: with height 3, picture row 0 goes to memory
    // row 2.
    std::uint8_t* row =
        bits.data() + stride * static_cast<std::size_t>(top_down ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      std::uint32_t v = raw(x, y);
      switch (bpp) {
        case 1:
          // The leftmost pixel is the highest bit, so x = 1 uses 0x40. The bit is cleared before
          // it is set because the buffer starts out as junk, not zeros.
          row[x / 8] = static_cast<std::uint8_t>((row[x / 8] & ~(0x80 >> (x % 8))) |
                                                 (v ? 0x80 >> (x % 8) : 0));
          break;
        case 4:
          // An even x takes the high half of the byte and an odd x the low half, each keeping its
          // neighbour's half. The value must be below 16.
          row[x / 2] = static_cast<std::uint8_t>(x % 2 ? (row[x / 2] & 0xF0) | v
                                                       : (row[x / 2] & 0x0F) | (v << 4));
          break;
        case 8:
          row[x] = static_cast<std::uint8_t>(v);
          break;
        case 16:
          // 16-bit pixels are stored low byte first.
          row[2 * x] = static_cast<std::uint8_t>(v);
          row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
          break;
        case 24:
          // Copies the three low bytes of v, which on a little-endian machine are blue, green and
          // red in memory when v is 0xRRGGBB.
          std::memcpy(row + 3 * x, &v, 3);
          break;
        case 32:
          std::memcpy(row + 4 * x, &v, 4);
          break;
      }
    }
  }
  return bits;
}

// Red depends only on x and green only on y, so in these small pictures a swapped, shifted or
// mirrored pixel shows up as a wrong colour. Red stays at 180 or below for x up to 4, so no pixel
// is white and Ink(kWhite) finds the picture's full extent.
COLORREF PictureColor(int x, int y) {
  return RGB(static_cast<BYTE>(40 * x + 20), static_cast<BYTE>(255 - 60 * y),
             static_cast<BYTE>(x * y * 30));
}

// A colour packed under masks, and what comes back from the bits the masks keep.
std::uint32_t Pack(COLORREF c, const std::vector<DWORD>& m) {
  // Fits an 8-bit channel to the mask's width and moves it to the mask's lowest bit. Green 195
  // under 0x03E0 has 5 bits: 195 >> 3 = 24, then 24 << 5 = 0x300. A 10-bit mask shifts left by 2
  // instead, leaving the two lowest bits 0.
  auto put = [](BYTE v, DWORD mask) {
    int bits = std::popcount(mask);
    std::uint32_t q = bits >= 8 ? static_cast<std::uint32_t>(v) << (bits - 8) : v >> (8 - bits);
    return q << std::countr_zero(mask);
  };
  return put(GetRValue(c), m[0]) | put(GetGValue(c), m[1]) | put(GetBValue(c), m[2]);
}
COLORREF Quantised(COLORREF c, const std::vector<DWORD>& m) {
  // Repeats the truncation in Pack, then scales the result back to 0..255 with rounding. Green 195
  // in 5 bits becomes 24, and (24 * 255 + 15) / 31 = 197, so that is the value expected on the
  // surface. With 8 bits or more nothing is lost and the channel comes back unchanged.
  auto back = [](BYTE v, DWORD mask) {
    int bits = std::popcount(mask);
    if (bits >= 8) return v;
    std::uint32_t q = v >> (8 - bits);
    std::uint32_t full = (1u << bits) - 1;
    return static_cast<BYTE>((q * 255 + full / 2) / full);
  };
  return RGB(back(GetRValue(c), m[0]), back(GetGValue(c), m[1]), back(GetBValue(c), m[2]));
}

class DibTest : public LeakCheckedTest {};

TEST_F(DibTest, EveryDepthAndDirection) {
  struct Case {
    const char* name;
    int bpp;
    DWORD compression;
    std::vector<DWORD> masks;  // direct colour: red, green, blue
  };
  // For the BI_RGB cases the masks only build the pixels and the expected colours; they are not
  // written into the header, so the decoder has to use these layouts by default.
  const std::vector<DWORD> k555{0x7C00, 0x03E0, 0x001F};
  const std::vector<DWORD> k565{0xF800, 0x07E0, 0x001F};
  const std::vector<DWORD> k888{0xFF0000, 0x00FF00, 0x0000FF};
  const std::vector<DWORD> k888_reversed{0x0000FF, 0x00FF00, 0xFF0000};
  const std::vector<DWORD> k10{0x3FF00000, 0x000FFC00, 0x000003FF};
  const Case direct[] = {
      {"16 5-5-5", 16, BI_RGB, k555},
      {"16 5-6-5 bit fields", 16, BI_BITFIELDS, k565},
      {"24", 24, BI_RGB, k888},
      {"32", 32, BI_RGB, k888},
      {"32 bit fields, red low", 32, BI_BITFIELDS, k888_reversed},
      {"32 bit fields, 10 bits a channel", 32, BI_BITFIELDS, k10},
  };
  for (bool top_down : {false, true}) {
    for (const Case& c : direct) {
      SCOPED_TRACE(testing::Message() << c.name << (top_down ? " top-down" : " bottom-up"));
      Info info = MakeInfo(c.bpp, c.compression, kWidth, top_down ? -kHeight : kHeight, {},
                           c.compression == BI_BITFIELDS ? c.masks : std::vector<DWORD>{});
      auto bits = MakeBits(c.bpp, kWidth, kHeight, top_down,
                           [&](int x, int y) { return Pack(PictureColor(x, y), c.masks); });
      // The surface leaves a one-pixel border around the picture, so a write outside the target
      // rectangle would widen the Ink box checked below.
      Surface s(kWidth + 2, kHeight + 2);
      // Scan lines start at 0 and all kHeight of them are supplied; the return value is the number
      // of scan lines, not a success flag.
      EXPECT_EQ(SetDIBitsToDevice(s.dc(), 1, 1, kWidth, kHeight, 0, 0, 0, kHeight, bits.data(),
                                  info.get(), DIB_RGB_COLORS),
                kHeight);
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          EXPECT_EQ(s.At(x + 1, y + 1), Quantised(PictureColor(x, y), c.masks)) << x << "," << y;
        }
      }
      EXPECT_EQ(s.Ink(kWhite), (RECT{1, 1, kWidth + 1, kHeight + 1}));
    }
    // Colour tables: indices into a palette, for 1, 4 and 8 bits.
    for (int bpp : {1, 4, 8}) {
      SCOPED_TRACE(testing::Message() << bpp << (top_down ? " top-down" : " bottom-up"));
      int colours = 1 << bpp;
      std::vector<COLORREF> palette;
      for (int i = 0; i < colours; ++i)
        palette.push_back(
            RGB(static_cast<BYTE>(i * 255 / (colours - 1)), 9, static_cast<BYTE>(255 - i)));
      // The 3 * y term makes the rows differ, so a flipped picture is noticed. At 1 bit this gives
      // a checkerboard; at 4 and 8 bits the largest index is 4 + 6 = 10, well inside the table.
      auto index = [&](int x, int y) { return static_cast<std::uint32_t>((x + 3 * y) % colours); };
      Info info = MakeInfo(bpp, BI_RGB, kWidth, top_down ? -kHeight : kHeight, palette);
      auto bits = MakeBits(bpp, kWidth, kHeight, top_down, index);
      Surface s(kWidth, kHeight);
      EXPECT_EQ(SetDIBitsToDevice(s.dc(), 0, 0, kWidth, kHeight, 0, 0, 0, kHeight, bits.data(),
                                  info.get(), DIB_RGB_COLORS),
                kHeight);
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
          EXPECT_EQ(s.At(x, y), palette[index(x, y)]) << x << "," << y;
      }
    }
  }
}

TEST_F(DibTest, ShortColourTablesDrawBlackBeyondTheirEnd) {
  // The header declares one colour although 8-bit pixels can name 256. Entry 7 would start at byte
  // 40 + 28 = 68, exactly where this buffer ends, so the decoder must go by biClrUsed and not read
  // the table at that index.
  Info info = MakeInfo(8, BI_RGB, 2, 1, {RGB(1, 2, 3)});
  std::uint8_t bits[4] = {0, 7, 0, 0};
  Surface s(2, 1);
  SetDIBitsToDevice(s.dc(), 0, 0, 2, 1, 0, 0, 0, 1, bits, info.get(), DIB_RGB_COLORS);
  EXPECT_EQ(s.At(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(s.At(1, 0), RGB(0, 0, 0));
}

TEST_F(DibTest, PartialScansAndSourceRectangles) {
  // A bottom-up 4x4 DIB: scan lines count from the bottom row.
  const std::vector<DWORD> k888{0xFF0000, 0x00FF00, 0x0000FF};
  // Each row is 16 bytes, so bytes 16 to 48 of the full picture are its second and third rows in
  // memory.
  Info info = MakeInfo(32, BI_RGB, 4, 4);
  auto all =
      MakeBits(32, 4, 4, false, [&](int x, int y) { return Pack(PictureColor(x, y), k888); });
  // Only scan lines 1 and 2 (picture rows 2 and 1) are handed over.
  std::vector<std::uint8_t> middle(all.begin() + 16, all.begin() + 48);
  Surface s(4, 4);
  // The header still describes all four rows, but the pointer is to the first scan line supplied,
  // number 1. Only picture rows 1 and 2 are drawn, at their usual places, and the other rows of
  // the target stay white.
  EXPECT_EQ(
      SetDIBitsToDevice(s.dc(), 0, 0, 4, 4, 0, 0, 1, 2, middle.data(), info.get(), DIB_RGB_COLORS),
      2);
  EXPECT_EQ(s.Ink(kWhite), (RECT{0, 1, 4, 3}));
  EXPECT_EQ(s.At(0, 1), PictureColor(0, 1));
  EXPECT_EQ(s.At(3, 2), PictureColor(3, 2));
  EXPECT_EQ(
      SetDIBitsToDevice(s.dc(), 0, 0, 4, 4, 0, 0, 9, 2, middle.data(), info.get(), DIB_RGB_COLORS),
      0)
      << "scan lines past the picture";

  // The source rectangle's y counts from the bottom of a bottom-up DIB: (1, 0) 2x2 is the
  // bottom two rows, columns 1 and 2.
  Surface r(4, 4);
  // All scan lines are supplied this time, and the source rectangle selects from them. Picture row
  // 2 is the upper row of the selection, so it lands on row 0 of the target.
  SetDIBitsToDevice(r.dc(), 0, 0, 2, 2, 1, 0, 0, 4, all.data(), info.get(), DIB_RGB_COLORS);
  EXPECT_EQ(r.At(0, 0), PictureColor(1, 2));
  EXPECT_EQ(r.At(1, 1), PictureColor(2, 3));
  EXPECT_EQ(r.Ink(kWhite), (RECT{0, 0, 2, 2}));

  // StretchDIBits: the same corner of the picture, doubled.
  Surface t(8, 8);
  // The result counts the 2 source scan lines, not the 4 rows painted. Each source pixel covers a
  // 2x2 block, so (0, 0) and (1, 1) show the same colour.
  EXPECT_EQ(StretchDIBits(t.dc(), 0, 0, 4, 4, 1, 0, 2, 2, all.data(), info.get(), DIB_RGB_COLORS,
                          SRCCOPY),
            2);
  EXPECT_EQ(t.At(0, 0), PictureColor(1, 2));
  EXPECT_EQ(t.At(1, 1), PictureColor(1, 2));
  EXPECT_EQ(t.At(3, 3), PictureColor(2, 3));
  EXPECT_EQ(t.Ink(kWhite), (RECT{0, 0, 4, 4}));
  // The whole picture, upright, mirrored by a negative destination width.
  Surface u(4, 4);
  // The rectangle starts at x = 4 and runs left to 0, so target column x shows source column 3 -
  // x. The height is positive, so rows keep their order.
  StretchDIBits(u.dc(), 4, 0, -4, 4, 0, 0, 4, 4, all.data(), info.get(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(u.At(0, 0), PictureColor(3, 0));
  EXPECT_EQ(u.At(3, 3), PictureColor(0, 3));
  // Raster operations other than a copy.
  Surface v(4, 4, RGB(255, 255, 255));
  // XOR with an all-white target inverts each channel, which gives 255 minus the source value.
  StretchDIBits(v.dc(), 0, 0, 4, 4, 0, 0, 4, 4, all.data(), info.get(), DIB_RGB_COLORS, SRCINVERT);
  COLORREF c = PictureColor(1, 1);
  EXPECT_EQ(v.At(1, 1), RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)));
}

TEST_F(DibTest, DamagedHeadersAreRefused) {
  // The zero pixels would draw as black, so a damaged header that was accepted by mistake would
  // leave visible ink on the white surface. The buffer is far larger than the 64 bytes a sound 4x4
  // picture needs.
  std::vector<std::uint8_t> bits(1 << 16, 0);
  struct Case {
    const char* name;
    std::function<void(Info&)> damage;
  };
  // Each entry changes a sound 32-bit 4x4 header, so the refusal can be put down to that change.
  // INT_MIN is included because it has no positive counterpart when a top-down height is negated.
  // The zero mask case only switches the compression, since MakeInfo leaves the mask bytes at 0.
  const Case cases[] = {
      {"header size 0", [](Info& i) { i.header().biSize = 0; }},
      {"header size 39", [](Info& i) { i.header().biSize = 39; }},
      {"core header", [](Info& i) { i.header().biSize = 12; }},
      {"header size huge", [](Info& i) { i.header().biSize = 0xFFFFFFF0; }},
      {"width 0", [](Info& i) { i.header().biWidth = 0; }},
      {"negative width", [](Info& i) { i.header().biWidth = -4; }},
      {"height 0", [](Info& i) { i.header().biHeight = 0; }},
      {"height INT_MIN", [](Info& i) { i.header().biHeight = INT_MIN; }},
      {"two planes", [](Info& i) { i.header().biPlanes = 2; }},
      {"3 bits a pixel", [](Info& i) { i.header().biBitCount = 3; }},
      {"0 bits a pixel", [](Info& i) { i.header().biBitCount = 0; }},
      {"64 bits a pixel", [](Info& i) { i.header().biBitCount = 64; }},
      {"RLE8", [](Info& i) { i.header().biCompression = BI_RLE8; }},
      {"JPEG", [](Info& i) { i.header().biCompression = 4; }},
      {"bit fields on 24 bits",
       [](Info& i) {
         i.header().biBitCount = 24;
         i.header().biCompression = BI_BITFIELDS;
       }},
      {"zero mask", [](Info& i) { i.header().biCompression = BI_BITFIELDS; }},
      {"broken mask",
       [](Info& i) {
         i.header().biCompression = BI_BITFIELDS;
         // Red's bits form two separate runs, 0xF00000 and 0xF000, so the channel can't be read
         // with one shift and one width.
         const DWORD masks[3] = {0xF0F000, 0xFF00, 0xFF};
         std::memcpy(i.bytes.data() + 40, masks, 12);
       }},
      {"overlapping masks",
       [](Info& i) {
         i.header().biCompression = BI_BITFIELDS;
         // Red is one unbroken run here, but it shares the 0xFF00 byte with green.
         const DWORD masks[3] = {0xFFFF00, 0xFF00, 0xFF};
         std::memcpy(i.bytes.data() + 40, masks, 12);
       }},
      {"image size too small", [](Info& i) { i.header().biSizeImage = 10; }},
      {"huge picture",
       [](Info& i) {
         // At 4 bytes a pixel this comes to 40,000,000,000 bytes, more than a 32-bit size can
         // hold.
         i.header().biWidth = 100000;
         i.header().biHeight = 100000;
       }},
      {"wide enough to overflow", [](Info& i) { i.header().biWidth = INT_MAX; }},
      {"colour table too long",
       [](Info& i) {
         i.header().biBitCount = 8;
         // One more entry than 8-bit pixels can address.
         i.header().biClrUsed = 257;
       }},
      {"colour table absurd",
       [](Info& i) {
         i.header().biBitCount = 1;
         // At 4 bytes an entry, a table size computed in 32 bits would wrap around.
         i.header().biClrUsed = 0xFFFFFFFF;
       }},
  };
  for (const Case& c : cases) {
    Info info = MakeInfo(32, BI_RGB, 4, 4);
    c.damage(info);
    Surface s(4, 4);
    EXPECT_EQ(
        SetDIBitsToDevice(s.dc(), 0, 0, 4, 4, 0, 0, 0, 4, bits.data(), info.get(), DIB_RGB_COLORS),
        0)
        << c.name;
    EXPECT_EQ(StretchDIBits(s.dc(), 0, 0, 4, 4, 0, 0, 4, 4, bits.data(), info.get(), DIB_RGB_COLORS,
                            SRCCOPY),
              0)
        << c.name;
    // Starts as a non-null marker, so the check below proves that a refused call resets the
    // pointer to null and does not merely leave it alone.
    void* section_bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &section_bits, nullptr, 0),
              nullptr)
        << c.name;
    EXPECT_EQ(section_bits, nullptr);
    EXPECT_EQ(s.Ink(kWhite), (RECT{0, 0, 0, 0})) << c.name;
  }
  // From here the header is sound, and each call has a single bad argument: the colour mode, the
  // bits, the header pointer or the source rectangle.
  Info good = MakeInfo(32, BI_RGB, 4, 4);
  Surface s(4, 4);
  EXPECT_EQ(
      SetDIBitsToDevice(s.dc(), 0, 0, 4, 4, 0, 0, 0, 4, bits.data(), good.get(), DIB_PAL_COLORS), 0)
      << "no palettes to index";
  EXPECT_EQ(SetDIBitsToDevice(s.dc(), 0, 0, 4, 4, 0, 0, 0, 4, nullptr, good.get(), DIB_RGB_COLORS),
            0);
  EXPECT_EQ(SetDIBitsToDevice(s.dc(), 0, 0, 4, 4, 0, 0, 0, 4, bits.data(), nullptr, DIB_RGB_COLORS),
            0);
  EXPECT_EQ(StretchDIBits(s.dc(), 0, 0, 4, 4, 10, 10, 4, 4, bits.data(), good.get(), DIB_RGB_COLORS,
                          SRCCOPY),
            0)
      << "a source rectangle outside the picture";
}

TEST_F(DibTest, SectionsShareTheirBitsWithTheProgram) {
  // A 24-bit bottom-up section: the first row in memory is the bottom of the picture.
  Info info = MakeInfo(24, BI_RGB, 3, 2);
  void* bits = nullptr;
  // The pointer returned in bits is to the section's own pixels, so it is good only until the
  // section is deleted.
  HBITMAP section = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  ASSERT_NE(bits, nullptr);
  auto* bytes = static_cast<std::uint8_t*>(bits);
  // The first three bytes are the leftmost pixel of the bottom row, which GDI addresses as (0, 1).
  // Writing through the pointer must show up in GetPixel with no further call.
  bytes[0] = 0x30;  // blue
  bytes[1] = 0x20;  // green
  bytes[2] = 0x10;  // red
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, section);
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0x10, 0x20, 0x30));
  // Now the other direction: GDI writes and the program reads. The top row is second in memory, at
  // offset 12, and its third pixel is 6 bytes further on, with blue at byte 18 and red at byte 20.
  SetPixel(dc, 2, 0, RGB(0xAA, 0xBB, 0xCC));
  std::size_t stride = Stride(24, 3);
  EXPECT_EQ(bytes[stride + 6], 0xCC);
  EXPECT_EQ(bytes[stride + 8], 0xAA);
  BITMAP bm{};
  GetObjectA(section, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBits, bits);
  EXPECT_EQ(bm.bmBitsPixel, 24);
  EXPECT_EQ(bm.bmWidthBytes, static_cast<LONG>(stride));
  // Blitting out of it keeps the picture upright.
  Surface s(3, 2);
  BitBlt(s.dc(), 0, 0, 3, 2, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(s.At(0, 1), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(s.At(2, 0), RGB(0xAA, 0xBB, 0xCC));
  // Taking the section out of the DC first leaves it free for DeleteObject.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(section);

  Info top_down = MakeInfo(32, BI_RGB, 2, -2);
  // With a negative height the first pixel in memory is the top left one. This call replaces bits;
  // the older bytes pointer belongs to the deleted section and must not be used from here on.
  HBITMAP second = CreateDIBSection(nullptr, top_down.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(second, nullptr);
  // A 32-bit pixel reads as 0x00RRGGBB, the reverse channel order of a COLORREF.
  static_cast<std::uint32_t*>(bits)[0] = 0x00123456;
  dc = CreateCompatibleDC(nullptr);
  old = SelectObject(dc, second);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x12, 0x34, 0x56));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(second);

  // SetDIBitsToDevice accepts 8-bit pictures with a colour table, so this refusal belongs to
  // CreateDIBSection alone.
  Info eight = MakeInfo(8, BI_RGB, 2, 2, {RGB(0, 0, 0)});
  EXPECT_EQ(CreateDIBSection(nullptr, eight.get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr)
      << "sections are 24 or 32 bits";
}

}  // namespace

// Device-independent bitmaps: reading a BITMAPINFO strictly (a damaged header is refused,
// never trusted) and decoding its rows of 1, 4, 8, 16, 24 or 32 bits to 32-bit pixels.
//
// Left out on purpose: RLE compression, BITMAPCOREHEADER and DIB_PAL_COLORS, which need a
// palette this platform does not have; such DIBs are refused.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "win32/win32.h"

namespace gdi::dib {

struct Format {
  int width = 0;
  int height = 0;  // rows, always positive
  bool top_down = false;
  int bits_per_pixel = 0;
  std::size_t stride = 0;                // bytes per row, padded to 4
  std::array<std::uint32_t, 3> masks{};  // red, green, blue for 16 and 32 bits
  std::vector<std::uint32_t> palette;    // 0xFFRRGGBB, for 1, 4 and 8 bits

  std::size_t image_bytes() const { return stride * static_cast<std::size_t>(height); }
};

// Reads the header and colour table; nullopt when any field is out of range or unsupported.
std::optional<Format> Parse(const BITMAPINFO* info, UINT usage);

// Decodes `count` pixels of one row starting at column x0 into out (0xFFRRGGBB).
void DecodeRow(const Format& format, const std::uint8_t* row, int x0, int count,
               std::uint32_t* out);

}  // namespace gdi::dib

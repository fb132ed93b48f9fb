// DIB headers, colour tables and row decoding (see dib.h), and the calls that draw DIBs:
// SetDIBitsToDevice and StretchDIBits.
//
// Rows are numbered from the DIB's origin: the bottom row for a bottom-up DIB (positive
// biHeight), the top row for a top-down one; the source rectangle's y counts from there.
#include "gdi/dib.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "gdi/blit.h"
#include "gdi/dc.h"
#include "gdi/raster.h"

namespace gdi::dib {
namespace {

// Pixels per DIB, far above any picture a window shows and well inside pixman's int sizes.
constexpr long long kMaxPixels = 1LL << 26;
constexpr int kMaxSide = 1 << 15;

bool ValidMask(std::uint32_t mask) {
  if (mask == 0) {
    return false;
  }
  // One unbroken run of bits.
  std::uint32_t shifted = mask >> std::countr_zero(mask);
  return (shifted & (shifted + 1)) == 0;
}

std::uint32_t Channel(std::uint32_t value, std::uint32_t mask) {
  int shift = std::countr_zero(mask);
  int bits = std::popcount(mask);
  std::uint32_t v = (value & mask) >> shift;
  if (bits >= 8) {
    return v >> (bits - 8);
  }
  std::uint32_t full = (1u << bits) - 1;
  return (v * 255 + full / 2) / full;
}

}  // namespace

std::optional<Format> Parse(const BITMAPINFO* info, UINT usage) {
  if (info == nullptr || usage != DIB_RGB_COLORS) {
    return std::nullopt;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // The info header and its later versions (V2 52, V3 56, V4 108, V5 124 bytes).
  if (h.biSize != 40 && h.biSize != 52 && h.biSize != 56 && h.biSize != 108 && h.biSize != 124) {
    return std::nullopt;
  }
  if (h.biPlanes != 1 || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT_MIN) {
    return std::nullopt;
  }
  Format f;
  f.width = h.biWidth;
  f.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  f.top_down = h.biHeight < 0;
  if (f.width > kMaxSide || f.height > kMaxSide ||
      static_cast<long long>(f.width) * f.height > kMaxPixels) {
    return std::nullopt;
  }
  f.bits_per_pixel = h.biBitCount;
  switch (h.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
      if (h.biCompression != BI_RGB) {
        return std::nullopt;
      }
      break;
    case 16:
    case 32:
      if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) {
        return std::nullopt;
      }
      break;
    default:
      return std::nullopt;
  }
  f.stride = ((static_cast<std::size_t>(f.width) * h.biBitCount + 31) / 32) * 4;
  if (h.biSizeImage != 0 && h.biSizeImage < f.image_bytes()) {
    return std::nullopt;
  }

  const auto* after_header = reinterpret_cast<const std::uint8_t*>(info) + h.biSize;
  if (h.biCompression == BI_BITFIELDS) {
    // The masks follow a 40-byte header; later headers carry them at the same offset.
    const auto* masks = reinterpret_cast<const std::uint8_t*>(info) + 40;
    for (int i = 0; i < 3; ++i) {
      std::memcpy(&f.masks[static_cast<std::size_t>(i)], masks + 4 * static_cast<std::size_t>(i),
                  4);
    }
    for (std::uint32_t m : f.masks) {
      if (!ValidMask(m)) {
        return std::nullopt;
      }
    }
    if ((f.masks[0] & f.masks[1]) || (f.masks[0] & f.masks[2]) || (f.masks[1] & f.masks[2])) {
      return std::nullopt;
    }
  } else if (h.biBitCount == 16) {
    f.masks = {0x7C00, 0x03E0, 0x001F};
  } else if (h.biBitCount == 32) {
    f.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
  }
  if (h.biBitCount <= 8) {
    std::uint32_t most = 1u << h.biBitCount;
    std::uint32_t used = h.biClrUsed == 0 ? most : h.biClrUsed;
    if (used > most) {
      return std::nullopt;
    }
    f.palette.resize(most, 0xFF000000u);  // entries beyond the table draw black
    for (std::uint32_t i = 0; i < used; ++i) {
      RGBQUAD q;
      std::memcpy(&q, after_header + 4 * static_cast<std::size_t>(i), sizeof q);
      f.palette[i] = 0xFF000000u | (static_cast<std::uint32_t>(q.rgbRed) << 16) |
                     (static_cast<std::uint32_t>(q.rgbGreen) << 8) | q.rgbBlue;
    }
  }
  return f;
}

void DecodeRow(const Format& f, const std::uint8_t* row, int x0, int count, std::uint32_t* out) {
  for (int i = 0; i < count; ++i) {
    std::size_t x = static_cast<std::size_t>(x0) + static_cast<std::size_t>(i);
    std::uint32_t p = 0;
    switch (f.bits_per_pixel) {
      case 1:
        p = f.palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
        break;
      case 4:
        p = f.palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
        break;
      case 8:
        p = f.palette[row[x]];
        break;
      case 16: {
        std::uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
        p = 0xFF000000u | (Channel(v, f.masks[0]) << 16) | (Channel(v, f.masks[1]) << 8) |
            Channel(v, f.masks[2]);
        break;
      }
      case 24:
        p = 0xFF000000u | (static_cast<std::uint32_t>(row[3 * x + 2]) << 16) |
            (static_cast<std::uint32_t>(row[3 * x + 1]) << 8) | row[3 * x];
        break;
      case 32: {
        std::uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        p = 0xFF000000u | (Channel(v, f.masks[0]) << 16) | (Channel(v, f.masks[1]) << 8) |
            Channel(v, f.masks[2]);
        break;
      }
      default:
        break;
    }
    out[i] = p;
  }
}

}  // namespace gdi::dib

namespace {

// Decodes the DIB rows [first, first + rows) (numbered from the origin) and the columns
// [x0, x0 + width) into a top-down 32-bit image; `bits` holds rows from `bits_first` on.
pixman_image_t* DecodeBlock(const gdi::dib::Format& f, const void* bits, int bits_first, int x0,
                            int width, int first, int rows, std::vector<std::uint32_t>* storage) {
  storage->assign(static_cast<std::size_t>(width) * rows, 0);
  const auto* base = static_cast<const std::uint8_t*>(bits);
  for (int k = 0; k < rows; ++k) {
    int dib_row = first + k;
    // Top-down output: for a bottom-up DIB the highest row number comes first.
    int out_row = f.top_down ? k : rows - 1 - k;
    const std::uint8_t* row = base + static_cast<std::size_t>(dib_row - bits_first) * f.stride;
    gdi::dib::DecodeRow(f, row, x0, width,
                        storage->data() + static_cast<std::size_t>(out_row) * width);
  }
  return pixman_image_create_bits(PIXMAN_x8r8g8b8, width, rows, storage->data(), width * 4);
}

}  // namespace

int SetDIBitsToDevice(HDC dc, int x_dest, int y_dest, DWORD width, DWORD height, int x_src,
                      int y_src, UINT start_scan, UINT scan_lines, const void* bits,
                      const BITMAPINFO* info, UINT color_use) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr || bits == nullptr) {
    return 0;
  }
  std::optional<gdi::dib::Format> f = gdi::dib::Parse(info, color_use);
  if (!f || width > INT_MAX || height > INT_MAX || scan_lines == 0) {
    return 0;
  }
  if (start_scan >= static_cast<UINT>(f->height)) {
    return 0;
  }
  int lines =
      static_cast<int>(std::min<UINT>(scan_lines, static_cast<UINT>(f->height) - start_scan));
  int first_available = static_cast<int>(start_scan);
  // The rows and columns asked for that the DIB and the given bits both hold.
  long long row0 = std::max<long long>(y_src, first_available);
  long long row1 =
      std::min<long long>(static_cast<long long>(y_src) + height, first_available + lines);
  long long col0 = std::max<long long>(x_src, 0);
  long long col1 = std::min<long long>(static_cast<long long>(x_src) + width, f->width);
  if (row1 <= row0 || col1 <= col0) {
    return lines;
  }
  int rows = static_cast<int>(row1 - row0);
  int cols = static_cast<int>(col1 - col0);
  std::vector<std::uint32_t> storage;
  pixman_image_t* block = DecodeBlock(*f, bits, first_available, static_cast<int>(col0), cols,
                                      static_cast<int>(row0), rows, &storage);
  if (block == nullptr) {
    return 0;
  }
  // The destination's top row shows the source's top row: for a bottom-up DIB that is the
  // highest row number of the rectangle.
  int top = f->top_down ? y_dest + static_cast<int>(row0 - y_src)
                        : y_dest + static_cast<int>(static_cast<long long>(y_src) + height - row1);
  int left = x_dest + static_cast<int>(col0 - x_src);
  gdi::blit::Stretch(*d, block, gdi::blit::Rect{0, 0, cols, rows},
                     gdi::blit::Rect{left + d->OffsetX(), top + d->OffsetY(), cols, rows},
                     gdi::blit::Blend::kRop, SRCCOPY, gdi::blit::Filter::kNearest);
  pixman_image_unref(block);
  return lines;
}

int StretchDIBits(HDC dc, int x_dest, int y_dest, int dest_width, int dest_height, int x_src,
                  int y_src, int src_width, int src_height, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr || bits == nullptr) {
    return 0;
  }
  std::optional<gdi::dib::Format> f = gdi::dib::Parse(info, usage);
  if (!f || src_width == 0 || src_height == 0 || dest_width == 0 || dest_height == 0) {
    return 0;
  }
  // The source rectangle in top-down rows of the whole picture.
  long long sx0 = std::min<long long>(x_src, static_cast<long long>(x_src) + src_width);
  long long sx1 = std::max<long long>(x_src, static_cast<long long>(x_src) + src_width);
  long long sy0 = std::min<long long>(y_src, static_cast<long long>(y_src) + src_height);
  long long sy1 = std::max<long long>(y_src, static_cast<long long>(y_src) + src_height);
  if (!f->top_down) {
    long long flipped0 = f->height - sy1;
    sy1 = f->height - sy0;
    sy0 = flipped0;
  }
  long long cx0 = std::max<long long>(sx0, 0);
  long long cx1 = std::min<long long>(sx1, f->width);
  long long cy0 = std::max<long long>(sy0, 0);
  long long cy1 = std::min<long long>(sy1, f->height);
  if (cx1 <= cx0 || cy1 <= cy0) {
    return 0;
  }
  // Decode the part of the picture the rectangle covers; its origin-numbered rows are
  // [height - cy1, height - cy0) bottom-up, [cy0, cy1) top-down.
  int rows = static_cast<int>(cy1 - cy0);
  int cols = static_cast<int>(cx1 - cx0);
  int first = f->top_down ? static_cast<int>(cy0) : f->height - static_cast<int>(cy1);
  std::vector<std::uint32_t> storage;
  pixman_image_t* block =
      DecodeBlock(*f, bits, 0, static_cast<int>(cx0), cols, first, rows, &storage);
  if (block == nullptr) {
    return 0;
  }
  // The source rectangle relative to the decoded block, keeping its direction: a negative
  // source extent mirrors, and a bottom-up source counts y upwards.
  gdi::blit::Rect from{static_cast<int>(sx0 - cx0), static_cast<int>(sy0 - cy0),
                       static_cast<int>(sx1 - sx0), static_cast<int>(sy1 - sy0)};
  if (src_width < 0) {
    from.x += from.width;
    from.width = -from.width;
  }
  if (src_height < 0) {
    from.y += from.height;
    from.height = -from.height;
  }
  gdi::blit::Stretch(
      *d, block, from,
      gdi::blit::Rect{x_dest + d->OffsetX(), y_dest + d->OffsetY(), dest_width, dest_height},
      gdi::blit::Blend::kRop, rop, gdi::blit::FilterOf(*d));
  pixman_image_unref(block);
  return static_cast<int>(sy1 - sy0);
}

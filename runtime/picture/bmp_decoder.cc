// BMP decoding: BITMAPFILEHEADER and BITMAPINFOHEADER (and its longer V2 to V5
// forms) parsed here, every offset and size checked against the file before it
// is read. Uncompressed 1-, 4- and 8-bit palette images, 16-, 24- and 32-bit
// images, BI_RGB and BI_BITFIELDS, stored bottom-up or top-down.
//
// Left out on purpose: RLE compression, embedded JPEG/PNG and the OS/2 headers.
// Pictures for a box are not written that way today, and each would be another
// parser to harden; such files are refused with a message naming what they use.
//
// bfSize is not checked: writers often get it wrong and nothing depends on it.
// A palette index past the end of the palette shows black.
#include <bit>
#include <cstring>
#include <new>

#include "picture/picture.h"

namespace varnelo::picture {
namespace {

// Turns a BMP file held in memory into top-down rows of B, G, R bytes. DecodeBmp checks the
// signature, lets ParseHeader fill a Header, allocates the picture and calls DecodeRow for each
// output row. ParseHeader must succeed first: it proves that the palette and all pixel rows lie
// inside the file, and DecodeRow reads them without further bounds checks. Problems travel back as
// text, where an empty string means success, and end up in the result's error.
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiJpeg = 4;
constexpr uint32_t kBiPng = 5;

constexpr uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr uint32_t kV2HeaderSize = 52;    // with the three colour masks
constexpr uint32_t kV3HeaderSize = 56;    // and the alpha mask
constexpr uint32_t kV4HeaderSize = 108;   // BITMAPV4HEADER
constexpr uint32_t kV5HeaderSize = 124;   // BITMAPV5HEADER

// Reads little-endian at any alignment, without a bounds check: the caller must already know that
// at + 1 is inside b, or at + 3 for U32. The bytes 28 00 00 00 read by U32 give 40.
uint16_t U16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// One colour channel of a BI_BITFIELDS (or implied) layout.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t max = 0;  // largest value after shifting; 0 for an absent channel

  // Splits a mask into its position and range: 0x7C00 gives shift 10 and max 31. A zero mask
  // returns early and keeps max at 0, which Extract relies on to avoid dividing by zero.
  static Channel FromMask(uint32_t mask) {
    Channel c;
    c.mask = mask;
    if (mask == 0) {
      return c;
    }
    c.shift = std::countr_zero(mask);
    c.max = mask >> c.shift;
    return c;
  }
  // A run of ones plus one shares no bit with it: 31 & 32 is 0. The mask 0x5000 shifts down to 5,
  // and 5 & 6 is 4, so its gap is detected.
  bool Contiguous() const { return (max & (max + 1)) == 0; }
  // Scales the channel to 0..255 with rounding. For a 5-bit value of 16 that is (16 * 255 + 15) /
  // 31 = 132, and 31 gives exactly 255. The 64-bit arithmetic keeps v * 255 from overflowing even
  // for very wide masks.
  uint8_t Extract(uint32_t pixel) const {
    if (max == 0) {
      return 0;
    }
    const uint64_t v = (pixel & mask) >> shift;
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
  }
};

// What ParseHeader learned about the file, later read by DecodeRow. Offsets count from the start
// of the file, and stride is the length of a stored row, not of an output row.
struct Header {
  int64_t width = 0;
  int64_t height = 0;  // always positive here
  bool top_down = false;
  int bit_count = 0;
  uint32_t compression = kBiRgb;
  uint32_t header_size = 0;
  uint32_t colors_used = 0;
  uint32_t masks[3] = {0, 0, 0};  // red, green, blue
  size_t palette_offset = 0;
  size_t palette_entries = 0;
  size_t pixel_offset = 0;
  size_t stride = 0;
};

std::string CompressionProblem(uint32_t compression) {
  switch (compression) {
    case kBiRle8:
    case kBiRle4:
      return "RLE-compressed bitmaps are not supported; save the picture uncompressed";
    case kBiJpeg:
    case kBiPng:
      return "bitmaps holding JPEG or PNG data are not supported; use the JPEG or PNG file itself";
    default:
      return "compression " + std::to_string(compression) + " is unknown";
  }
}

// Parses and checks the headers; returns an error text or "".
std::string ParseHeader(std::span<const uint8_t> bytes, const Limits& limits, Header& h) {
  // Four bytes past the file header are enough to read the header size; the full header is checked
  // once that size is known.
  if (bytes.size() < kFileHeaderSize + 4) {
    return "the file ends inside its headers";
  }
  h.header_size = U32(bytes, kFileHeaderSize);
  if (h.header_size == 12 || h.header_size == 64) {
    return "OS/2 bitmap headers are not supported; save the picture as a Windows bitmap";
  }
  if (h.header_size != kInfoHeaderSize && h.header_size != kV2HeaderSize &&
      h.header_size != kV3HeaderSize && h.header_size != kV4HeaderSize &&
      h.header_size != kV5HeaderSize) {
    return "the bitmap header size " + std::to_string(h.header_size) + " is not a known header";
  }
  if (bytes.size() < kFileHeaderSize + h.header_size) {
    return "the file ends inside its headers";
  }

  const size_t info = kFileHeaderSize;
  const int32_t width = static_cast<int32_t>(U32(bytes, info + 4));
  const int32_t height = static_cast<int32_t>(U32(bytes, info + 8));
  const uint16_t planes = U16(bytes, info + 12);
  h.bit_count = U16(bytes, info + 14);
  h.compression = U32(bytes, info + 16);
  h.colors_used = U32(bytes, info + 32);

  if (planes != 1) {
    return "the bitmap has " + std::to_string(planes) + " planes instead of 1";
  }
  h.width = width;
  h.top_down = height < 0;
  // Widened before negation, because -2147483648 has no positive counterpart in 32 bits.
  h.height = h.top_down ? -static_cast<int64_t>(height) : height;
  // The limits have to hold before width and height enter the stride and size calculations below.
  if (std::string size_error = CheckDimensions(h.width, h.height, limits); !size_error.empty()) {
    return size_error;
  }

  switch (h.bit_count) {
    case 1:
    case 4:
    case 8:
    case 24:
      if (h.compression != kBiRgb) {
        return CompressionProblem(h.compression);
      }
      break;
    case 16:
    case 32:
      if (h.compression != kBiRgb && h.compression != kBiBitfields) {
        return CompressionProblem(h.compression);
      }
      break;
    default:
      return "a bit count of " + std::to_string(h.bit_count) + " is not supported";
  }

  size_t tables = kFileHeaderSize + h.header_size;
  if (h.compression == kBiBitfields) {
    // Offset 54 serves both layouts: the masks either follow a 40-byte header or are the first
    // fields a longer header adds after those 40 bytes.
    size_t mask_at = info + kInfoHeaderSize;
    if (h.header_size == kInfoHeaderSize) {
      // The three masks follow a BITMAPINFOHEADER, ahead of any palette.
      if (bytes.size() < tables + 12) {
        return "the file ends inside its colour masks";
      }
      // Only the separate masks move the tables on, here from 54 to 66; in longer headers they are
      // already counted in header_size.
      tables += 12;
    }
    for (int i = 0; i < 3; ++i) {
      h.masks[i] = U32(bytes, mask_at + 4 * static_cast<size_t>(i));
    }
  } else if (h.bit_count == 16) {
    // Without explicit masks, 16-bit pixels are read as 5-5-5, with the top bit ignored.
    h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
  } else if (h.bit_count == 32) {
    h.masks[0] = 0x00FF0000, h.masks[1] = 0x0000FF00, h.masks[2] = 0x000000FF;
  }

  if (h.bit_count <= 8) {
    const size_t most = size_t{1} << h.bit_count;
    if (h.colors_used > most) {
      return "the palette has " + std::to_string(h.colors_used) + " entries, more than " +
             std::to_string(h.bit_count) + " bits can index";
    }
    // A count of zero means a full palette. An 8-bit image then has 256 entries of 4 bytes, so
    // with a 40-byte header its palette ends at 54 + 1024 = 1078.
    h.palette_entries = h.colors_used != 0 ? h.colors_used : most;
    h.palette_offset = tables;
    // tables cannot exceed the file size here, as the header check above covers it, so the
    // subtraction does not wrap.
    if ((bytes.size() - tables) / 4 < h.palette_entries) {
      return "the file ends inside its palette";
    }
    tables += 4 * h.palette_entries;
  } else if (h.compression == kBiBitfields) {
    uint32_t seen = 0;
    for (uint32_t mask : h.masks) {
      const Channel c = Channel::FromMask(mask);
      // Each mask must be non-empty, free of gaps and disjoint from those before it, which seen
      // collects. A 16-bit pixel has no bits above 0xFFFF for a mask to select.
      if (mask == 0 || !c.Contiguous() || (mask & seen) != 0 ||
          (h.bit_count == 16 && mask > 0xFFFF)) {
        return "the colour masks are not three separate runs of bits inside the pixel";
      }
      seen |= mask;
    }
  }

  const uint32_t off_bits = U32(bytes, 10);
  // An offset of zero is taken to mean that the pixels start right after the headers, masks and
  // palette.
  h.pixel_offset = off_bits != 0 ? off_bits : tables;
  // The upper bound also keeps the subtraction from bytes.size() below from wrapping.
  if (h.pixel_offset < kFileHeaderSize + h.header_size || h.pixel_offset > bytes.size()) {
    return "the pixel data offset " + std::to_string(off_bits) + " lies outside the file";
  }
  // Stored rows are padded to whole 4-byte units. Five pixels of 24 bits are 120 bits: (120 + 31)
  // / 32 * 4 = 16 bytes, of which 15 hold pixels.
  h.stride = static_cast<size_t>((h.width * h.bit_count + 31) / 32 * 4);
  const uint64_t needed = static_cast<uint64_t>(h.stride) * static_cast<uint64_t>(h.height);
  if (needed > bytes.size() - h.pixel_offset) {
    return "the file holds " + std::to_string(bytes.size() - h.pixel_offset) +
           " bytes of pixels where " + std::to_string(needed) + " are needed";
  }
  return {};
}

void DecodeRow(const Header& h, std::span<const uint8_t> bytes, const uint8_t* in, uint8_t* out) {
  const int64_t width = h.width;
  if (h.bit_count <= 8) {
    const int bits = h.bit_count;
    const unsigned per_byte = 8u / static_cast<unsigned>(bits);
    const unsigned value_mask = (1u << bits) - 1;
    for (int64_t x = 0; x < width; ++x, out += 3) {
      const uint8_t byte = in[x / per_byte];
      const unsigned slot = static_cast<unsigned>(x % per_byte);
      // The leftmost pixel sits in the highest bits. With 4 bits per pixel, byte 0xA3 gives index
      // 10 for slot 0 (shift 4) and 3 for slot 1 (shift 0).
      const unsigned index = (byte >> (8 - bits * (slot + 1))) & value_mask;
      if (index < h.palette_entries) {
        std::memcpy(out, bytes.data() + h.palette_offset + size_t{4} * index,
                    3);  // RGBQUAD: B, G, R
      } else {
        out[0] = out[1] = out[2] = 0;
      }
    }
    return;
  }
  if (h.bit_count == 24) {
    // Stored 24-bit pixels are already in B, G, R order; only the pixel bytes are copied, not the
    // row padding.
    std::memcpy(out, in, static_cast<size_t>(width) * 3);
    return;
  }
  const Channel red = Channel::FromMask(h.masks[0]);
  const Channel green = Channel::FromMask(h.masks[1]);
  const Channel blue = Channel::FromMask(h.masks[2]);
  const size_t pixel_bytes = static_cast<size_t>(h.bit_count) / 8;
  for (int64_t x = 0; x < width; ++x, in += pixel_bytes, out += 3) {
    // The top byte is widened to unsigned before the shift, since moving it into bit 31 of an int
    // could overflow.
    const uint32_t pixel = pixel_bytes == 2
                               ? static_cast<uint32_t>(in[0] | (in[1] << 8))
                               : static_cast<uint32_t>(in[0]) | (in[1] << 8) | (in[2] << 16) |
                                     (static_cast<uint32_t>(in[3]) << 24);
    out[0] = blue.Extract(pixel);
    out[1] = green.Extract(pixel);
    out[2] = red.Extract(pixel);
  }
}

}  // namespace

DecodeResult DecodeBmp(std::span<const uint8_t> bytes, const Limits& limits) {
  DecodeResult result;
  result.format = Format::kBmp;
  Header h;
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
    result.error = "BMP decoding failed: the file does not start with \"BM\"";
    return result;
  }
  if (std::string problem = ParseHeader(bytes, limits, h); !problem.empty()) {
    result.error = "BMP decoding failed: " + problem;
    return result;
  }
  Picture& picture = result.picture;
  picture.width = static_cast<int>(h.width);
  picture.height = static_cast<int>(h.height);
  picture.stride = DibStride(picture.width);
  // Running out of memory becomes an ordinary decoding error with an empty picture instead of an
  // exception for the caller.
  try {
    picture.pixels.assign(picture.stride * static_cast<size_t>(picture.height), 0);
  } catch (const std::bad_alloc&) {
    result.picture = {};
    result.error = "BMP decoding failed: not enough memory for " + std::to_string(h.width) + " x " +
                   std::to_string(h.height) + " pixels";
    return result;
  }
  for (int64_t y = 0; y < h.height; ++y) {
    // Output is always top-down, so bottom-up files are read from their last stored row: with
    // height 3, output row 0 comes from stored row 2.
    const int64_t source_row = h.top_down ? y : h.height - 1 - y;
    const uint8_t* in = bytes.data() + h.pixel_offset + static_cast<size_t>(source_row) * h.stride;
    // Input and output advance by different strides, because the file's bit depth may not be 24.
    DecodeRow(h, bytes, in, picture.pixels.data() + static_cast<size_t>(y) * picture.stride);
  }
  return result;
}

}  // namespace varnelo::picture

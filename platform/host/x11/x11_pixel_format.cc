// Turning the platform's 32-bit pixels into a TrueColor visual's: one table per channel, so a
// pixel costs three lookups and the store in the server's pixel size and byte order.

#include "host/x11/x11_pixel_format.h"

#include <bit>
#include <cstring>

#include "host/pixels.h"

namespace host {
namespace {

bool LittleEndianMachine() { return std::endian::native == std::endian::little; }

// A channel's mask is one run of bits.
bool Contiguous(std::uint32_t mask) {
  // Zero has to be turned away first: countr_zero gives 32 for it, and shifting a 32-bit value by
  // 32 is undefined.
  if (mask == 0) return false;
  const std::uint32_t low = mask >> std::countr_zero(mask);
  // Adding one to an unbroken run of low bits carries past all of them: 0xF800 shifts down to
  // 0x1F, and 0x1F & 0x20 is 0. A gap stops the carry: 0x5 & 0x6 leaves 0x4.
  return (low & (low + 1)) == 0;
}

// The value of each 8-bit level under the mask: rounded to the nearest of the mask's levels.
void FillChannel(std::uint32_t mask, std::array<std::uint32_t, 256>* table) {
  const int shift = std::countr_zero(mask);
  const std::uint32_t top = mask >> shift;
  for (std::uint32_t c = 0; c < 256; ++c) {
    // Adding 127 before dividing by 255 rounds to nearest. For a five-bit mask top is 31, so 128
    // gives (3968 + 127) / 255 = 16, and 255 gives exactly 31. The product is 64-bit because a
    // wide mask times 255 would overflow 32 bits.
    const std::uint64_t level = (static_cast<std::uint64_t>(c) * top + 127) / 255;
    (*table)[c] = static_cast<std::uint32_t>(level << shift);
  }
}

std::string Describe(const X11VisualLayout& layout) {
  return std::to_string(layout.depth) + "-bit";
}

const char* ClassName(int visual_class) {
  // The order is that of the X protocol's visual class numbers, 0 to 5, which index it directly.
  static constexpr const char* kNames[] = {"StaticGray",  "GrayScale", "StaticColor",
                                           "PseudoColor", "TrueColor", "DirectColor"};
  return visual_class >= 0 && visual_class < 6 ? kNames[visual_class] : "an unknown class";
}

}  // namespace

bool X11PixelFormat::Make(const X11VisualLayout& layout, X11PixelFormat* format, std::string* why) {
  auto fail = [&](const std::string& what) {
    if (why != nullptr) *why = what;
    return false;
  };
  if (layout.visual_class != kTrueColor) {
    return fail(Describe(layout) + " colour through a colour map (" +
                ClassName(layout.visual_class) + ")");
  }
  const int bpp = layout.bits_per_pixel;
  // Refusing a pad below 8 bits also keeps scanline_pad_bytes_ at one or more, and RowBytes
  // divides by it.
  if ((bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) || layout.scanline_pad < 8 ||
      layout.scanline_pad % 8 != 0) {
    return fail(Describe(layout) + " colour in " + std::to_string(bpp) + "-bit pixels");
  }
  const std::uint32_t all = layout.red_mask | layout.green_mask | layout.blue_mask;
  const bool overlapping = (layout.red_mask & layout.green_mask) != 0 ||
                           (layout.red_mask & layout.blue_mask) != 0 ||
                           (layout.green_mask & layout.blue_mask) != 0;
  // The bpp < 32 test comes before the shift, since shifting by 32 is undefined. Mask bits above
  // the pixel size are refused because Convert's narrower stores would drop them.
  if (!Contiguous(layout.red_mask) || !Contiguous(layout.green_mask) ||
      !Contiguous(layout.blue_mask) || overlapping || (bpp < 32 && (all >> bpp) != 0)) {
    return fail(Describe(layout) + " colour with channels this program cannot tell apart");
  }
  // Built aside and copied out at the end, so a failure leaves the caller's format untouched.
  X11PixelFormat f;
  f.bytes_per_pixel_ = bpp / 8;
  f.scanline_pad_bytes_ = layout.scanline_pad / 8;
  f.most_significant_first_ = layout.most_significant_first;
  // Equal flags mean the orders differ: most significant first on a little-endian machine, or
  // least significant first on a big-endian one.
  f.swapped_ = layout.most_significant_first == LittleEndianMachine();
  f.native_ = bpp == 32 && !f.swapped_ && layout.red_mask == 0xFF0000 &&
              layout.green_mask == 0x00FF00 && layout.blue_mask == 0x0000FF;
  FillChannel(layout.red_mask, &f.red_);
  FillChannel(layout.green_mask, &f.green_);
  FillChannel(layout.blue_mask, &f.blue_);
  *format = f;
  return true;
}

int X11PixelFormat::RowBytes(int width) const {
  const int bytes = width * bytes_per_pixel_;
  // Rounds up to a whole number of pad units: five 2-byte pixels padded to 4 bytes take (10 + 3) /
  // 4 * 4 = 12.
  return (bytes + scanline_pad_bytes_ - 1) / scanline_pad_bytes_ * scanline_pad_bytes_;
}

void X11PixelFormat::Convert(const PixelsView& from, const Rect& r, unsigned char* to,
                             int to_stride) const {
  const Rect area = Intersect(r, Rect{0, 0, from.width, from.height});
  if (area.width == 0 || to == nullptr) return;
  for (int y = area.y; y < area.y + area.height; ++y) {
    const std::uint32_t* in = RowOf(from, y) + area.x;
    // The destination uses the source's coordinates, so `to` is the pixel at (0, 0) of the whole
    // image, not the corner of r.
    unsigned char* out = to + static_cast<std::ptrdiff_t>(y) * to_stride +
                         static_cast<std::ptrdiff_t>(area.x) * bytes_per_pixel_;
    switch (bytes_per_pixel_) {
      case 4:
        for (std::ptrdiff_t x = 0; x < area.width; ++x) {
          std::uint32_t p = PixelOf(in[x]);
          if (swapped_) p = __builtin_bswap32(p);
          std::memcpy(out + 4 * x, &p, 4);
        }
        break;
      case 2:
        for (std::ptrdiff_t x = 0; x < area.width; ++x) {
          auto p = static_cast<std::uint16_t>(PixelOf(in[x]));
          if (swapped_) p = __builtin_bswap16(p);
          std::memcpy(out + 2 * x, &p, 2);
        }
        break;
      case 3: {
        // Three bytes a pixel, in the server's order.
        const bool msb = most_significant_first_;
        for (std::ptrdiff_t x = 0; x < area.width; ++x) {
          const std::uint32_t p = PixelOf(in[x]);
          unsigned char* o = out + 3 * x;
          const auto b0 = static_cast<unsigned char>(p);
          const auto b1 = static_cast<unsigned char>(p >> 8);
          const auto b2 = static_cast<unsigned char>(p >> 16);
          // The bytes come from shifts of the value, so the machine's own order does not matter
          // and swapped_ is not consulted: 0x123456 goes out as 12 34 56, or as 56 34 12 with the
          // least significant first.
          o[0] = msb ? b2 : b0;
          o[1] = b1;
          o[2] = msb ? b0 : b2;
        }
        break;
      }
      // Of the sizes Make accepts, one byte is what remains, and it has no byte order to swap.
      default:
        for (int x = 0; x < area.width; ++x) out[x] = static_cast<unsigned char>(PixelOf(in[x]));
        break;
    }
  }
}

}  // namespace host

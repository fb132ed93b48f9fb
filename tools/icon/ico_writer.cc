// ICO encoding. Palette images are for displays without alpha: a pixel at
// least half covered takes the nearest palette colour of its unpremultiplied
// colour, the others are cut out by the AND mask. The 4-bit images use the
// standard 16-colour palette; the 8-bit ones a palette of the drawing's most
// frequent colours (counted at 4 bits per channel), so gradients keep their
// steps. 32-bit images store straight BGRA and a mask cut at half coverage
// for systems that ignore alpha.
#include "icon/ico_writer.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace varnelo::tools {
namespace {

// Turns finished drawings into ICO or PNG bytes, all built in memory. EncodeIco first encodes each
// image to its own byte vector, through EncodeDib or EncodePng by its storage, because the
// directory at the front must give each one's length and offset. Both encoders pass each pixel
// through Unpremultiply, since the drawings are premultiplied and neither output is. EncodeDib
// alone uses the palettes, and Put16 and Put32 write the header fields of both the DIBs and the
// ICO directory.
struct Rgba {
  uint8_t r, g, b, a;
};

// Divides each channel by alpha, rounding to nearest through the added a / 2. With alpha 128 a
// stored 64 gives (64 * 255 + 64) / 128 = 128. A channel larger than its alpha would pass 255, so
// the result is clamped before the narrowing cast.
Rgba Unpremultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  // A fully transparent pixel has no colour to recover, and going on would divide by zero.
  if (a == 0) {
    return {0, 0, 0, 0};
  }
  auto channel = [a](uint32_t c) {
    return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
  };
  return {channel((argb >> 16) & 0xFF), channel((argb >> 8) & 0xFF), channel(argb & 0xFF),
          static_cast<uint8_t>(a)};
}

struct PaletteColor {
  uint8_t r, g, b;
};

// The position of a colour is the index stored in the pixels, and EncodeDib writes the table out
// in this same order. Black has to stay at index 0, because cut-out pixels keep the index 0 they
// were initialised with.
constexpr std::array<PaletteColor, 16> kVgaPalette = {{{0, 0, 0},
                                                       {128, 0, 0},
                                                       {0, 128, 0},
                                                       {128, 128, 0},
                                                       {0, 0, 128},
                                                       {128, 0, 128},
                                                       {0, 128, 128},
                                                       {192, 192, 192},
                                                       {128, 128, 128},
                                                       {255, 0, 0},
                                                       {0, 255, 0},
                                                       {255, 255, 0},
                                                       {0, 0, 255},
                                                       {255, 0, 255},
                                                       {0, 255, 255},
                                                       {255, 255, 255}}};

// Alpha 127 is cut out and 128 is kept. FrequentColors and EncodeDib share this limit, so the
// palette is counted from just the pixels that will look a colour up in it.
constexpr uint8_t kCoverageCut = 128;

// Scans the whole palette for the smallest weighted squared distance; -1 marks that nothing has
// been compared yet. For (200, 0, 0) in the 16-colour palette, (128, 0, 0) scores 3 * 72 * 72 =
// 15552 and (255, 0, 0) scores 3 * 55 * 55 = 9075, so index 9 wins.
int Nearest(const std::vector<PaletteColor>& palette, Rgba c) {
  int best = 0;
  long best_distance = -1;
  for (size_t i = 0; i < palette.size(); ++i) {
    // Weighted towards green, as the eye is.
    const long dr = c.r - palette[i].r, dg = c.g - palette[i].g, db = c.b - palette[i].b;
    const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    // The strict comparison keeps the lowest index on a tie, so black resolves to entry 0 and not
    // to the black padding at the end of a short palette.
    if (best_distance < 0 || distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// Groups the kept pixels into coarse colour cells and returns black followed by the average colour
// of the fullest cells, up to count entries in total. Averaging the full 8-bit values lets an
// entry fall between the coarse steps.
std::vector<PaletteColor> FrequentColors(const Argb32Image& art, size_t count) {
  struct Bucket {
    long r = 0, g = 0, b = 0, n = 0;
  };
  std::vector<Bucket> buckets(4096);
  for (uint32_t p : art.pixels) {
    const Rgba c = Unpremultiply(p);
    if (c.a < kCoverageCut) {
      continue;
    }
    // The top four bits of each channel form a 12-bit index, hence the 4096 buckets: (0x12, 0x34,
    // 0x56) lands in bucket 0x135.
    Bucket& k = buckets[(c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4)];
    k.r += c.r, k.g += c.g, k.b += c.b, ++k.n;
  }
  // Stability keeps equally full buckets in index order, so the same drawing gives the same
  // palette whichever standard library sorts it.
  std::stable_sort(buckets.begin(), buckets.end(),
                   [](const Bucket& x, const Bucket& y) { return x.n > y.n; });
  // Index 0 stays black: the colour of cut-out pixels.
  std::vector<PaletteColor> palette = {{0, 0, 0}};
  for (const Bucket& k : buckets) {
    // Empty buckets sort last, so the first one ends the list; stopping there also keeps the
    // averages below from dividing by zero.
    if (k.n == 0 || palette.size() == count) {
      break;
    }
    palette.push_back({static_cast<uint8_t>(k.r / k.n), static_cast<uint8_t>(k.g / k.n),
                       static_cast<uint8_t>(k.b / k.n)});
  }
  // A drawing with few colours still gets a full table, because the header's biClrUsed of 0 tells
  // readers to expect all 256 entries before the pixels.
  palette.resize(count, PaletteColor{0, 0, 0});
  return palette;
}

// Appends the low 16 bits, least significant byte first, as ICO and DIB fields require: 0x1234
// becomes 34 12. Higher bits are dropped, which Put32 relies on for neither half since it splits
// the value itself.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Bytes per row, rounded up to the multiple of four that DIB rows need. A 48-pixel mask row holds
// 6 bytes of bits but takes (48 + 31) / 32 * 4 = 8.
size_t Stride(int width, int bits) { return (static_cast<size_t>(width) * bits + 31) / 32 * 4; }

// Builds the image as header, palette, colour rows and mask rows, with no BITMAPFILEHEADER, as ICO
// files store it. A 16-pixel image at 4 bits takes 40 + 64 + 128 + 64 = 296 bytes. At 32 bits the
// palette stays empty and adds nothing.
std::vector<uint8_t> EncodeDib(const IcoImage& image) {
  const Argb32Image& art = image.art;
  const int size = art.size;
  const int bits = image.bit_count;
  std::vector<PaletteColor> palette;
  if (bits == 4) {
    palette.assign(kVgaPalette.begin(), kVgaPalette.end());
  }
  if (bits == 8) {
    palette = FrequentColors(art, 256);
  }

  const size_t xor_stride = Stride(size, bits);
  const size_t and_stride = Stride(size, 1);
  // The zero fill matters: a mask bit of 0 means the pixel is drawn, cut-out palette pixels rely
  // on index 0, and the padding bytes are never written later.
  std::vector<uint8_t> xor_bits(xor_stride * size, 0);
  std::vector<uint8_t> and_bits(and_stride * size, 0);
  for (int y = 0; y < size; ++y) {
    const size_t row = static_cast<size_t>(size - 1 - y);  // DIBs are stored bottom-up
    for (int x = 0; x < size; ++x) {
      const Rgba c = Unpremultiply(art.pixels[static_cast<size_t>(y) * size + x]);
      const bool cut = c.a < kCoverageCut;
      if (cut) {
        // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x80 >> 2 = 0x20 in byte
        // 1.
        and_bits[row * and_stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      uint8_t* out = xor_bits.data() + row * xor_stride;
      // Cut pixels are written here too, so faint edges keep their colour and alpha for readers
      // that blend; the mask affects those that do not.
      if (bits == 32) {
        uint8_t* p = out + 4 * static_cast<size_t>(x);
        p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
      } else if (!cut) {
        const int index = Nearest(palette, c);
        if (bits == 8) {
          out[x] = static_cast<uint8_t>(index);
        } else {
          // Two pixels share a byte, the left one in the high half. Index 9 gives 0x90 at x = 4
          // and 0x09 at x = 5, both in byte 2, so the second must be OR-ed in without wiping the
          // first.
          out[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
      }
    }
  }

  std::vector<uint8_t> dib;
  Put32(dib, 40);        // biSize
  Put32(dib, size);      // biWidth
  Put32(dib, size * 2);  // biHeight: colour bitmap and mask
  Put16(dib, 1);         // biPlanes
  Put16(dib, bits);      // biBitCount
  Put32(dib, 0);         // biCompression: BI_RGB
  Put32(dib, static_cast<uint32_t>(xor_bits.size() + and_bits.size()));  // biSizeImage
  Put32(dib, 0);
  Put32(dib, 0);
  Put32(dib, 0);  // biClrUsed: all 2^bits
  Put32(dib, 0);
  for (const PaletteColor& c : palette) {
    // Palette entries are stored as blue, green, red and a reserved zero.
    dib.insert(dib.end(), {c.b, c.g, c.r, 0});
  }
  dib.insert(dib.end(), xor_bits.begin(), xor_bits.end());
  dib.insert(dib.end(), and_bits.begin(), and_bits.end());
  return dib;
}

// libpng may deliver the file in many pieces, so each call appends to the vector registered with
// png_set_write_fn.
void AppendToVector(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// libpng requires that an error handler does not return; throwing leaves the failing call.
[[noreturn]] void ThrowPngError(png_structp, png_const_charp message) {
  throw std::runtime_error(std::string("libpng: ") + message);
}

}  // namespace

std::vector<uint8_t> EncodePng(const Argb32Image& art) {
  std::vector<uint8_t> rgba;
  for (uint32_t p : art.pixels) {
    const Rgba c = Unpremultiply(p);
    rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
  }
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ThrowPngError, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    // Covers both failures: png may be null here, which libpng accepts, or it may exist without
    // its info structure.
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("libpng could not set up a writer");
  }
  // libpng is C: errors raised by the throwing handler unwind through it, so
  // the structures are destroyed on both paths here. This tool runs at build
  // time only; the readers in the product use setjmp instead.
  try {
    png_set_write_fn(png, &out, AppendToVector, nullptr);
    png_set_IHDR(png, info, art.size, art.size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < art.size; ++y) {
      png_write_row(png, rgba.data() + static_cast<size_t>(y) * art.size * 4);
    }
    // Writes the closing IEND chunk, without which the bytes in out are not a complete PNG.
    png_write_end(png, nullptr);
  } catch (...) {
    png_destroy_write_struct(&png, &info);
    throw;
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<uint8_t> EncodeIco(const std::vector<IcoImage>& images) {
  std::vector<std::vector<uint8_t>> data;
  data.reserve(images.size());
  for (const IcoImage& image : images) {
    data.push_back(image.storage == IcoStorage::kPng ? EncodePng(image.art) : EncodeDib(image));
  }
  std::vector<uint8_t> out;
  Put16(out, 0);  // idReserved
  Put16(out, 1);  // idType: icon
  Put16(out, static_cast<uint32_t>(images.size()));
  // The first image starts after the 6-byte header and one 16-byte entry per image: 6 + 16 * 10 =
  // 166 for ten images. Each entry then moves the offset on by its image's length.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const IcoImage& image = images[i];
    const int size = image.art.size;
    // The field is one byte wide, and the format reads 0 as 256.
    out.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));         // bWidth
    out.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));         // bHeight
    out.push_back(static_cast<uint8_t>(image.bit_count == 4 ? 16 : 0));  // bColorCount
    out.push_back(0);                                                    // bReserved
    Put16(out, 1);                                                       // wPlanes
    Put16(out, image.bit_count);                                         // wBitCount
    Put32(out, static_cast<uint32_t>(data[i].size()));                   // dwBytesInRes
    Put32(out, offset);                                                  // dwImageOffset
    offset += static_cast<uint32_t>(data[i].size());
  }
  // The data must follow in directory order with no gaps, or the offsets written above would point
  // to the wrong bytes.
  for (const auto& d : data) {
    out.insert(out.end(), d.begin(), d.end());
  }
  return out;
}

}  // namespace varnelo::tools

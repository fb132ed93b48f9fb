// ICO directory parsing and image decoding. Every offset and size is checked
// against the file before it is read; a damaged directory or image header is
// refused with a text naming the entry and what is wrong with it.
#include "user/icon_file.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <new>

namespace user {
namespace {

// The directory header is three 16-bit fields: reserved, type and image count.
constexpr size_t kDirHeaderSize = 6;
constexpr size_t kDirEntrySize = 16;
constexpr uint16_t kIconType = 1;
constexpr uint16_t kCursorType = 2;
// The size of a plain BITMAPINFOHEADER, and the least a DIB entry may declare.
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kBiRgb = 0;
constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Signature, IHDR length and type, its 13 bytes of data and its CRC.
constexpr size_t kPngHeaderBytes = 8 + 8 + 13 + 4;

// Little-endian, as ICO and DIB fields are: the bytes 20 01 give 0x0120. Neither this nor the two
// readers below check bounds; the caller has to have tested the size first.
uint16_t U16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
// PNG stores its integers big-endian, unlike the ICO directory around it.
uint32_t BigU32(std::span<const uint8_t> b, size_t at) {
  return (static_cast<uint32_t>(b[at]) << 24) | (static_cast<uint32_t>(b[at + 1]) << 16) |
         (static_cast<uint32_t>(b[at + 2]) << 8) | static_cast<uint32_t>(b[at + 3]);
}

bool IsPng(std::span<const uint8_t> data) {
  return data.size() >= kPngSignature.size() &&
         std::memcmp(data.data(), kPngSignature.data(), kPngSignature.size()) == 0;
}

// Takes 64 bits so that an unsigned PNG side such as 0xFFFFFFFF arrives as a large number and a
// negative DIB side stays negative; both are refused.
bool SideInRange(int64_t side) { return side >= 1 && side <= kMaxIconSide; }

// Where the parts of a DIB image lie inside the entry's data.
struct DibLayout {
  int width = 0;
  int height = 0;
  int bit_count = 0;
  // Offsets count from the start of the entry's data, not of the file. Both palette fields stay 0
  // for 24 and 32 bits.
  size_t palette_offset = 0;
  size_t palette_entries = 0;
  size_t xor_offset = 0;
  size_t xor_stride = 0;
  size_t and_stride = 0;
  bool has_mask = false;
};

// Returns an empty string when the layout is usable, else what is wrong. ParseIconFile calls it to
// validate an entry and learn its size, DecodeDib to find the parts. On success the palette, the
// colour rows and, with has_mask, the mask rows lie wholly inside data, so DecodeDib reads them
// without further checks.
std::string LayoutDib(std::span<const uint8_t> data, DibLayout& layout) {
  if (data.size() < kInfoHeaderSize) {
    return "the image is too short for a BITMAPINFOHEADER";
  }
  const uint32_t header_size = U32(data, 0);
  // Longer headers are accepted; their extra bytes are skipped because the palette or pixels are
  // looked for at header_size.
  if (header_size < kInfoHeaderSize || header_size > data.size()) {
    return "the bitmap header size " + std::to_string(header_size) + " is not usable";
  }
  const int32_t width = static_cast<int32_t>(U32(data, 4));
  const int32_t height = static_cast<int32_t>(U32(data, 8));  // colour and mask together
  const uint16_t planes = U16(data, 12);
  const uint16_t bit_count = U16(data, 14);
  const uint32_t compression = U32(data, 16);
  const uint32_t colors_used = U32(data, 32);
  // A 32 x 32 icon states a height of 64. A height of 1 halves to 0 and is refused, as is a
  // negative height.
  if (!SideInRange(width) || height <= 0 || !SideInRange(height / 2)) {
    return "the bitmap size " + std::to_string(width) + " x " + std::to_string(height) +
           " does not describe an icon of 1 to 256 pixels (the height counts the mask too)";
  }
  if (planes != 1) {
    return "the bitmap has " + std::to_string(planes) + " planes instead of 1";
  }
  if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 24 && bit_count != 32) {
    return "a bit count of " + std::to_string(bit_count) + " is not supported in icons";
  }
  if (compression != kBiRgb) {
    return "compression " + std::to_string(compression) + " is not supported in icons";
  }
  layout.width = width;
  layout.height = height / 2;
  layout.bit_count = bit_count;

  size_t at = header_size;
  if (bit_count <= 8) {
    const size_t most = size_t{1} << bit_count;
    if (colors_used > most) {
      return "the palette has " + std::to_string(colors_used) + " entries, more than " +
             std::to_string(bit_count) + " bits can index";
    }
    // A count of 0 means the full palette, for example 16 entries at 4 bits.
    layout.palette_entries = colors_used != 0 ? colors_used : most;
    layout.palette_offset = at;
    // header_size was checked against data.size(), so the subtraction cannot wrap. The same holds
    // further down, where `at` only moves past parts already found to fit.
    if ((data.size() - at) / 4 < layout.palette_entries) {
      return "the image ends inside its palette";
    }
    at += 4 * layout.palette_entries;
  }
  layout.xor_offset = at;
  // Rows are padded to whole 32-bit words. At 20 pixels and 4 bits, 80 bits round up to 3 words, a
  // stride of 12 bytes; the mask row needs 20 bits, so 1 word, 4 bytes.
  layout.xor_stride = (static_cast<size_t>(width) * bit_count + 31) / 32 * 4;
  layout.and_stride = (static_cast<size_t>(width) + 31) / 32 * 4;
  const size_t xor_bytes = layout.xor_stride * static_cast<size_t>(layout.height);
  const size_t and_bytes = layout.and_stride * static_cast<size_t>(layout.height);
  if (data.size() - at < xor_bytes) {
    return "the image ends inside its colour bitmap";
  }
  at += xor_bytes;
  layout.has_mask = data.size() - at >= and_bytes;
  // Alpha carries the shape of a 32-bit image, so its mask may be left out.
  if (!layout.has_mask && bit_count != 32) {
    return "the image ends inside its AND mask";
  }
  return {};
}

struct PngHeader {
  int width = 0;
  int height = 0;
  int bit_count = 0;
};

// Reads the IHDR fields at their fixed offsets without starting libpng: width at 16, height at 20,
// depth at 24, colour type at 25. The caller has already matched the signature. The chunk's CRC is
// not looked at here.
std::string ReadPngHeader(std::span<const uint8_t> data, PngHeader& header) {
  if (data.size() < kPngHeaderBytes || BigU32(data, 8) != 13 ||
      std::memcmp(data.data() + 12, "IHDR", 4) != 0) {
    return "the PNG image does not start with its IHDR chunk";
  }
  const uint32_t width = BigU32(data, 16);
  const uint32_t height = BigU32(data, 20);
  if (!SideInRange(width) || !SideInRange(height)) {
    return "the PNG size " + std::to_string(width) + " x " + std::to_string(height) +
           " is not an icon of 1 to 256 pixels";
  }
  const int depth = data[24];
  int channels = 0;
  switch (data[25]) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
      channels = 1;
      break;
    case PNG_COLOR_TYPE_RGB:
      channels = 3;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      channels = 2;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      channels = 4;
      break;
    default:
      return "the PNG colour type " + std::to_string(data[25]) + " is unknown";
  }
  header.width = static_cast<int>(width);
  header.height = static_cast<int>(height);
  // Bits per pixel over all channels, which lets ChooseIconEntry compare PNG and DIB entries:
  // 8-bit RGBA gives 32, an 8-bit palette image gives 8.
  header.bit_count = depth * channels;
  return {};
}

// Empty when the range does not fit. Testing the offset first keeps the subtraction from wrapping:
// in a 100-byte file, offset 90 with size 10 fits and size 11 does not.
std::span<const uint8_t> EntryData(std::span<const uint8_t> bytes, const IconEntry& entry) {
  if (entry.offset > bytes.size() || entry.size > bytes.size() - entry.offset) {
    return {};
  }
  return bytes.subspan(entry.offset, entry.size);
}

// Adding 127 before dividing by 255 rounds to the nearest value: 255 at alpha 128 gives 32767 /
// 255 = 128. No channel ends up above alpha, and alpha 0 clears the whole pixel.
uint32_t Premultiply(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (scale(r) << 16) | (scale(g) << 8) | scale(b);
}

IconImageResult DecodeDib(std::span<const uint8_t> data) {
  IconImageResult result;
  DibLayout layout;
  if (std::string problem = LayoutDib(data, layout); !problem.empty()) {
    result.error = problem;
    return result;
  }
  IconImage& image = result.image;
  image.width = layout.width;
  image.height = layout.height;
  image.pixels.assign(static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height), 0);
  // The mask follows directly after the last colour row.
  const size_t and_offset =
      layout.xor_offset + layout.xor_stride * static_cast<size_t>(layout.height);

  // One bit per pixel with the leftmost in the high bit, where 1 means transparent. For x = 10
  // that is byte 1, shifted right by 5. The row is counted as stored, bottom-up.
  auto masked = [&](size_t source_row, int x) {
    if (!layout.has_mask) {
      return false;
    }
    const uint8_t byte = data[and_offset + source_row * layout.and_stride + x / 8];
    return ((byte >> (7 - x % 8)) & 1) != 0;
  };

  // A 32-bit image whose alpha bytes are all 0 is taken to have no alpha; used as it is, it would
  // be invisible. One nonzero byte anywhere is enough to trust alpha for the whole image, so this
  // has to be settled before the first pixel is converted.
  bool any_alpha = false;
  if (layout.bit_count == 32) {
    for (int y = 0; y < layout.height && !any_alpha; ++y) {
      const size_t row = layout.xor_offset + static_cast<size_t>(y) * layout.xor_stride;
      for (int x = 0; x < layout.width; ++x) {
        if (data[row + 4 * static_cast<size_t>(x) + 3] != 0) {
          any_alpha = true;
          break;
        }
      }
    }
  }

  for (int y = 0; y < layout.height; ++y) {
    const size_t source_row = static_cast<size_t>(layout.height - 1 - y);  // stored bottom-up
    const size_t row = layout.xor_offset + source_row * layout.xor_stride;
    uint32_t* out = image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width);
    for (int x = 0; x < layout.width; ++x) {
      uint32_t b = 0, g = 0, r = 0, a = 255;
      if (layout.bit_count <= 8) {
        const int bits = layout.bit_count;
        const int per_byte = 8 / bits;
        const uint8_t byte = data[row + static_cast<size_t>(x / per_byte)];
        // The leftmost pixel sits in the high bits. At 4 bits, x = 2 shifts by 4 and takes the
        // high half of byte 1, while x = 3 shifts by 0 and takes the low half.
        const unsigned index = (byte >> (8 - bits * (x % per_byte + 1))) & ((1u << bits) - 1);
        // The palette may be shorter than the index range; an index past its end leaves the pixel
        // black.
        if (index < layout.palette_entries) {
          const size_t at = layout.palette_offset + size_t{4} * index;
          // Palette entries are 4 bytes: blue, green, red and one that is not used.
          b = data[at], g = data[at + 1], r = data[at + 2];
        }
      } else {
        const size_t at = row + static_cast<size_t>(x) * (layout.bit_count / 8);
        b = data[at], g = data[at + 1], r = data[at + 2];
        if (any_alpha) {
          a = data[at + 3];
        }
      }
      // The mask decides only when there is no alpha. With alpha present, the mask is ignored even
      // if the file has one.
      if (!any_alpha && masked(source_row, x)) {
        a = 0;
      }
      out[x] = Premultiply(a, r, g, b);
    }
  }
  return result;
}

// libpng state for one PNG entry; the caller owns it so it is always destroyed,
// whichever way the setjmp function returns.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::span<const uint8_t> input;
  size_t position = 0;
  // Filled by OnPngError before it jumps, and read by DecodePng once StartPng or ReadPngRows has
  // returned false.
  char error[256] = {};

  PngReader() = default;
  // libpng keeps a pointer to this object, and a copy would destroy the same structures twice.
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  ~PngReader() {
    if (png != nullptr) {
      png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
  }
};

// libpng requires that its error handler does not return. This one keeps the message and jumps to
// the setjmp in StartPng or ReadPngRows, whichever is running. Longer messages are cut to 255
// characters, and the zeroed last byte ends the string.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* reader = static_cast<PngReader*>(png_get_error_ptr(png));
  std::strncpy(reader->error, message != nullptr ? message : "(no message)",
               sizeof reader->error - 1);
  png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

void ReadPngBytes(png_structp png, png_bytep out, size_t length) {
  auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
  // libpng expects exactly `length` bytes or an error. position does not pass the input's size, so
  // the subtraction cannot wrap, and png_error does not return, so the copy below is not reached
  // on a short input.
  if (length > reader->input.size() - reader->position) {
    png_error(png, "the PNG image ends early");
  }
  std::memcpy(out, reader->input.data() + reader->position, length);
  reader->position += length;
}

// Reads the header into width and height and sets up 8-bit RGBA output.
bool StartPng(PngReader& reader, png_uint_32* width, png_uint_32* height) {
  // A libpng error returns here a second time with a nonzero value. The jump skips destructors, so
  // this function must not hold locals that need one; the vectors live in DecodePng, which is not
  // jumped over.
  if (setjmp(png_jmpbuf(reader.png)) != 0) {
    return false;
  }
  png_set_read_fn(reader.png, &reader, ReadPngBytes);
  // Makes libpng refuse a larger image before DecodePng allocates from its size.
  png_set_user_limits(reader.png, kMaxIconSide, kMaxIconSide);
  png_read_info(reader.png, reader.info);
  *width = png_get_image_width(reader.png, reader.info);
  *height = png_get_image_height(reader.png, reader.info);
  const png_byte color_type = png_get_color_type(reader.png, reader.info);
  // Turns palette images into RGB, widens grey below 8 bits and turns a tRNS chunk into alpha.
  // With the calls below, the supported colour types all end up as four bytes, R, G, B, A.
  png_set_expand(reader.png);
  png_set_strip_16(reader.png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(reader.png);
  }
  // Adds opaque alpha only where the image has none.
  png_set_add_alpha(reader.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(reader.png);
  // Must follow the transformations above: it updates the row size that DecodePng checks.
  png_read_update_info(reader.png, reader.info);
  return true;
}

bool ReadPngRows(PngReader& reader, png_bytep* rows) {
  // The jump target set in StartPng is dead once that function has returned, so this one sets its
  // own.
  if (setjmp(png_jmpbuf(reader.png)) != 0) {
    return false;
  }
  png_read_image(reader.png, rows);
  // Reads on to the end of the PNG, so an image cut off after its last row fails too.
  png_read_end(reader.png, nullptr);
  return true;
}

IconImageResult DecodePng(std::span<const uint8_t> data) {
  IconImageResult result;
  PngReader reader;
  reader.input = data;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnPngError, OnPngWarning);
  if (reader.png != nullptr) {
    reader.info = png_create_info_struct(reader.png);
  }
  if (reader.png == nullptr || reader.info == nullptr) {
    result.error = "libpng could not set up a reader (out of memory?)";
    return result;
  }
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  if (!StartPng(reader, &width, &height)) {
    result.error = std::string("the PNG image cannot be read: ") + reader.error;
    return result;
  }
  // Each row gets exactly width * 4 bytes below; longer rows would write past the buffer.
  if (png_get_rowbytes(reader.png, reader.info) != static_cast<size_t>(width) * 4) {
    result.error = "libpng did not deliver 32-bit rows";
    return result;
  }
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    // The rows lie back to back, so pixel i of the image is found at byte 4 * i afterwards.
    rows[y] = rgba.data() + static_cast<size_t>(y) * width * 4;
  }
  if (!ReadPngRows(reader, rows.data())) {
    result.error = std::string("the PNG image cannot be read: ") + reader.error;
    return result;
  }
  IconImage& image = result.image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint8_t* p = rgba.data() + 4 * i;
    image.pixels[i] = Premultiply(p[3], p[0], p[1], p[2]);
  }
  return result;
}

std::string EntryProblem(size_t index, const std::string& what) {
  return "icon entry " + std::to_string(index) + ": " + what;
}

}  // namespace

// One bad entry refuses the whole file. Entries read before it remain in result.file, so callers
// have to look at the error first.
IconFileResult ParseIconFile(std::span<const uint8_t> bytes) {
  IconFileResult result;
  if (bytes.size() < kDirHeaderSize) {
    result.error = "the icon file is " + std::to_string(bytes.size()) +
                   " bytes long, too short for its directory";
    return result;
  }
  const uint16_t reserved = U16(bytes, 0);
  const uint16_t type = U16(bytes, 2);
  const uint16_t count = U16(bytes, 4);
  if (reserved != 0 || (type != kIconType && type != kCursorType)) {
    result.error = "the data is not an icon file (its directory header is wrong)";
    return result;
  }
  if (type == kCursorType) {
    result.error = "the file is a cursor, not an icon";
    return result;
  }
  if (count == 0) {
    result.error = "the icon file holds no images";
    return result;
  }
  // The image data may start here at the earliest: with 3 entries, 6 + 48 = byte 54.
  const size_t directory_end = kDirHeaderSize + kDirEntrySize * count;
  if (bytes.size() < directory_end) {
    result.error =
        "the icon file ends inside its directory of " + std::to_string(count) + " entries";
    return result;
  }

  for (size_t i = 0; i < count; ++i) {
    const size_t at = kDirHeaderSize + kDirEntrySize * i;
    IconEntry entry;
    // A byte cannot hold 256, so the directory writes it as 0.
    entry.dir_width = bytes[at] == 0 ? 256 : bytes[at];
    entry.dir_height = bytes[at + 1] == 0 ? 256 : bytes[at + 1];
    entry.dir_color_count = bytes[at + 2];
    entry.dir_planes = U16(bytes, at + 4);
    entry.dir_bit_count = U16(bytes, at + 6);
    entry.size = U32(bytes, at + 8);
    entry.offset = U32(bytes, at + 12);
    if (entry.offset < directory_end || entry.offset > bytes.size() ||
        entry.size > bytes.size() - entry.offset) {
      result.error = EntryProblem(i, "its data (" + std::to_string(entry.size) + " bytes at " +
                                         std::to_string(entry.offset) +
                                         ") lies outside the file or over the directory");
      return result;
    }
    const std::span<const uint8_t> data = bytes.subspan(entry.offset, entry.size);
    std::string problem;
    // The content decides the encoding. Size and bit count come from the image's own header, while
    // the directory's claims are kept apart in the dir_ fields.
    if (IsPng(data)) {
      PngHeader header;
      problem = ReadPngHeader(data, header);
      entry.encoding = IconEncoding::kPng;
      entry.width = header.width;
      entry.height = header.height;
      entry.bit_count = header.bit_count;
    } else {
      DibLayout layout;
      problem = LayoutDib(data, layout);
      entry.encoding = IconEncoding::kDib;
      entry.width = layout.width;
      entry.height = layout.height;
      entry.bit_count = layout.bit_count;
    }
    if (!problem.empty()) {
      result.error = EntryProblem(i, problem);
      return result;
    }
    result.file.entries.push_back(entry);
  }
  return result;
}

// `bytes` has to be the same file the entry was parsed from, since the entry holds only an offset
// and a size.
IconImageResult DecodeIconImage(std::span<const uint8_t> bytes, const IconEntry& entry) {
  IconImageResult result;
  const std::span<const uint8_t> data = EntryData(bytes, entry);
  if (data.empty()) {
    result.error = "the icon entry's data lies outside the file";
    return result;
  }
  // The pixel vectors may throw when memory runs out; callers get that as an error text like other
  // failures.
  try {
    result = IsPng(data) ? DecodePng(data) : DecodeDib(data);
  } catch (const std::bad_alloc&) {
    result = {};
    result.error = "not enough memory to decode the icon image";
  }
  return result;
}

// Asked for 24 x 24 among 16, 32 and 48, it picks 32: rank 1 at distance 16 beats 48 at distance
// 48, and 16 has rank 2. An entry larger on one side and smaller on the other also has rank 2.
std::optional<size_t> ChooseIconEntry(const IconFile& file, int width, int height) {
  // Rank: 0 exact, 1 larger, 2 smaller; then distance in size; then more colours.
  struct Score {
    int rank;
    int64_t distance;
    int colours;
  };
  auto better = [](const Score& a, const Score& b) {
    if (a.rank != b.rank) {
      return a.rank < b.rank;
    }
    if (a.distance != b.distance) {
      return a.distance < b.distance;
    }
    return a.colours > b.colours;
  };
  std::optional<size_t> best;
  Score best_score{};
  for (size_t i = 0; i < file.entries.size(); ++i) {
    const IconEntry& e = file.entries[i];
    const int64_t dx = int64_t{e.width} - width;
    const int64_t dy = int64_t{e.height} - height;
    Score score{};
    if (dx == 0 && dy == 0) {
      score = {0, 0, e.bit_count};
    } else if (dx >= 0 && dy >= 0) {
      score = {1, dx + dy, e.bit_count};
    } else {
      score = {2, (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy), e.bit_count};
    }
    // Only a strictly better score replaces the best, so the earlier of two equal entries wins.
    // Without entries the result is empty.
    if (!best || better(score, best_score)) {
      best = i;
      best_score = score;
    }
  }
  return best;
}

}  // namespace user

// Reading ICO files: the directory (ICONDIR and its ICONDIRENTRY records) and
// the images it points to, each decoded to premultiplied ARGB pixels.
//
// This is the file-format half of loading an icon, with no window or handle
// in it, so it can be tested and fuzzed on its own; LoadImageA makes the icon
// handle from what it returns.
//
// Entries are DIBs (a BITMAPINFOHEADER, a palette for 1-, 4- and 8-bit images,
// the colour (XOR) bitmap and the 1-bit AND mask, both bottom-up) or complete
// PNG files. The AND mask's inverting pixels (mask 1 over a non-black colour)
// cannot be expressed in ARGB and come out transparent. Cursor files (type 2)
// are refused: nothing here loads cursors from files.
#ifndef VARNELO_PLATFORM_USER_ICON_FILE_H_
#define VARNELO_PLATFORM_USER_ICON_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace user {

enum class IconEncoding { kDib, kPng };

struct IconEntry {
  // As the directory entry states them (a stored 0 is 256 pixels).
  int dir_width = 0;
  int dir_height = 0;
  int dir_color_count = 0;
  int dir_planes = 0;
  int dir_bit_count = 0;
  uint32_t offset = 0;  // of the image data in the file
  uint32_t size = 0;    // bytes of image data
  // As the image's own header states them; these are the ones decoding uses.
  IconEncoding encoding = IconEncoding::kDib;
  int width = 0;
  int height = 0;
  int bit_count = 0;  // bits per pixel; 32 for PNG images with alpha
};

struct IconFile {
  std::vector<IconEntry> entries;
};

struct IconFileResult {
  IconFile file;
  std::string error;  // what is wrong with the file; empty when it was read
  bool ok() const { return error.empty(); }
};

// One decoded image: premultiplied 0xAARRGGBB, top row first.
struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

struct IconImageResult {
  IconImage image;
  std::string error;
  bool ok() const { return error.empty(); }
};

// The largest image side an entry may have; the directory cannot describe more.
inline constexpr int kMaxIconSide = 256;

// Reads and checks the directory and every entry's header against the file.
IconFileResult ParseIconFile(std::span<const uint8_t> bytes);

// Decodes one entry of a file that ParseIconFile accepted.
IconImageResult DecodeIconImage(std::span<const uint8_t> bytes, const IconEntry& entry);

// Picks the entry to show at width x height, as LoadImageA does: an exact
// size with the most colours first, then the closest larger size, then the
// closest smaller one; among equals the one with more colours, then the first.
// Returns nothing for an empty file.
std::optional<size_t> ChooseIconEntry(const IconFile& file, int width, int height);

}  // namespace user

#endif  // VARNELO_PLATFORM_USER_ICON_FILE_H_

// The exact-size choice goes through the platform's own ICO reader, so the theme shows the
// image the window shows; scaling and the PNG encoding use pixman and libpng.
#include "icon_export/icon_export.h"

#include <pixman.h>
#include <png.h>

#include <cstdio>
#include <memory>

#include "user/icon_file.h"

namespace varnelo::tools {
namespace {

// Takes ICO bytes through parsing, choice of an entry, decoding and, where no entry has the
// requested side, scaling. IconAtSize stops at the first failure and leaves its text in the
// result, so callers check ok() before using the pixels. WriteRgbaPng then takes that size and
// those premultiplied pixels and stores them with straight alpha. The two share no state beyond
// what the caller passes along.
constexpr int kMaxExportSide = 1024;

// Scales a premultiplied square image to size x size.
std::vector<uint32_t> Scale(const user::IconImage& from, int size) {
  std::vector<uint32_t> source = from.pixels;  // pixman wants a mutable buffer
  // pixman draws straight into this buffer and does not own it, so both vectors must outlive the
  // images wrapped around them.
  std::vector<uint32_t> out(static_cast<size_t>(size) * size);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, from.width, from.height,
                                                 source.data(), from.width * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, size, size, out.data(), size * 4);
  // The transform maps destination to source coordinates.
  const double ratio = static_cast<double>(from.width) / size;
  pixman_transform_t transform;
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(ratio),
                              pixman_double_to_fixed(ratio));
  pixman_image_set_transform(src, &transform);
  // Near the border the filter reads beyond the image. Repeating the edge pixels there keeps the
  // rim from fading into the transparent black pixman would otherwise supply.
  pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  int n_params = 0;
  // The ratio is passed as the scale so that the kernel widens when shrinking and takes in all the
  // source pixels under one output pixel. The final 4, 4 asks for 2^4 = 16 subpixel positions per
  // axis.
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &n_params, pixman_double_to_fixed(ratio), pixman_double_to_fixed(ratio), PIXMAN_KERNEL_CUBIC,
      PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 4, 4);
  pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n_params);
  // pixman_image_set_filter keeps its own copy of the parameters, so this array can go before
  // compositing.
  free(params);
  pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, size, size);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  return out;
}

// Rounds to nearest: channel 50 at alpha 100 gives (12750 + 50) / 100 = 128. Alpha must not be 0;
// WriteRgbaPng skips such pixels first.
uint8_t Unpremultiply(uint32_t channel, uint32_t alpha) {
  return static_cast<uint8_t>((channel * 255 + alpha / 2) / alpha);
}

}  // namespace

ExportedIcon IconAtSize(std::span<const uint8_t> ico, int size) {
  ExportedIcon result;
  result.size = size;
  if (size < 1 || size > kMaxExportSide) {
    result.error = "the size " + std::to_string(size) + " is outside 1 to " +
                   std::to_string(kMaxExportSide) + " pixels";
    return result;
  }
  const user::IconFileResult file = user::ParseIconFile(ico);
  if (!file.ok()) {
    result.error = "the icon file cannot be read: " + file.error;
    return result;
  }
  // The search for the largest image starts from entry 0, so an empty list has to end here.
  if (file.file.entries.empty()) {
    result.error = "the icon file holds no images";
    return result;
  }
  // The chooser may return nothing or an entry of another size, so both dimensions are compared
  // before the image counts as exact.
  std::optional<size_t> chosen = user::ChooseIconEntry(file.file, size, size);
  const bool exact = chosen && file.file.entries[*chosen].width == size &&
                     file.file.entries[*chosen].height == size;
  if (!exact) {
    // The largest image carries the most detail to scale from; the deepest among equals.
    size_t largest = 0;
    for (size_t i = 1; i < file.file.entries.size(); ++i) {
      const user::IconEntry& e = file.file.entries[i];
      const user::IconEntry& best = file.file.entries[largest];
      const int area = e.width * e.height;
      const int best_area = best.width * best.height;
      // Depth decides between equal areas only, and a full tie keeps the earlier entry. Among 48
      // pixels at 8 and 32 bits and 128 at 32, the last wins with 16384 against 2304.
      if (area > best_area || (area == best_area && e.bit_count > best.bit_count)) largest = i;
    }
    chosen = largest;
  }
  const user::IconEntry& entry = file.file.entries[*chosen];
  // Only the fallback can fail this test, as an exact match has both sides equal to size.
  if (entry.width != entry.height) {
    result.error = "the icon's image " + std::to_string(*chosen) + " is " +
                   std::to_string(entry.width) + " x " + std::to_string(entry.height) +
                   ", not square";
    return result;
  }
  const user::IconImageResult image = user::DecodeIconImage(ico, entry);
  if (!image.ok()) {
    result.error =
        "the icon's image " + std::to_string(*chosen) + " cannot be decoded: " + image.error;
    return result;
  }
  result.source_side = entry.width;
  // An exact match passes through unfiltered, so its pixels stay as decoded.
  result.pixels = exact ? image.image.pixels : Scale(image.image, size);
  return result;
}

// Opens the file first, converts the pixels in memory, then lets libpng's simplified API encode
// them. The file closes itself on each return, but a failed write leaves the truncated or partial
// file behind. There must be no more than size * size pixels, since the loop fills a buffer of
// that many.
std::string WriteRgbaPng(const std::string& path, int size, const std::vector<uint32_t>& pixels) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return "cannot create " + path + "; check that its folder exists and is writable";
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t p = pixels[i];
    const uint32_t a = p >> 24;
    uint8_t* out = &rgba[i * 4];
    out[3] = static_cast<uint8_t>(a);
    if (a == 0) continue;  // fully transparent pixels are stored as transparent black
    out[0] = Unpremultiply((p >> 16) & 0xFF, a);
    out[1] = Unpremultiply((p >> 8) & 0xFF, a);
    out[2] = Unpremultiply(p & 0xFF, a);
  }
  // The first 0 says no conversion to 8 bits is needed, the second that the rows are tightly
  // packed, and the null that there is no colour map.
  if (!png_image_write_to_stdio(&image, file.get(), 0, rgba.data(), 0, nullptr)) {
    return "cannot write " + path + ": " + image.message;
  }
  // Flushing forces buffered bytes out while a failure can still be reported; the unique_ptr
  // discards what fclose returns.
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
    return "cannot write " + path + "; check the disk is not full";
  }
  return {};
}

}  // namespace varnelo::tools

// Feeds arbitrary bytes to the ICO reader: parse the directory, decode every
// entry it accepts and choose entries for the two icon sizes. Decoded images
// must match their stated size and be premultiplied.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "user/icon_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const user::IconFileResult parsed = user::ParseIconFile(bytes);
  if (!parsed.ok()) return 0;
  for (const user::IconEntry& entry : parsed.file.entries) {
    const user::IconImageResult decoded = user::DecodeIconImage(bytes, entry);
    if (!decoded.ok()) continue;
    const user::IconImage& image = decoded.image;
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height) std::abort();
    for (uint32_t p : image.pixels) {
      const uint32_t a = p >> 24;
      if (((p >> 16) & 0xFF) > a || ((p >> 8) & 0xFF) > a || (p & 0xFF) > a) std::abort();
    }
  }
  for (int side : {16, 32}) {
    const auto chosen = user::ChooseIconEntry(parsed.file, side, side);
    if (!chosen || *chosen >= parsed.file.entries.size()) std::abort();
  }
  return 0;
}

// Feeds arbitrary bytes to the picture decoders. A decoded picture must have
// the layout the picture box relies on; anything else must come back as an
// error text, never a crash, a hang or a leak. The limits are smaller than the
// product's so that forged headers cannot make single inputs slow.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "picture/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace varnelo::picture;
  const Limits limits{.max_side = 4096, .max_pixels = 1 << 20};
  const DecodeResult result = Decode(std::span<const uint8_t>(data, size), limits);
  if (result.ok()) {
    const Picture& p = result.picture;
    if (p.width <= 0 || p.height <= 0 || p.stride != DibStride(p.width) ||
        p.pixels.size() != p.stride * static_cast<size_t>(p.height)) {
      std::abort();
    }
  } else if (!result.picture.pixels.empty()) {
    std::abort();
  }
  return 0;
}

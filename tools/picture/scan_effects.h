// Makes a clean drawing look scanned: uneven paper tone, optical softness and
// sensor noise. Deterministic: the same drawing always gives the same result.
#ifndef VARNELO_TOOLS_PICTURE_SCAN_EFFECTS_H_
#define VARNELO_TOOLS_PICTURE_SCAN_EFFECTS_H_

#include <cstdint>
#include <vector>

namespace varnelo::tools {

// Packed R, G, B bytes, top row first.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

struct ScanLook {
  double softness = 0.45;     // share of a 3x3 blur mixed into each pixel
  double noise = 4.0;         // standard deviation of the grain, in levels
  double colour_noise = 1.5;  // extra grain per channel
  double tone_swing = 3.0;    // brightness change across the sheet, in levels
  uint32_t seed = 20240611;
};

void ApplyScanLook(RgbImage& image, const ScanLook& look);

}  // namespace varnelo::tools

#endif  // VARNELO_TOOLS_PICTURE_SCAN_EFFECTS_H_

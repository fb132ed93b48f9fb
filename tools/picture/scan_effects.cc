// The scan look. The random numbers come from std::mt19937 turned into normal
// deviates here (Box-Muller) rather than by std::normal_distribution, whose
// output differs between standard libraries: the asset must not change with
// the compiler.
#include "picture/scan_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace varnelo::tools {
namespace {

class Grain {
 public:
  explicit Grain(uint32_t seed) : engine_(seed) {}
  double Next() {
    if (has_spare_) {
      has_spare_ = false;
      return spare_;
    }
    const double u1 = (engine_() + 1.0) / 4294967297.0;
    const double u2 = engine_() / 4294967296.0;
    const double r = std::sqrt(-2 * std::log(u1));
    spare_ = r * std::sin(2 * std::numbers::pi * u2);
    has_spare_ = true;
    return r * std::cos(2 * std::numbers::pi * u2);
  }

 private:
  std::mt19937 engine_;
  double spare_ = 0;
  bool has_spare_ = false;
};

uint8_t Clamp(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

void ApplyScanLook(RgbImage& image, const ScanLook& look) {
  const int w = image.width;
  const int h = image.height;
  const std::vector<uint8_t> sharp = image.rgb;
  auto at = [&](int x, int y, int c) {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return static_cast<double>(sharp[(static_cast<size_t>(y) * w + x) * 3 + c]);
  };
  Grain grain(look.seed);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Light falls off towards the lower right, as under a scanner lid.
      const double tone = look.tone_swing * (0.5 - (0.65 * x / w + 0.35 * y / h));
      const double luma_grain = look.noise * grain.Next();
      for (int c = 0; c < 3; ++c) {
        const double blur =
            (4 * at(x, y, c) +
             2 * (at(x - 1, y, c) + at(x + 1, y, c) + at(x, y - 1, c) + at(x, y + 1, c)) +
             at(x - 1, y - 1, c) + at(x + 1, y - 1, c) + at(x - 1, y + 1, c) +
             at(x + 1, y + 1, c)) /
            16.0;
        const double soft = (1 - look.softness) * at(x, y, c) + look.softness * blur;
        const double v = soft + tone + luma_grain + look.colour_noise * grain.Next();
        image.rgb[(static_cast<size_t>(y) * w + x) * 3 + c] = Clamp(v);
      }
    }
  }
}

}  // namespace varnelo::tools

// make_picture: draws the sample vehicle-registration record shown by the
// picture box, every value masked, and writes it as a baseline JPEG of 726 x 237
// pixels that looks scanned.
//
//   make_picture OUTPUT.jpg
//
// The committed forms/sample_record.jpg is its output; renew it with
//   cmake --build --preset release --target renew_picture
// The text comes from the installed CJK faces (WenQuanYi Zen Hei, whose
// asterisks read clearly at 12 pixels, else Noto Sans CJK), so another FreeType
// or face version may move pixels slightly.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>

#include <pixman.h>

#include "picture/jpeg_writer.h"
#include "picture/record_layout.h"
#include "picture/scan_effects.h"
#include "picture/text_painter.h"

namespace varnelo::tools {
namespace {

constexpr int kWidth = 726;
constexpr int kHeight = 237;
constexpr int kRowPitch = 22;  // rows are 21 pixels between 1-pixel rules
// Rules between the columns: caption, value, caption, value, caption, value.
constexpr int kColumnRules[] = {0, 96, 252, 348, 504, 600, kWidth - 1};
constexpr int kFontPixels = 12;
constexpr int kValuePadding = 6;
// Chosen so the file lands near 150 KB with this grain.
constexpr int kJpegQuality = 98;

constexpr Rgb kRuleColour{148, 150, 152};
constexpr Rgb kCaptionCell{220, 221, 219};
constexpr Rgb kValueCell{250, 250, 246};
constexpr Rgb kBlackInk{28, 28, 30};
constexpr Rgb kRedInk{214, 20, 24};

void FillRect(pixman_image_t* canvas, int x, int y, int w, int h, Rgb c) {
  // pixman's solid fills do not clip to the image; the last row runs past the bottom.
  h = std::min(h, kHeight - y);
  w = std::min(w, kWidth - x);
  if (w <= 0 || h <= 0) {
    return;
  }
  const pixman_color_t color = {static_cast<uint16_t>(c.r * 257), static_cast<uint16_t>(c.g * 257),
                                static_cast<uint16_t>(c.b * 257), 0xFFFF};
  const pixman_rectangle16_t rect = {static_cast<int16_t>(x), static_cast<int16_t>(y),
                                     static_cast<uint16_t>(w), static_cast<uint16_t>(h)};
  pixman_image_fill_rectangles(PIXMAN_OP_SRC, canvas, &color, 1, &rect);
}

void DrawRecord(pixman_image_t* canvas, const TextPainter& text) {
  FillRect(canvas, 0, 0, kWidth, kHeight, kRuleColour);
  const auto rows = RecordRows();
  for (size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    const int top = static_cast<int>(r) * kRowPitch + 1;
    const int cell_height = kRowPitch - 1;
    const int baseline =
        top + (cell_height - (text.Ascender() + text.Descender())) / 2 + text.Ascender();
    for (int f = 0; f < row.count; ++f) {
      const Field& field = row.fields[static_cast<size_t>(f)];
      const int caption_left = kColumnRules[static_cast<size_t>(2 * f)] + 1;
      const int caption_right = kColumnRules[2 * f + 1];
      const int value_left = caption_right + 1;
      // The last field of a short row runs to the right edge.
      const int value_right = f == row.count - 1 ? kColumnRules[6] : kColumnRules[2 * f + 2];
      FillRect(canvas, caption_left, top, caption_right - caption_left, cell_height, kCaptionCell);
      FillRect(canvas, value_left, top, value_right - value_left, cell_height, kValueCell);
      const int caption_width = text.Measure(field.caption);
      text.Draw(canvas, caption_left + (caption_right - caption_left - caption_width) / 2, baseline,
                field.caption, kBlackInk);
      text.Draw(canvas, value_left + kValuePadding, baseline, field.value,
                field.ink == Ink::kRed ? kRedInk : kBlackInk);
    }
  }
}

RgbImage ToRgb(pixman_image_t* canvas) {
  RgbImage image{kWidth, kHeight, {}};
  image.rgb.reserve(static_cast<size_t>(kWidth) * kHeight * 3);
  const uint32_t* bits = pixman_image_get_data(canvas);
  const int stride = pixman_image_get_stride(canvas) / 4;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t p = bits[y * stride + x];
      image.rgb.insert(image.rgb.end(), {static_cast<uint8_t>(p >> 16),
                                         static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
    }
  }
  return image;
}

}  // namespace
}  // namespace varnelo::tools

int main(int argc, char** argv) {
  using namespace varnelo::tools;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_picture OUTPUT.jpg\n");
    return 2;
  }
  try {
    const TextPainter text({"WenQuanYi Zen Hei", "Noto Sans CJK SC"}, kFontPixels);
    pixman_image_t* canvas = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, nullptr, 0);
    DrawRecord(canvas, text);
    RgbImage image = ToRgb(canvas);
    pixman_image_unref(canvas);
    ApplyScanLook(image, ScanLook{});
    const std::vector<uint8_t> jpeg = EncodeJpeg(image, kJpegQuality);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(jpeg.data()),
              static_cast<std::streamsize>(jpeg.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr,
                   "make_picture: cannot write %s; check the folder exists and is writable\n",
                   argv[1]);
      return 1;
    }
    std::printf("make_picture: %s, %zu bytes, text from %s\n", argv[1], jpeg.size(),
                text.file().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_picture: %s\n", e.what());
    return 1;
  }
  return 0;
}

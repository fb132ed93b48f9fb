// Draws UTF-8 text with a CJK face found through fontconfig and rendered by
// FreeType; glyph coverage is composited onto a pixman image.
#ifndef VARNELO_TOOLS_PICTURE_TEXT_PAINTER_H_
#define VARNELO_TOOLS_PICTURE_TEXT_PAINTER_H_

#include <pixman.h>

#include <memory>
#include <string>
#include <string_view>

namespace varnelo::tools {

struct Rgb {
  uint8_t r, g, b;
};

class TextPainter {
 public:
  // Opens the first of the families whose fontconfig match covers Chinese
  // text, at the given pixel size. Throws std::runtime_error naming what is
  // missing when none does.
  TextPainter(std::initializer_list<std::string_view> families, int pixel_size);
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  const std::string& file() const;
  int Ascender() const;
  int Descender() const;  // positive, below the baseline
  int Measure(std::string_view utf8) const;
  void Draw(pixman_image_t* canvas, int x, int baseline, std::string_view utf8, Rgb color) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace varnelo::tools

#endif  // VARNELO_TOOLS_PICTURE_TEXT_PAINTER_H_

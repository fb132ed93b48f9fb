// Font lookup and glyph drawing for the picture generator.
#include "picture/text_painter.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <stdexcept>
#include <vector>

namespace varnelo::tools {
namespace {

// Characters the record needs: if a match lacks them, it is a Latin fallback.
constexpr char32_t kProbeCharacters[] = {U'号', U'牌', U'证', U'*'};

// The lead byte alone sets the sequence length, and the loop below folds in six bits from each
// following byte.
std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // Checked before the following bytes are read, so s[i + k] stays inside the view.
    if (i + length > s.size()) {
      throw std::runtime_error("text ends inside a UTF-8 sequence");
    }
    // The shift leaves just the payload bits of a longer lead byte: for E5 8F B7, 0xE5 & 0x0F
    // gives 5, then 0x14F, then 0x53F7, which is 号.
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    out.push_back(c);
    i += length;
  }
  return out;
}

// Returns the file and face index of a family's match when it covers the probe characters.
bool FindFace(std::string_view family, std::string& file, int& index) {
  // A string_view need not end in a null byte, which fontconfig's C strings require.
  const std::string name(family);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  // Both substitutions must come before the match, which expects a completed pattern.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Fontconfig answers with the nearest font it has, even for a family that isn't installed, so a
  // match alone proves nothing; the probe below decides.
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) {
    return false;
  }
  bool usable = false;
  FcChar8* path = nullptr;
  FcCharSet* charset = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
      FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch) {
    usable = true;
    for (char32_t c : kProbeCharacters) {
      usable = usable && FcCharSetHasChar(charset, c);
    }
    if (usable) {
      // The path belongs to the match pattern, so it is copied before that is destroyed. When the
      // probe fails, file and index keep their earlier values.
      file = reinterpret_cast<const char*>(path);
      if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) {
        index = 0;
      }
    }
  }
  FcPatternDestroy(match);
  return usable;
}

}  // namespace

// Owns the FreeType handles. If the TextPainter constructor throws midway, impl_ is still
// destroyed, so the destructor has to cope with handles that are still null.
struct TextPainter::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string file;

  ~Impl() {
    // The face goes first, because closing the library also frees its faces.
    if (face != nullptr) {
      FT_Done_Face(face);
    }
    if (library != nullptr) {
      FT_Done_FreeType(library);
    }
    // The tool draws with one painter; releasing fontconfig with it keeps leak
    // checkers quiet.
    FcFini();
  }

  // Renders into the face's single glyph slot, which the next call overwrites; callers must finish
  // with one glyph before loading another.
  FT_GlyphSlot Load(char32_t c) const {
    if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
      throw std::runtime_error("FreeType cannot render U+" + std::to_string(c) + " from " + file);
    }
    return face->glyph;
  }
};

TextPainter::TextPainter(std::initializer_list<std::string_view> families, int pixel_size)
    : impl_(std::make_unique<Impl>()) {
  if (!FcInit()) {
    throw std::runtime_error("fontconfig cannot be initialised");
  }
  int index = 0;
  bool found = false;
  for (std::string_view family : families) {
    if (FindFace(family, impl_->file, index)) {
      found = true;
      break;
    }
  }
  if (!found) {
    throw std::runtime_error(
        "no installed face covers Chinese text; install fonts-noto-cjk or fonts-wqy-zenhei");
  }
  if (FT_Init_FreeType(&impl_->library) != 0) {
    throw std::runtime_error("FreeType cannot start");
  }
  if (FT_New_Face(impl_->library, impl_->file.c_str(), index, &impl_->face) != 0) {
    throw std::runtime_error("FreeType cannot open " + impl_->file);
  }
  // A width of 0 means the same as the height.
  if (FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(pixel_size)) != 0) {
    throw std::runtime_error("FreeType cannot size " + impl_->file);
  }
}

TextPainter::~TextPainter() = default;

const std::string& TextPainter::file() const { return impl_->file; }

// FreeType metrics are in 1/64 pixel; adding 63 rounds up, so 1100 (17.19 pixels) gives 18.
int TextPainter::Ascender() const {
  return static_cast<int>((impl_->face->size->metrics.ascender + 63) >> 6);
}

// FreeType counts depths below the baseline as negative, hence the sign change before rounding up:
// -300 gives 5.
int TextPainter::Descender() const {
  return static_cast<int>((-impl_->face->size->metrics.descender + 63) >> 6);
}

// Sums the same advances that move the pen in Draw, and rounds once at the end: three advances of
// 666 give 31 pixels, where rounding each would give 30.
int TextPainter::Measure(std::string_view utf8) const {
  long width = 0;
  for (char32_t c : DecodeUtf8(utf8)) {
    width += impl_->Load(c)->advance.x;
  }
  return static_cast<int>((width + 32) >> 6);
}

void TextPainter::Draw(pixman_image_t* canvas, int x, int baseline, std::string_view utf8,
                       Rgb color) const {
  // Multiplying by 257 stretches 0..255 exactly onto 0..65535.
  const pixman_color_t ink = {static_cast<uint16_t>(color.r * 257),
                              static_cast<uint16_t>(color.g * 257),
                              static_cast<uint16_t>(color.b * 257), 0xFFFF};
  pixman_image_t* source = pixman_image_create_solid_fill(&ink);
  // The pen keeps 1/64 pixel precision, so rounding errors don't build up along the text.
  long pen = static_cast<long>(x) << 6;
  for (char32_t c : DecodeUtf8(utf8)) {
    const FT_GlyphSlot glyph = impl_->Load(c);
    const FT_Bitmap& bitmap = glyph->bitmap;
    if (bitmap.width > 0 && bitmap.rows > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      // pixman wants rows padded to whole 32-bit words.
      const int stride = (static_cast<int>(bitmap.width) + 3) & ~3;
      // A glyph 13 pixels wide gets a stride of 16 bytes, four words a row; using uint32_t also
      // keeps the buffer word-aligned.
      std::vector<uint32_t> coverage(static_cast<size_t>(stride / 4) * bitmap.rows);
      auto* bytes = reinterpret_cast<uint8_t*>(coverage.data());
      for (unsigned row = 0; row < bitmap.rows; ++row) {
        // Copied by row, since FreeType's pitch can differ from the stride.
        std::memcpy(bytes + static_cast<size_t>(row) * stride,
                    bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, bitmap.width);
      }
      // The mask uses the coverage buffer in place, so it must be released before the vector goes
      // out of scope.
      pixman_image_t* mask =
          pixman_image_create_bits(PIXMAN_a8, static_cast<int>(bitmap.width),
                                   static_cast<int>(bitmap.rows), coverage.data(), stride);
      // The pen is rounded to the nearest pixel. bitmap_top counts upwards from the baseline while
      // canvas rows count down, so baseline 40 and top 15 start at row 25.
      pixman_image_composite32(PIXMAN_OP_OVER, source, mask, canvas, 0, 0, 0, 0,
                               static_cast<int>((pen + 32) >> 6) + glyph->bitmap_left,
                               baseline - glyph->bitmap_top, static_cast<int>(bitmap.width),
                               static_cast<int>(bitmap.rows));
      pixman_image_unref(mask);
    }
    // Outside the condition, so that a blank glyph such as a space still moves the pen.
    pen += glyph->advance.x;
  }
  pixman_image_unref(source);
}

}  // namespace varnelo::tools

// A realised font: one face at one pixel size with its rendering choices, its metrics in the
// terms of TEXTMETRICA, and the caches that make warm text fast: characters to glyphs (with
// the fallback face for characters the face lacks) and glyphs to rendered a8 masks.
//
// Instances are shared by every HFONT that asks for the same thing, and end (glyph caches and
// their hold on the face included) when no font handle holds them any more, directly or
// through the fallback faces of an instance that is held. Instances of one face share its
// FT_Face, each with its own FT_Size.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <pixman.h>

#include "gdi/font_faces.h"

namespace gdi::fonts {

struct FontSpec {
  FaceSource face;
  int em = 12;                    // pixels
  bool synthetic_bold = false;    // asked for bold, the face is not
  bool synthetic_italic = false;  // asked for italic, the face is not
  bool mono = false;              // NONANTIALIASED_QUALITY
  int weight = FW_NORMAL;         // the weight reported in the metrics

  bool operator==(const FontSpec& o) const {
    // The family is part of the key: a face asked for by another of its names reports that
    // name (GetTextFaceA).
    return face.SameFace(o.face) && face.family == o.face.family && em == o.em &&
           synthetic_bold == o.synthetic_bold && synthetic_italic == o.synthetic_italic &&
           mono == o.mono && weight == o.weight;
  }
};

// A rendered glyph: an a8 mask (nullptr for a blank glyph) placed at (pen x + left,
// baseline - top).
struct GlyphImage {
  pixman_image_t* mask = nullptr;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

class FontInstance;

// pixman's glyph cache, shared by every instance, so a run of text is composited in few
// calls. A mask is entered under its instance and GlyphCacheKey(glyph); an instance takes its
// own out when it ends, since one made later may be given the same address.
pixman_glyph_cache_t* GlyphCache();
inline void* GlyphCacheKey(std::uint32_t glyph) {
  // Offset by one: pixman takes a null key pair for "no glyph".
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(glyph) + 1);
}

// What one UTF-16 unit draws as.
struct CharGlyph {
  FontInstance* font = nullptr;  // the face that has it (this one or a fallback)
  std::uint32_t glyph = 0;
  int advance = 0;
  bool drawn = false;  // control characters take no room and draw nothing
};

class FontInstance {
 public:
  // The shared instance for a key with one more hold on it, which Release gives back;
  // nullptr when the face cannot be opened.
  static FontInstance* Acquire(const FontSpec& key);
  // Gives back one hold. Instances nothing holds any more are ended.
  static void Release(FontInstance* instance);
  // Ends every instance, for shutdown; holds taken before it are void afterwards (Epoch says
  // which were taken before).
  static void ReleaseAll();
  // Changes with every ReleaseAll.
  static std::uint64_t Epoch();
  // Instances alive now, for leak checks.
  static std::size_t LiveCount();
  ~FontInstance();
  FontInstance(const FontInstance&) = delete;
  FontInstance& operator=(const FontInstance&) = delete;

  const CharGlyph& Char(char16_t unit) {
    if (unit < ascii_.size() && ascii_ready_[unit]) {
      return ascii_[unit];
    }
    return LookUp(unit);
  }
  const GlyphImage& Glyph(std::uint32_t glyph);

  const FontSpec& key() const { return key_; }
  int em() const { return key_.em; }
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  int height() const { return ascent_ + descent_; }
  int external_leading() const { return external_leading_; }
  int average_width() const { return average_width_; }
  int max_width() const { return max_width_; }
  int underline_position() const { return underline_position_; }  // below the baseline
  int underline_thickness() const { return underline_thickness_; }
  int strikeout_position() const { return strikeout_position_; }  // above the baseline
  bool uses_bitmap_strike() const { return bitmap_strike_; }
  const std::string& family() const { return key_.face.family; }

  // The glyph of the hollow box drawn for a character no face has.
  static constexpr std::uint32_t kBoxGlyph = 0xFFFFFFFFu;

 private:
  FontInstance(const FontSpec& key, FT_Face face, FT_Size size);
  // The shared instance for a key without a hold (fallback faces are held by the instances
  // that draw with them).
  static FontInstance* Get(const FontSpec& key);
  // Ends the instances no font handle holds, directly or as a fallback of one that is held.
  static void EndUnheld();
  // Makes this instance's size and slant the face's own before glyphs are loaded.
  void Activate();
  const CharGlyph& LookUp(char16_t unit);
  CharGlyph Resolve(char16_t unit);
  int Advance(std::uint32_t glyph);
  GlyphImage Render(std::uint32_t glyph);
  GlyphImage RenderBox();

  FontSpec key_;
  int holds_ = 0;                         // font handles realised as this instance
  std::vector<FontInstance*> fallbacks_;  // the instances characters were found in instead
  FT_Face face_;
  FT_Size size_;
  FT_Int32 load_flags_ = 0;
  bool bitmap_strike_ = false;
  int ascent_ = 0;
  int descent_ = 0;
  int external_leading_ = 0;
  int average_width_ = 0;
  int max_width_ = 0;
  int underline_position_ = 1;
  int underline_thickness_ = 1;
  int strikeout_position_ = 0;
  std::array<CharGlyph, 128> ascii_{};
  std::array<bool, 128> ascii_ready_{};
  std::unordered_map<char16_t, CharGlyph> chars_;
  std::unordered_map<std::uint32_t, GlyphImage> glyphs_;
};

}  // namespace gdi::fonts

// Realised fonts: sizes, metrics, rendering flags, and the glyph caches (see font_instance.h).
#include "gdi/font_instance.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace gdi::fonts {
namespace {

// Widening to long long before multiplying keeps the product from overflowing a 32-bit long. An em
// size of zero or less gives 0 instead of dividing by it. Negative values are negated, rounded and
// negated back: value -1, em 8, units 16 gives v = -8 and a result of -1, where adding 8 directly
// would give 0.
int Scale(long value, int em, int units_per_em) {
  if (units_per_em <= 0) {
    return 0;
  }
  long long v = static_cast<long long>(value) * em;
  // Round half away from zero, as the metrics of a realised font are rounded.
  return static_cast<int>(v >= 0 ? (v + units_per_em / 2) / units_per_em
                                 : -((-v + units_per_em / 2) / units_per_em));
}

void FreeMask(pixman_image_t*, void* data) { std::free(data); }

// The pixels are copied into malloc memory because pixman does not own bits handed to it; FreeMask
// frees them when the image's last reference goes. The stride is in bytes and must be a multiple
// of 4. On failure the result is nullptr with nothing left allocated.
pixman_image_t* MakeMask(int width, int height, std::vector<std::uint8_t>&& pixels, int stride) {
  auto* memory = static_cast<std::uint8_t*>(std::malloc(pixels.size()));
  if (memory == nullptr) {
    return nullptr;
  }
  std::memcpy(memory, pixels.data(), pixels.size());
  pixman_image_t* image = pixman_image_create_bits(
      PIXMAN_a8, width, height, reinterpret_cast<std::uint32_t*>(memory), stride);
  if (image == nullptr) {
    std::free(memory);
    return nullptr;
  }
  pixman_image_set_destroy_function(image, FreeMask, memory);
  return image;
}

// Set once the instances have been destroyed with the process's other statics: a stock font
// ended after them has nothing left to give back.
bool registry_gone = false;
std::uint64_t epoch = 1;

struct Registry {
  std::vector<std::unique_ptr<FontInstance>> instances;
  ~Registry() {
    // Cleared by hand so that the instances' destructors run before the flag is set.
    instances.clear();
    registry_gone = true;
  }
};

std::vector<std::unique_ptr<FontInstance>>& Instances() {
  static Registry registry;
  return registry.instances;
}

}  // namespace

FontInstance* FontInstance::Acquire(const FontSpec& key) {
  FontInstance* instance = Get(key);
  // A new instance starts with no holds, so this one must be added before the next EndUnheld,
  // which would destroy it.
  if (instance != nullptr) {
    ++instance->holds_;
  }
  return instance;
}

void FontInstance::Release(FontInstance* instance) {
  // The order of the tests matters: once the registry is gone the instance is destroyed, so its
  // count must not be touched.
  if (instance == nullptr || registry_gone || --instance->holds_ > 0) {
    return;
  }
  EndUnheld();
}

void FontInstance::EndUnheld() {
  // Fallbacks may point back at the instance that uses them, so holds alone cannot tell
  // what is still in use: mark from the held instances along their fallbacks.
  std::vector<std::unique_ptr<FontInstance>>& all = Instances();
  std::unordered_set<const FontInstance*> used;
  std::vector<const FontInstance*> to_visit;
  for (const auto& instance : all) {
    if (instance->holds_ > 0) {
      to_visit.push_back(instance.get());
    }
  }
  while (!to_visit.empty()) {
    const FontInstance* instance = to_visit.back();
    to_visit.pop_back();
    // insert reports false for an instance already visited, which ends the walk when two instances
    // are each other's fallback.
    if (used.insert(instance).second) {
      to_visit.insert(to_visit.end(), instance->fallbacks_.begin(), instance->fallbacks_.end());
    }
  }
  std::erase_if(all, [&](const auto& instance) { return !used.contains(instance.get()); });
}

std::uint64_t FontInstance::Epoch() { return epoch; }

std::size_t FontInstance::LiveCount() { return registry_gone ? 0 : Instances().size(); }

FontInstance* FontInstance::Get(const FontSpec& key) {
  for (auto& instance : Instances()) {
    if (instance->key_ == key) {
      return instance.get();
    }
  }
  // From here the face reference must end up either in the new instance, whose destructor gives it
  // back, or in ReleaseFace.
  FT_Face face = AcquireFace(key.face);
  if (face == nullptr) {
    return nullptr;
  }
  FT_Size size = nullptr;
  if (FT_New_Size(face, &size) != 0) {
    ReleaseFace(face);
    return nullptr;
  }
  // The constructor may call Get itself, through Char, and append a fallback instance first. It
  // finishes before this push_back runs, so the new instance is still the last one.
  Instances().push_back(std::unique_ptr<FontInstance>(new FontInstance(key, face, size)));
  return Instances().back().get();
}

// Held instances are destroyed too, so a pointer taken earlier may be used or released only if the
// epoch still matches.
void FontInstance::ReleaseAll() {
  Instances().clear();
  ++epoch;
}

// Synthetic italics shear outlines by about 12 degrees.
constexpr FT_Matrix kShear{0x10000, 0x0366A, 0, 0x10000};

// Size and transform belong to the FT_Face, which other instances may have changed since. An
// upright instance must therefore clear the transform explicitly, or it would inherit another's
// slant.
void FontInstance::Activate() {
  FT_Activate_Size(size_);
  FT_Matrix shear = kShear;
  FT_Set_Transform(face_, key_.synthetic_italic && FT_IS_SCALABLE(face_) ? &shear : nullptr,
                   nullptr);
}

FontInstance::FontInstance(const FontSpec& key, FT_Face face, FT_Size size)
    : key_(key), face_(face), size_(size) {
  // FT_Set_Pixel_Sizes and FT_Select_Size act on the active size, so without this they would
  // resize another instance sharing the face.
  FT_Activate_Size(size_);
  int em = std::clamp(key_.em, 1, 2048);
  key_.em = em;
  if (FT_IS_SCALABLE(face_)) {
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(em));
    for (int i = 0; i < face_->num_fixed_sizes; ++i) {
      // y_ppem is in 26.6 fixed point, so an em of 12 matches a strike of 768.
      if (face_->available_sizes[i].y_ppem == em * 64L) {
        bitmap_strike_ = true;
      }
    }
  } else if (face_->num_fixed_sizes > 0) {
    // A bitmap-only face: the strike nearest the size asked for.
    int best = 0;
    for (int i = 1; i < face_->num_fixed_sizes; ++i) {
      // A strict comparison keeps the earlier strike on a tie: for em 13, heights 12 and 14 listed
      // in that order choose 12.
      if (std::abs(face_->available_sizes[i].height - em) <
          std::abs(face_->available_sizes[best].height - em)) {
        best = i;
      }
    }
    FT_Select_Size(face_, best);
    bitmap_strike_ = true;
  }
  // Synthetic italics slant outlines; a face drawn slanted leaves its upright strikes.
  if (key_.synthetic_italic && FT_IS_SCALABLE(face_)) {
    bitmap_strike_ = false;
  }
  Activate();
  load_flags_ = FT_LOAD_DEFAULT;
  // With no strike of exactly this size, or with a slant to apply, embedded bitmaps are shut out
  // and outlines are used.
  if (!bitmap_strike_ && FT_IS_SCALABLE(face_)) {
    load_flags_ |= FT_LOAD_NO_BITMAP;
  }
  load_flags_ |= key_.mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;

  int upem = face_->units_per_EM;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA));
  auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face_, FT_SFNT_POST));
  if (FT_IS_SCALABLE(face_) && upem > 0) {
    // Windows measures a TrueType face by its OS/2 win ascent and descent.
    long win_ascent = face_->ascender;
    long win_descent = -face_->descender;
    // FreeType marks a missing OS/2 table with version 0xFFFF; the face's own ascender and
    // descender then stand.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      win_ascent = os2->usWinAscent;
      win_descent = os2->usWinDescent;
    }
    ascent_ = Scale(win_ascent, em, upem);
    descent_ = Scale(win_descent, em, upem);
    if (hhea) {
      // The win ascent and descent may already cover part of the hhea line gap, so only the rest
      // counts. With a gap of 67, both heights 2288 and 2048 units per em, em 16 gives 1 pixel.
      long gap = hhea->Line_Gap - ((win_ascent + win_descent) - (hhea->Ascender - hhea->Descender));
      external_leading_ = std::max(0, Scale(gap, em, upem));
      max_width_ = Scale(hhea->advance_Width_Max, em, upem);
    }
    if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) {
      average_width_ = Scale(os2->xAvgCharWidth, em, upem);
    }
    if (post && post->underlinePosition != 0) {
      // The table's position is negative below the baseline, hence the sign change; the minimum of
      // 1 keeps the line off the baseline and visible.
      underline_position_ = std::max(1, Scale(-post->underlinePosition, em, upem));
      underline_thickness_ = std::max(1, Scale(post->underlineThickness, em, upem));
    }
    strikeout_position_ = os2 && os2->version != 0xFFFF && os2->yStrikeoutPosition > 0
                              ? Scale(os2->yStrikeoutPosition, em, upem)
                              : ascent_ / 3;
  } else {
    // Size metrics are in 26.6 fixed point; adding 32 before the shift rounds to the nearest
    // pixel.
    ascent_ = static_cast<int>((face_->size->metrics.ascender + 32) >> 6);
    descent_ = static_cast<int>((-face_->size->metrics.descender + 32) >> 6);
    max_width_ = static_cast<int>((face_->size->metrics.max_advance + 32) >> 6);
    strikeout_position_ = ascent_ / 3;
  }
  if (average_width_ == 0) {
    // Char loads glyphs, and may draw the box from ascent_, so this must follow the setting of the
    // load flags and the ascent.
    average_width_ = std::max(1, Char(u'x').advance);
  }
  if (max_width_ == 0) {
    max_width_ = em;
  }
  if (key_.synthetic_bold) {
    max_width_ += 1;
  }
}

pixman_glyph_cache_t* GlyphCache() {
  // The cache is never destroyed, so instances ended at process exit can still take their masks
  // out of it.
  static pixman_glyph_cache_t* cache = pixman_glyph_cache_create();
  return cache;
}

FontInstance::~FontInstance() {
  pixman_glyph_cache_t* cache = GlyphCache();
  for (auto& [index, glyph] : glyphs_) {
    if (glyph.mask) {
      if (cache != nullptr) pixman_glyph_cache_remove(cache, this, GlyphCacheKey(index));
      pixman_image_unref(glyph.mask);
    }
  }
  // The size must go before the face reference: closing the face frees its sizes as well.
  FT_Done_Size(size_);
  ReleaseFace(face_);
}

// Char comes here for ASCII only until the slot is filled. Later insertions leave references into
// chars_ valid, since unordered_map does not move its elements.
const CharGlyph& FontInstance::LookUp(char16_t unit) {
  if (unit < ascii_.size()) {
    ascii_[unit] = Resolve(unit);
    ascii_ready_[unit] = true;
    return ascii_[unit];
  }
  auto it = chars_.find(unit);
  if (it != chars_.end()) {
    return it->second;
  }
  return chars_.emplace(unit, Resolve(unit)).first->second;
}

CharGlyph FontInstance::Resolve(char16_t unit) {
  if (unit < 0x20 || unit == 0x7F) {
    return CharGlyph{this, 0, 0, false};
  }
  // Units are resolved one at a time, so half of a surrogate pair has no character to look up and
  // gets the box.
  bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
  if (!surrogate) {
    if (FT_UInt index = FT_Get_Char_Index(face_, unit); index != 0) {
      return CharGlyph{this, index, Advance(index), true};
    }
  }
  // The replacement character stays with this face: its own glyph above, or the box.
  if (!surrogate && unit != 0xFFFD) {
    if (std::optional<FaceSource> other =
            FallbackFace(unit, key_.weight, key_.synthetic_italic || key_.face.italic);
        other && !other->SameFace(key_.face)) {
      FontSpec fallback = key_;
      fallback.face = *other;
      // Synthesis is decided afresh for the fallback: under a weight of 700, a fallback face of
      // weight 400 is emboldened even if this face is truly bold.
      fallback.synthetic_bold = key_.weight >= FW_SEMIBOLD && other->weight < FW_SEMIBOLD;
      fallback.synthetic_italic = (key_.synthetic_italic || key_.face.italic) && !other->italic;
      if (FontInstance* font = Get(fallback)) {
        if (FT_UInt index = FT_Get_Char_Index(font->face_, unit); index != 0) {
          if (std::find(fallbacks_.begin(), fallbacks_.end(), font) == fallbacks_.end()) {
            // Recording the fallback is what keeps it alive in EndUnheld, as Get adds no hold.
            fallbacks_.push_back(font);
          }
          return CharGlyph{font, index, font->Advance(index), true};
        }
      }
    }
  }
  // The box is drawn one pixel in from the pen, so the extra 2 leaves a pixel on either side: em
  // 12 gives a box 6 wide and an advance of 8.
  return CharGlyph{this, kBoxGlyph, Glyph(kBoxGlyph).width + 2, true};
}

int FontInstance::Advance(std::uint32_t glyph) {
  Activate();
  if (FT_Load_Glyph(face_, glyph, load_flags_) != 0) {
    return 0;
  }
  int advance = static_cast<int>((face_->glyph->advance.x + 32) >> 6);
  // The extra pixel makes room for the one that synthetic bold adds to the glyph in Render.
  return advance + (key_.synthetic_bold ? 1 : 0);
}

const GlyphImage& FontInstance::Glyph(std::uint32_t glyph) {
  auto it = glyphs_.find(glyph);
  if (it != glyphs_.end()) {
    return it->second;
  }
  // A glyph that fails to render is stored as blank too, so it is not tried again.
  return glyphs_.emplace(glyph, glyph == kBoxGlyph ? RenderBox() : Render(glyph)).first->second;
}

GlyphImage FontInstance::Render(std::uint32_t glyph) {
  Activate();
  if (FT_Load_Glyph(face_, glyph, load_flags_) != 0) {
    return {};
  }
  FT_GlyphSlot slot = face_->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // Windows' synthetic bold widens each stem by one pixel.
    if (key_.synthetic_bold) {
      // 64 is one pixel in 26.6 units. The outline must be widened before it is rendered.
      FT_Outline_EmboldenXY(&slot->outline, 64, 0);
    }
    if (FT_Render_Glyph(slot, key_.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) {
      return {};
    }
  } else if (slot->format == FT_GLYPH_FORMAT_BITMAP && key_.synthetic_bold) {
    // The slot's bitmap may belong to the font driver, so the slot needs its own copy before it is
    // changed; if that fails the glyph stays unemboldened.
    if (FT_GlyphSlot_Own_Bitmap(slot) == 0) {
      FT_Bitmap_Embolden(Library(), &slot->bitmap, 64, 0);
    }
  }
  const FT_Bitmap& bitmap = slot->bitmap;
  int width = static_cast<int>(bitmap.width);
  int height = static_cast<int>(bitmap.rows);
  GlyphImage image;
  image.left = slot->bitmap_left;
  image.top = slot->bitmap_top;
  // A glyph without pixels, such as a space, keeps a null mask.
  if (width <= 0 || height <= 0 || bitmap.buffer == nullptr) {
    return image;
  }
  // Rows are padded to the 4-byte multiple pixman requires: a width of 9 gives a stride of 12.
  int stride = (width + 3) & ~3;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * height, 0);
  int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
  int grays = bitmap.num_grays > 1 ? bitmap.num_grays : 256;
  for (int y = 0; y < height; ++y) {
    // A negative pitch means the rows are stored bottom up, so in a bitmap of 10 rows the top one
    // is read from stored row 9.
    const std::uint8_t* src =
        bitmap.buffer + static_cast<std::ptrdiff_t>(bitmap.pitch < 0 ? height - 1 - y : y) * pitch;
    std::uint8_t* dst = pixels.data() + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_MONO:
          // The leftmost pixel is the highest bit: x = 10 tests 0x20 in byte 1.
          dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
          break;
        case FT_PIXEL_MODE_GRAY:
          // Stretches the bitmap's gray levels to the full range: with 4 levels, 3 becomes 255 and
          // 1 becomes 85.
          dst[x] = static_cast<std::uint8_t>(src[x] * 255 / (grays - 1));
          break;
        default:
          dst[x] = 0;  // colour and LCD bitmaps are never asked for
          break;
      }
    }
  }
  image.mask = MakeMask(width, height, std::move(pixels), stride);
  // The size stays 0 when the mask could not be made, so width and height agree with a null mask.
  if (image.mask) {
    image.width = width;
    image.height = height;
  }
  return image;
}

GlyphImage FontInstance::RenderBox() {
  int width = std::max(4, (key_.em + 1) / 2);
  // Needs ascent_ to be set already; an ascent of 12 gives a box 9 high.
  int height = std::max(4, ascent_ * 3 / 4);
  int stride = (width + 3) & ~3;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (y == 0 || y == height - 1 || x == 0 || x == width - 1) {
        pixels[y * stride + x] = 255;
      }
    }
  }
  GlyphImage image;
  image.left = 1;
  // With top equal to the height, the box stands on the baseline.
  image.top = height;
  image.mask = MakeMask(width, height, std::move(pixels), stride);
  if (image.mask) {
    image.width = width;
    image.height = height;
  }
  return image;
}

}  // namespace gdi::fonts

// Text output and measurement: TextOutA, ExtTextOutA (ETO_OPAQUE, ETO_CLIPPED, the dx
// array), GetTextExtentExPointA and GetTextExtentPoint32A, and the glyph compositing under
// them.
//
// The dx array of ExtTextOutA has one entry per byte, as for every ANSI text call: the
// advance of a double-byte character is the sum of its two entries.
//
// Extents are summed in 64 bits; one wider than INT_MAX pixels (some hundred million
// characters) is reported as INT_MAX, in the total and in each partial extent from there on,
// so a caller's sums never wrap into negative widths. Drawing places only the glyphs near
// the clip: a text running far past the right edge costs its measuring, not its glyphs.
#include <algorithm>
#include <climits>

#include "gdi/font.h"
#include "gdi/raster.h"
#include "gdi/text_render.h"
#include "kernel/gbk.h"

namespace gdi::text {

UnitReader::UnitReader(const char* text, int count)
    : text_(text), size_(text == nullptr || count <= 0 ? 0 : static_cast<std::size_t>(count)) {}

std::span<const Unit> UnitReader::Next() {
  if (replay_) {
    replay_ = false;
    pos_ = size_;
    return {units_.data(), whole_};
  }
  const std::size_t start = pos_;
  std::size_t n = 0;
  while (n < kBatch && pos_ < size_) {
    const std::size_t length = gbk::CharLength(text_, size_, pos_);
    units_[n++] = Unit{u'\0', static_cast<std::uint8_t>(length), static_cast<int>(pos_)};
    pos_ += length;
  }
  if (n == 0) {
    return {};
  }
  // The batch ends on a character boundary, so decoding it alone gives the same units as
  // decoding the whole text.
  const int decoded = MultiByteToWideChar(CP_ACP, 0, text_ + start, static_cast<int>(pos_ - start),
                                          wide_.data(), static_cast<int>(kBatch));
  for (std::size_t i = 0; i < n; ++i) {
    units_[i].unit = static_cast<int>(i) < decoded ? wide_[i] : char16_t{0xFFFD};
  }
  whole_ = start == 0 && pos_ == size_ ? n : 0;
  return {units_.data(), n};
}

void UnitReader::Rewind() {
  pos_ = 0;
  replay_ = whole_ > 0;
}

void Decode(const char* text, int count, std::vector<Unit>* out) {
  out->clear();
  UnitReader reader(text, count);
  for (auto batch = reader.Next(); !batch.empty(); batch = reader.Next()) {
    out->insert(out->end(), batch.begin(), batch.end());
  }
}

int Saturate(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

int ClampCoordinate(std::int64_t v) {
  constexpr std::int64_t kFar = std::int64_t{1} << 29;
  return static_cast<int>(std::clamp(v, -kFar, kFar));
}

void DrawGlyphs(Dc& dc, std::span<const Placed> glyphs, int baseline, COLORREF color) {
  if (glyphs.empty()) {
    return;
  }
  raster::ClippedTarget target(dc);
  // The glyphs gathered into one mask, then the text colour through it.
  pixman_glyph_cache_t* cache = fonts::GlyphCache();
  if (!target.visible() || cache == nullptr) {
    return;
  }
  pixman_color_t c = raster::PixmanColor(color);
  pixman_image_t* solid = pixman_image_create_solid_fill(&c);
  constexpr std::size_t kRun = 256;
  std::array<pixman_glyph_t, kRun> run;
  std::size_t n = 0;
  auto composite = [&] {
    if (n == 0) {
      return;
    }
    pixman_box32_t ink;
    pixman_glyph_get_extents(cache, static_cast<int>(n), run.data(), &ink);
    pixman_composite_glyphs(PIXMAN_OP_OVER, solid, target.image(), PIXMAN_a8, 0, 0, ink.x1, ink.y1,
                            ink.x1, ink.y1, ink.x2 - ink.x1, ink.y2 - ink.y1, cache,
                            static_cast<int>(n), run.data());
    target.Damage(ink);
    n = 0;
  };
  pixman_glyph_cache_freeze(cache);
  for (const Placed& p : glyphs) {
    if (!p.glyph.drawn) {
      continue;
    }
    const fonts::GlyphImage& g = p.glyph.font->Glyph(p.glyph.glyph);
    if (g.mask == nullptr) {
      continue;
    }
    void* key = fonts::GlyphCacheKey(p.glyph.glyph);
    const void* cached = pixman_glyph_cache_lookup(cache, p.glyph.font, key);
    if (cached == nullptr) {
      cached = pixman_glyph_cache_insert(cache, p.glyph.font, key, -g.left, g.top, g.mask);
    }
    if (cached == nullptr) {
      continue;
    }
    run[n++] = pixman_glyph_t{p.x, baseline, cached};
    if (n == kRun) {
      composite();
    }
  }
  composite();
  pixman_glyph_cache_thaw(cache);
  pixman_image_unref(solid);
}

void DrawBar(Dc& dc, std::int64_t left, std::int64_t right, int top, int thickness,
             COLORREF color) {
  raster::Fill(dc, Region32(ClampCoordinate(left), top, ClampCoordinate(right), top + thickness),
               color);
}

}  // namespace gdi::text

namespace {

using gdi::text::Unit;
using gdi::text::UnitReader;

// The advance of a unit: the font's, or from the dx array when there is one.
std::int64_t AdvanceOf(gdi::fonts::FontInstance& font, const Unit& u, const INT* dx) {
  if (dx == nullptr) {
    return font.Char(u.unit).advance;
  }
  std::int64_t a = 0;
  for (int k = 0; k < u.length; ++k) {
    a += dx[u.byte + k];
  }
  return a;
}

}  // namespace

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count,
                 const INT* dx) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr || (count > 0 && text == nullptr) || count > INT_MAX) {
    return FALSE;
  }
  gdi::fonts::FontInstance* font = gdi::FontOf(*d);
  if (font == nullptr) {
    return FALSE;
  }
  const gdi::DcState& s = d->state;
  const int length = static_cast<int>(count);

  if ((options & ETO_OPAQUE) && rect) {
    gdi::raster::Fill(
        *d, gdi::raster::SurfaceRect(*d, rect->left, rect->top, rect->right, rect->bottom),
        s.bk_color);
  }
  // The alignment needs the width before the first glyph is placed: one pass to measure,
  // one to draw.
  std::int64_t width = 0;
  UnitReader reader(text, length);
  for (auto batch = reader.Next(); !batch.empty(); batch = reader.Next()) {
    for (const Unit& u : batch) {
      width += AdvanceOf(*font, u, dx);
    }
  }

  UINT align = s.text_align;
  bool update_cp = (align & TA_UPDATECP) != 0;
  if (update_cp) {
    x = s.position.x;
    y = s.position.y;
  }
  std::int64_t left = x;
  if ((align & TA_CENTER) == TA_CENTER) {
    left = x - width / 2;
  } else if (align & TA_RIGHT) {
    left = x - width;
  }
  std::int64_t top = y;
  if ((align & TA_BASELINE) == TA_BASELINE) {
    top -= font->ascent();
  } else if (align & TA_BOTTOM) {
    top -= font->height();
  }
  if (update_cp) {
    if ((align & TA_CENTER) == TA_CENTER) {
      // the current position stays where it is
    } else if (align & TA_RIGHT) {
      d->state.position.x = gdi::text::Saturate(x - width);
    } else {
      d->state.position.x = gdi::text::Saturate(x + width);
    }
  }

  std::optional<gdi::Dc::TemporaryClip> clip;
  if ((options & ETO_CLIPPED) && rect) {
    clip.emplace(*d,
                 gdi::raster::SurfaceRect(*d, rect->left, rect->top, rect->right, rect->bottom));
  }
  const std::int64_t sx = left + d->OffsetX();
  const int sy = gdi::text::ClampCoordinate(top + d->OffsetY());
  const int right = gdi::text::ClampCoordinate(sx + width);
  if (s.bk_mode == OPAQUE && width > 0) {
    gdi::raster::Fill(*d,
                      gdi::Region32(gdi::text::ClampCoordinate(sx), sy, right, sy + font->height()),
                      s.bk_color);
  }

  // A glyph's ink stays within a couple of ems of its pen position (bearings, synthetic
  // italic and bold); glyphs farther from the clip than that are not placed at all.
  const pixman_box32_t visible = d->Clip().extents();
  const std::int64_t margin = 2 * (std::int64_t{font->em()} + font->max_width()) + 8;
  const std::int64_t near_left = visible.x1 - margin;
  const std::int64_t near_right = visible.x2 + margin;
  const int baseline = sy + font->ascent();
  std::array<gdi::text::Placed, 256> placed;
  std::size_t n = 0;
  std::int64_t pen = sx;
  reader.Rewind();
  bool past_the_clip = false;
  for (auto batch = reader.Next(); !batch.empty() && !past_the_clip; batch = reader.Next()) {
    for (const Unit& u : batch) {
      const std::int64_t advance = AdvanceOf(*font, u, dx);
      if (pen > near_right && dx == nullptr) {
        past_the_clip = true;  // the font's advances only move right
        break;
      }
      if (pen >= near_left && pen <= near_right) {
        placed[n++] = gdi::text::Placed{font->Char(u.unit), static_cast<int>(pen)};
        if (n == placed.size()) {
          gdi::text::DrawGlyphs(*d, placed, baseline, s.text_color);
          n = 0;
        }
      }
      pen += advance;
    }
  }
  gdi::text::DrawGlyphs(*d, std::span(placed).first(n), baseline, s.text_color);

  if (const LOGFONTA* lf = gdi::LogFontOf(*d); lf && width > 0) {
    if (lf->lfUnderline) {
      gdi::text::DrawBar(*d, sx, sx + width, baseline + font->underline_position(),
                         font->underline_thickness(), s.text_color);
    }
    if (lf->lfStrikeOut) {
      gdi::text::DrawBar(*d, sx, sx + width, baseline - font->strikeout_position(),
                         font->underline_thickness(), s.text_color);
    }
  }
  return TRUE;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
  if (count < 0) {
    return FALSE;
  }
  return ExtTextOutA(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL GetTextExtentExPointA(HDC dc, LPCSTR text, int count, int max_extent, INT* fit,
                           INT* partial_extents, LPSIZE size) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr || count < 0 || (count > 0 && text == nullptr)) {
    return FALSE;
  }
  gdi::fonts::FontInstance* font = gdi::FontOf(*d);
  if (font == nullptr) {
    return FALSE;
  }
  std::int64_t extent = 0;
  int fitted = 0;
  bool fitting = true;
  UnitReader reader(text, count);
  for (auto batch = reader.Next(); !batch.empty(); batch = reader.Next()) {
    for (const Unit& u : batch) {
      extent += font->Char(u.unit).advance;
      if (partial_extents) {
        const int reported = gdi::text::Saturate(extent);
        for (int k = 0; k < u.length; ++k) {
          partial_extents[u.byte + k] = reported;
        }
      }
      // fit counts bytes of whole characters: a GBK character fits entirely or not at all.
      if (fitting && extent <= max_extent) {
        fitted = u.byte + u.length;
      } else {
        fitting = false;
      }
    }
  }
  if (fit) {
    *fit = fitted;
  }
  if (size) {
    *size = SIZE{gdi::text::Saturate(extent), font->height()};
  }
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size) {
  if (size == nullptr) {
    return FALSE;
  }
  return GetTextExtentExPointA(dc, text, count, 0, nullptr, nullptr, size);
}

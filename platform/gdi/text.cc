// Text output and measurement: TextOutA, ExtTextOutA (ETO_OPAQUE, ETO_CLIPPED, the dx
// array), GetTextExtentPoint32A and GetTextExtentExPointA, and the glyph compositing under
// them.
//
// The dx array of ExtTextOutA has one entry per byte, as for every ANSI text call: the
// advance of a double-byte character is the sum of its two entries.
#include <algorithm>
#include <climits>

#include "gdi/font.h"
#include "gdi/raster.h"
#include "gdi/text_render.h"
#include "kernel/gbk.h"

namespace gdi::text {

void Decode(const char* text, int count, std::vector<Unit>* out) {
  out->clear();
  if (text == nullptr || count <= 0) {
    return;
  }
  static thread_local std::vector<char16_t> wide;
  wide.resize(static_cast<std::size_t>(count));
  int n = MultiByteToWideChar(CP_ACP, 0, text, count, wide.data(), count);
  auto size = static_cast<std::size_t>(count);
  std::size_t pos = 0;
  int i = 0;
  while (pos < size) {
    std::size_t length = gbk::CharLength(text, size, pos);
    char16_t unit = i < n ? wide[static_cast<std::size_t>(i)] : char16_t{0xFFFD};
    out->push_back(Unit{unit, static_cast<int>(pos), static_cast<int>(length)});
    pos += length;
    ++i;
  }
}

namespace {

// pixman's glyph cache holds a copy of every mask drawn, keyed by font and glyph, so a run
// of text is composited in one call: the glyphs gathered into one mask, then the text colour
// through it.
pixman_glyph_cache_t* GlyphCache() {
  static pixman_glyph_cache_t* cache = pixman_glyph_cache_create();
  return cache;
}

}  // namespace

void DrawGlyphs(Dc& dc, const std::vector<Placed>& glyphs, int baseline, COLORREF color) {
  if (glyphs.empty()) {
    return;
  }
  raster::ClippedTarget target(dc);
  pixman_glyph_cache_t* cache = GlyphCache();
  if (!target.visible() || cache == nullptr) {
    return;
  }
  static thread_local std::vector<pixman_glyph_t> run;
  run.clear();
  pixman_glyph_cache_freeze(cache);
  for (const Placed& p : glyphs) {
    if (!p.glyph.drawn) {
      continue;
    }
    const fonts::GlyphImage& g = p.glyph.font->Glyph(p.glyph.glyph);
    if (g.mask == nullptr) {
      continue;
    }
    // Key 2 is offset by one: pixman takes a null key pair for "no glyph".
    void* key = reinterpret_cast<void*>(static_cast<std::uintptr_t>(p.glyph.glyph) + 1);
    const void* cached = pixman_glyph_cache_lookup(cache, p.glyph.font, key);
    if (cached == nullptr) {
      cached = pixman_glyph_cache_insert(cache, p.glyph.font, key, -g.left, g.top, g.mask);
    }
    if (cached == nullptr) {
      continue;
    }
    run.push_back(pixman_glyph_t{p.x, baseline, cached});
  }
  if (!run.empty()) {
    pixman_box32_t ink;
    pixman_glyph_get_extents(cache, static_cast<int>(run.size()), run.data(), &ink);
    pixman_color_t c = raster::PixmanColor(color);
    pixman_image_t* solid = pixman_image_create_solid_fill(&c);
    pixman_composite_glyphs(PIXMAN_OP_OVER, solid, target.image(), PIXMAN_a8, 0, 0, ink.x1, ink.y1,
                            ink.x1, ink.y1, ink.x2 - ink.x1, ink.y2 - ink.y1, cache,
                            static_cast<int>(run.size()), run.data());
    pixman_image_unref(solid);
    target.Damage(ink);
  }
  pixman_glyph_cache_thaw(cache);
}

void DrawBar(Dc& dc, int left, int right, int top, int thickness, COLORREF color) {
  raster::Fill(dc, Region32(left, top, right, top + thickness), color);
}

}  // namespace gdi::text

namespace {

using gdi::text::Unit;

// The advance of each unit: the font's, or from the dx array when there is one.
int Advances(gdi::fonts::FontInstance& font, const std::vector<Unit>& units, const INT* dx,
             std::vector<int>* advances) {
  advances->clear();
  int total = 0;
  for (const Unit& u : units) {
    int a = 0;
    if (dx) {
      for (int k = 0; k < u.length; ++k) {
        a += dx[u.byte + k];
      }
    } else {
      a = font.Char(u.unit).advance;
    }
    advances->push_back(a);
    total += a;
  }
  return total;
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

  if ((options & ETO_OPAQUE) && rect) {
    gdi::raster::Fill(
        *d, gdi::raster::SurfaceRect(*d, rect->left, rect->top, rect->right, rect->bottom),
        s.bk_color);
  }
  static thread_local std::vector<Unit> units;
  static thread_local std::vector<int> advances;
  gdi::text::Decode(text, static_cast<int>(count), &units);
  int width = Advances(*font, units, dx, &advances);

  UINT align = s.text_align;
  bool update_cp = (align & TA_UPDATECP) != 0;
  if (update_cp) {
    x = s.position.x;
    y = s.position.y;
  }
  int left = x;
  if ((align & TA_CENTER) == TA_CENTER) {
    left = x - width / 2;
  } else if (align & TA_RIGHT) {
    left = x - width;
  }
  int top = y;
  if ((align & TA_BASELINE) == TA_BASELINE) {
    top = y - font->ascent();
  } else if (align & TA_BOTTOM) {
    top = y - font->height();
  }
  if (update_cp) {
    if ((align & TA_CENTER) == TA_CENTER) {
      // the current position stays where it is
    } else if (align & TA_RIGHT) {
      d->state.position.x = x - width;
    } else {
      d->state.position.x = x + width;
    }
  }

  std::optional<gdi::Dc::TemporaryClip> clip;
  if ((options & ETO_CLIPPED) && rect) {
    clip.emplace(*d,
                 gdi::raster::SurfaceRect(*d, rect->left, rect->top, rect->right, rect->bottom));
  }
  int sx = left + d->OffsetX();
  int sy = top + d->OffsetY();
  if (s.bk_mode == OPAQUE && width > 0) {
    gdi::raster::Fill(*d, gdi::Region32(sx, sy, sx + width, sy + font->height()), s.bk_color);
  }
  static thread_local std::vector<gdi::text::Placed> placed;
  placed.clear();
  int pen = sx;
  for (std::size_t i = 0; i < units.size(); ++i) {
    placed.push_back(gdi::text::Placed{font->Char(units[i].unit), pen});
    pen += advances[i];
  }
  int baseline = sy + font->ascent();
  gdi::text::DrawGlyphs(*d, placed, baseline, s.text_color);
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
  static thread_local std::vector<Unit> units;
  gdi::text::Decode(text, count, &units);
  int extent = 0;
  int fitted = 0;
  bool fitting = true;
  for (const Unit& u : units) {
    extent += font->Char(u.unit).advance;
    if (partial_extents) {
      for (int k = 0; k < u.length; ++k) {
        partial_extents[u.byte + k] = extent;
      }
    }
    // fit counts bytes of whole characters: a GBK character fits entirely or not at all.
    if (fitting && extent <= max_extent) {
      fitted = u.byte + u.length;
    } else {
      fitting = false;
    }
  }
  if (fit) {
    *fit = fitted;
  }
  if (size) {
    *size = SIZE{extent, font->height()};
  }
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size) {
  if (size == nullptr) {
    return FALSE;
  }
  return GetTextExtentExPointA(dc, text, count, 0, nullptr, nullptr, size);
}

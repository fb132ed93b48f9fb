// DrawTextA: formatted text in a rectangle. Lines break at CR LF, LF and CR (not with
// DT_SINGLELINE, where they take no room); DT_WORDBREAK breaks after spaces and on either
// side of a double-byte character, and a word longer than the line stays whole (clipped)
// unless DT_EDITCONTROL lets it break between characters. Ampersands mark the next character
// for underlining ("&&" is one ampersand); of several marks the last one is underlined.
// DT_VCENTER and DT_BOTTOM place a single line only.
//
// Left out on purpose: DT_PATH_ELLIPSIS, DT_WORD_ELLIPSIS, DT_MODIFYSTRING, DT_INTERNAL and
// DT_RTLREADING; nothing here draws paths or right-to-left text.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gdi/font.h"
#include "gdi/raster.h"
#include "gdi/text_render.h"

namespace {

struct Item {
  char16_t unit;
  int wide;  // a double-byte (full-width) character: a line may break on either side
  int advance;
  bool underlined;
};

struct Line {
  std::vector<Item> items;
  std::int64_t width = 0;  // a line of a hundred million characters is wider than an int
};

bool IsSpace(char16_t u) { return u == u' '; }

class Layout {
 public:
  Layout(gdi::fonts::FontInstance& font, UINT format, int width, int tab_chars)
      : font_(font), format_(format), width_(width) {
    tab_width_ = std::max(1, tab_chars * font.average_width());
  }

  std::vector<Line> Run(const std::vector<gdi::text::Unit>& units) {
    std::vector<Item> items = Prefixed(units);
    std::vector<Line> lines;
    bool single = format_ & DT_SINGLELINE;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= items.size(); ++i) {
      bool end = i == items.size();
      char16_t u = end ? 0 : items[i].unit;
      if (!end && (single || (u != u'\r' && u != u'\n'))) {
        continue;
      }
      std::vector<Item> paragraph(items.begin() + static_cast<std::ptrdiff_t>(start),
                                  items.begin() + static_cast<std::ptrdiff_t>(i));
      Wrap(std::move(paragraph), &lines);
      if (end) {
        break;
      }
      if (u == u'\r' && i + 1 < items.size() && items[i + 1].unit == u'\n') {
        ++i;
      }
      start = i + 1;
    }
    if (format_ & DT_END_ELLIPSIS) {
      for (Line& line : lines) {
        Ellipsise(&line);
      }
    }
    return lines;
  }

 private:
  // Takes the ampersands out, marking the character after the last single one.
  std::vector<Item> Prefixed(const std::vector<gdi::text::Unit>& units) const {
    std::vector<Item> items;
    items.reserve(units.size());
    bool prefixes = !(format_ & DT_NOPREFIX);
    int marked = -1;
    for (std::size_t i = 0; i < units.size(); ++i) {
      const gdi::text::Unit& u = units[i];
      if (prefixes && u.unit == u'&') {
        if (i + 1 == units.size()) {
          break;  // a trailing ampersand is dropped
        }
        ++i;
        if (units[i].unit != u'&') {
          marked = static_cast<int>(items.size());
        }
        items.push_back(Item{units[i].unit, units[i].length == 2, 0, false});
        continue;
      }
      items.push_back(Item{u.unit, u.length == 2, 0, false});
    }
    if (marked >= 0) {
      items[static_cast<std::size_t>(marked)].underlined = true;
    }
    for (Item& item : items) {
      item.advance = font_.Char(item.unit).advance;
    }
    return items;
  }

  int AdvanceAt(const Item& item, std::int64_t x) const {
    if (item.unit == u'\t' && (format_ & DT_EXPANDTABS)) {
      return static_cast<int>((x / tab_width_ + 1) * tab_width_ - x);
    }
    return item.advance;
  }

  bool BreakBetween(const Item& before, const Item& after) const {
    if (IsSpace(before.unit) || IsSpace(after.unit)) {
      return true;
    }
    if (format_ & DT_NOFULLWIDTHCHARBREAK) {
      return false;
    }
    return before.wide || after.wide;
  }

  void Emit(std::vector<Item> items, std::vector<Line>* lines) const {
    Line line;
    line.items = std::move(items);
    std::int64_t x = 0;
    for (Item& item : line.items) {
      item.advance = AdvanceAt(item, x);
      x += item.advance;
    }
    line.width = x;
    lines->push_back(std::move(line));
  }

  void Wrap(std::vector<Item> p, std::vector<Line>* lines) const {
    bool wrap = (format_ & DT_WORDBREAK) && !(format_ & DT_SINGLELINE);
    if (!wrap) {
      Emit(std::move(p), lines);
      return;
    }
    std::size_t n = p.size();
    std::size_t i = 0;
    auto skip_spaces = [&](std::size_t k) {
      while (k < n && IsSpace(p[k].unit)) {
        ++k;
      }
      return k;
    };
    auto slice = [&](std::size_t from, std::size_t to) {
      while (to > from && IsSpace(p[to - 1].unit)) {
        --to;  // trailing spaces take no room
      }
      return std::vector<Item>(p.begin() + static_cast<std::ptrdiff_t>(from),
                               p.begin() + static_cast<std::ptrdiff_t>(to));
    };
    do {
      std::int64_t x = 0;
      std::size_t j = i;
      while (j < n) {
        int a = AdvanceAt(p[j], x);
        if (x + a > width_ && j > i && !IsSpace(p[j].unit)) {
          break;
        }
        x += a;
        ++j;
      }
      if (j >= n) {
        Emit(slice(i, n), lines);
        return;
      }
      // p[j] does not fit: break at the last opportunity at or before it.
      std::size_t k = j;
      while (k > i && !BreakBetween(p[k - 1], p[k])) {
        --k;
      }
      if (k > i) {
        Emit(slice(i, k), lines);
        i = skip_spaces(k);
      } else if (format_ & DT_EDITCONTROL) {
        Emit(slice(i, j), lines);
        i = j;
      } else {
        // A word longer than the line stays whole, running past the edge.
        k = j;
        while (k < n && !BreakBetween(p[k - 1], p[k])) {
          ++k;
        }
        Emit(slice(i, k), lines);
        i = skip_spaces(k);
      }
    } while (i < n);
  }

  void Ellipsise(Line* line) const {
    if (line->width <= width_) {
      return;
    }
    int dot = font_.Char(u'.').advance;
    std::int64_t room = std::int64_t{width_} - std::int64_t{3} * dot;
    std::int64_t x = 0;
    std::size_t keep = 0;
    while (keep < line->items.size() && x + line->items[keep].advance <= room) {
      x += line->items[keep].advance;
      ++keep;
    }
    line->items.resize(keep);
    for (int k = 0; k < 3; ++k) {
      line->items.push_back(Item{u'.', false, dot, false});
    }
    line->width = x + std::int64_t{3} * dot;
  }

  gdi::fonts::FontInstance& font_;
  UINT format_;
  int width_;
  int tab_width_;
};

}  // namespace

int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr || rect == nullptr || text == nullptr || count < -1) {
    return 0;
  }
  gdi::fonts::FontInstance* font = gdi::FontOf(*d);
  if (font == nullptr) {
    return 0;
  }
  if (count == -1) {
    count = lstrlenA(text);
  }
  // With DT_TABSTOP the second byte of the format is the tab size, not flags.
  int tab_chars = 8;
  if (format & DT_TABSTOP) {
    tab_chars = static_cast<int>((format >> 8) & 0xFF);
    format &= ~0xFF00u;
  }

  std::vector<gdi::text::Unit> units;
  gdi::text::Decode(text, count, &units);
  Layout layout(*font, format, rect->right - rect->left, tab_chars);
  std::vector<Line> lines = units.empty() ? std::vector<Line>{} : layout.Run(units);

  int line_height = font->height() + ((format & DT_EXTERNALLEADING) ? font->external_leading() : 0);
  int total = gdi::text::Saturate(static_cast<std::int64_t>(lines.size()) * line_height);
  std::int64_t widest = 0;
  for (const Line& line : lines) {
    widest = std::max(widest, line.width);
  }

  if (format & DT_CALCRECT) {
    rect->right = gdi::text::Saturate(rect->left + widest);
    rect->bottom = rect->top + total;
    return total;
  }

  int y = rect->top;
  bool single = format & DT_SINGLELINE;
  if (single && (format & DT_VCENTER)) {
    y = rect->top + (rect->bottom - rect->top - line_height) / 2;
  } else if (single && (format & DT_BOTTOM)) {
    y = rect->bottom - line_height;
  }
  int result = single && (format & (DT_VCENTER | DT_BOTTOM)) ? y - rect->top + line_height : total;

  std::optional<gdi::Dc::TemporaryClip> clip;
  if (!(format & DT_NOCLIP)) {
    clip.emplace(*d,
                 gdi::raster::SurfaceRect(*d, rect->left, rect->top, rect->right, rect->bottom));
  }
  const gdi::DcState& s = d->state;
  bool draw_text = !(format & DT_PREFIXONLY);
  bool draw_underline = !(format & DT_HIDEPREFIX);
  // As in ExtTextOutA, only glyphs near the clip are placed, a batch at a time.
  const pixman_box32_t visible = d->Clip().extents();
  const std::int64_t margin = 2 * (std::int64_t{font->em()} + font->max_width()) + 8;
  const std::int64_t near_left = visible.x1 - margin;
  const std::int64_t near_right = visible.x2 + margin;
  std::array<gdi::text::Placed, 256> placed;
  for (std::size_t i = 0; i < lines.size(); ++i, y += line_height) {
    const Line& line = lines[i];
    // An edit control shows no partly visible last line.
    if ((format & DT_EDITCONTROL) && i > 0 && y + line_height > rect->bottom) {
      break;
    }
    std::int64_t x = rect->left;
    if (format & DT_CENTER) {
      x = rect->left + (std::int64_t{rect->right} - rect->left - line.width) / 2;
    } else if (format & DT_RIGHT) {
      x = rect->right - line.width;
    }
    const std::int64_t sx = x + d->OffsetX();
    const int sy = y + d->OffsetY();
    if (draw_text && s.bk_mode == OPAQUE && line.width > 0) {
      gdi::raster::Fill(
          *d,
          gdi::Region32(gdi::text::ClampCoordinate(sx), sy,
                        gdi::text::ClampCoordinate(sx + line.width), sy + font->height()),
          s.bk_color);
    }
    const int baseline = sy + font->ascent();
    std::size_t n = 0;
    std::int64_t pen = sx;
    for (const Item& item : line.items) {
      if (pen > near_right) {
        break;  // advances only move right
      }
      if (item.underlined && draw_underline) {
        int underline_y = sy + std::min(font->ascent() + 1, font->height() - 1);
        gdi::text::DrawBar(*d, pen, pen + item.advance, underline_y, 1, s.text_color);
      }
      if (draw_text && item.unit != u'\t' && pen >= near_left) {
        placed[n++] = gdi::text::Placed{font->Char(item.unit), static_cast<int>(pen)};
        if (n == placed.size()) {
          gdi::text::DrawGlyphs(*d, placed, baseline, s.text_color);
          n = 0;
        }
      }
      pen += item.advance;
    }
    if (draw_text) {
      gdi::text::DrawGlyphs(*d, std::span(placed).first(n), baseline, s.text_color);
    }
  }
  return result;
}

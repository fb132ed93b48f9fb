// GetSysColor and GetSysColorBrush: the Windows Classic scheme, and the brush colour rules.
#include "gdi/sys_colors.h"

#include <array>

#include "gdi/dc.h"
#include "gdi/objects.h"

namespace gdi {
namespace {

// Answers what colour a system colour index or a brush stands for. SchemeColor is the one checked
// way into the table; GetSysColor, GetSysColorBrush and BrushColor all go through it. BrushColor
// also resolves real brush handles, reading the DC when the brush takes its colour from there.
// This marker cannot clash with a table entry made by RGB, whose top byte is 0.
constexpr COLORREF kUndefined = 0xFFFFFFFF;

// The position is the COLOR_xxx value, so entries cannot be reordered or dropped; index 25 keeps
// its place for that reason.
constexpr std::array<COLORREF, 31> kScheme = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    kUndefined,          // 25 has no colour
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),    // COLOR_MENUHILIGHT
    RGB(212, 208, 200),  // COLOR_MENUBAR
};

}  // namespace

std::optional<COLORREF> SchemeColor(int index) {
  if (index < 0 || index >= static_cast<int>(kScheme.size())) {
    return std::nullopt;
  }
  COLORREF c = kScheme[static_cast<std::size_t>(index)];
  if (c == kUndefined) {
    return std::nullopt;
  }
  return c;
}

// An empty result has two meanings, told apart by valid: true means a null brush that paints
// nothing, false means the value names no usable brush. Callers that pass a null valid cannot tell
// them apart.
std::optional<COLORREF> BrushColor(HDC dc, HBRUSH brush, SysColorBrushes system_colors,
                                   bool* valid) {
  if (valid) {
    *valid = true;
  }
  auto value = reinterpret_cast<std::uintptr_t>(brush);
  // A small number in place of a handle means a system colour index plus one, which keeps index 0
  // distinct from a null handle. COLOR_WINDOW is 5, so the value 6 yields entry 5, white. The
  // value 26 leads to index 25, which has no colour, and is reported as invalid.
  if (system_colors == SysColorBrushes::kAccepted && value >= 1 && value <= kScheme.size()) {
    std::optional<COLORREF> c = SchemeColor(static_cast<int>(value) - 1);
    if (!c && valid) {
      *valid = false;
    }
    return c;
  }
  Brush* b = Find<Brush>(brush);
  if (b == nullptr) {
    if (valid) {
      *valid = false;
    }
    return std::nullopt;
  }
  switch (b->paint) {
    case Paint::kSolid:
      return b->color;
    case Paint::kNull:
      return std::nullopt;
    case Paint::kDcColor: {
      Dc* d = FindDc(dc);
      // If the DC cannot be found the colour falls back to white.
      return d ? d->state.dc_brush_color : RGB(255, 255, 255);
    }
  }
  return std::nullopt;
}

}  // namespace gdi

// An index without a colour gives 0, the same value as black; GetSysColorBrush tells the two apart
// by returning null.
DWORD GetSysColor(int index) { return gdi::SchemeColor(index).value_or(0); }

HBRUSH GetSysColorBrush(int index) {
  // One brush is cached per index, not per colour, so COLOR_MENU and COLOR_BTNFACE have separate
  // brushes of equal colour.
  static std::array<HBRUSH, gdi::kScheme.size()> brushes{};
  std::optional<COLORREF> c = gdi::SchemeColor(index);
  // This check also keeps the index within the brushes array below, which has the same size as the
  // scheme.
  if (!c) {
    return nullptr;
  }
  // A reference, so that the assignment below fills the cache slot.
  HBRUSH& brush = brushes[static_cast<std::size_t>(index)];
  if (brush == nullptr) {
    brush = static_cast<HBRUSH>(gdi::AddObject(std::make_unique<gdi::Brush>(gdi::Paint::kSolid, *c),
                                               gdi::Lifetime::kStock));
  }
  return brush;
}

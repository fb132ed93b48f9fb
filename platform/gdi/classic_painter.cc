// The classic painter (see classic_painter.h): every bevel, frame, caption and button face of
// the Windows Classic look, drawn in the scheme's system colours.
#include "gdi/classic_painter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string_view>

#include "gdi/dc.h"
#include "gdi/font.h"
#include "gdi/objects.h"
#include "gdi/raster.h"
#include "gdi/sys_colors.h"

namespace gdi::classic {
namespace {

// Turns edge, button and caption requests into pixels on a DC's surface, using system colours
// looked up at the moment of drawing; an index the scheme lacks comes out black. PaintEdge is the
// hub: OuterColors and InnerColors choose colour pairs, DrawBorder paints a pair and shrinks the
// rectangle, and the button and frame painters build on the result. Rectangles arrive in logical
// coordinates and are shifted to surface coordinates before pixels are touched. The gradient and
// the focus frame bypass the plain region fill. CaptionFont's table is the one state that outlives
// a call.
COLORREF Sys(int index) { return SchemeColor(index).value_or(0); }

void FillLogical(Dc& dc, int left, int top, int right, int bottom, COLORREF color) {
  raster::Fill(dc, raster::SurfaceRect(dc, left, top, right, bottom), color);
}

// The colours of one border: top and left, then bottom and right.
struct BorderColors {
  COLORREF top_left;
  COLORREF bottom_right;
};

// BF_MONO is tested before BF_FLAT, and both before the edge bits, so with either flag the result
// no longer depends on raised or sunken. Without them a raised outer bit wins over a sunken one,
// and nullopt tells PaintEdge to draw no outer line and leave the rectangle unshrunk.
std::optional<BorderColors> OuterColors(UINT edge, UINT flags) {
  if (flags & BF_MONO) {
    return BorderColors{Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME)};
  }
  if (flags & BF_FLAT) {
    return BorderColors{Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW)};
  }
  bool soft = flags & BF_SOFT;
  if (edge & BDR_RAISEDOUTER) {
    return BorderColors{Sys(soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW)};
  }
  if (edge & BDR_SUNKENOUTER) {
    return BorderColors{Sys(soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT)};
  }
  return std::nullopt;
}

// Unlike the outer line, the inner one needs an inner bit in edge even when BF_MONO or BF_FLAT is
// set.
std::optional<BorderColors> InnerColors(UINT edge, UINT flags) {
  if (!(edge & BDR_INNER)) {
    return std::nullopt;
  }
  if (flags & BF_MONO) {
    COLORREF c = Sys((flags & BF_FLAT) ? COLOR_BTNFACE : COLOR_WINDOW);
    return BorderColors{c, c};
  }
  if (flags & BF_FLAT) {
    return BorderColors{Sys(COLOR_BTNFACE), Sys(COLOR_BTNFACE)};
  }
  // BF_SOFT swaps the two top-left shades between the lines: a raised edge normally has 3DLIGHT
  // outside and BTNHIGHLIGHT inside, a soft one the reverse.
  bool soft = flags & BF_SOFT;
  if (edge & BDR_RAISEDINNER) {
    return BorderColors{Sys(soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW)};
  }
  // BDR_SUNKENINNER is the one case left, since the first test required an inner bit.
  return BorderColors{Sys(soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT)};
}

// One pixel wide border on the BF_ sides of r; the bottom and right lines run the full
// length, so the top-right and bottom-left corners take their colour. Shrinks r.
void DrawBorder(Dc& dc, RECT& r, BorderColors c, UINT sides) {
  // Shrinking can turn a rectangle inside out: one spanning x 5 to 6 ends with left 6 and right 5.
  // The <= test makes the next border on it draw nothing.
  if (r.right <= r.left || r.bottom <= r.top) {
    return;
  }
  if (sides & BF_TOP) {
    FillLogical(dc, r.left, r.top, r.right, r.top + 1, c.top_left);
  }
  if (sides & BF_LEFT) {
    FillLogical(dc, r.left, r.top, r.left + 1, r.bottom, c.top_left);
  }
  if (sides & BF_BOTTOM) {
    FillLogical(dc, r.left, r.bottom - 1, r.right, r.bottom, c.bottom_right);
  }
  if (sides & BF_RIGHT) {
    FillLogical(dc, r.right - 1, r.top, r.right, r.bottom, c.bottom_right);
  }
  // The edges move only after the four lines are drawn, because each line is placed from the
  // original corners. A side that was not asked for keeps its edge, so the next border reaches the
  // full extent there.
  if (sides & BF_TOP) {
    ++r.top;
  }
  if (sides & BF_LEFT) {
    ++r.left;
  }
  if (sides & BF_BOTTOM) {
    --r.bottom;
  }
  if (sides & BF_RIGHT) {
    --r.right;
  }
}

// Glyphs of the caption buttons, 9x9, drawn centred in the box.
using Glyph = std::array<std::string_view, 9>;
constexpr Glyph kCloseGlyph = {".........", "XX....XX.", ".XX..XX..", "..XXXX...", "...XX....",
                               "..XXXX...", ".XX..XX..", "XX....XX.", "........."};
constexpr Glyph kMinimizeGlyph = {".........", ".........", ".........", ".........", ".........",
                                  ".........", ".........", ".XXXXXX..", ".XXXXXX.."};
constexpr Glyph kMaximizeGlyph = {"XXXXXXXXX", "XXXXXXXXX", "X.......X", "X.......X", "X.......X",
                                  "X.......X", "X.......X", "X.......X", "XXXXXXXXX"};
constexpr Glyph kRestoreGlyph = {"..XXXXXX.", "..XXXXXX.", "..X....X.", "XXXXXX.X.", "XXXXXX.X.",
                                 "X....XXX.", "X....X...", "X....X...", "XXXXXX..."};
constexpr Glyph kHelpGlyph = {"...XXXX..", "..XX..XX.", "......XX.", ".....XX..", "....XX...",
                              "....XX...", ".........", "....XX...", "....XX..."};

const Glyph& GlyphOf(CaptionButton button) {
  switch (button) {
    case CaptionButton::kClose:
      return kCloseGlyph;
    case CaptionButton::kMinimize:
      return kMinimizeGlyph;
    case CaptionButton::kMaximize:
      return kMaximizeGlyph;
    case CaptionButton::kRestore:
      return kRestoreGlyph;
    case CaptionButton::kHelp:
      return kHelpGlyph;
  }
  // Reached only by a value outside the enumerators.
  return kCloseGlyph;
}

// The glyph with each of its pixels drawn as a square of dot x dot pixels.
void DrawGlyph(Dc& dc, const Glyph& glyph, int left, int top, int dot, COLORREF color) {
  // The dots are gathered into one region and filled in a single call. The region starts in
  // logical coordinates, so it is moved by the DC's offsets before Fill.
  Region32 area;
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      if (glyph[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == 'X') {
        area.UnionRect(left + x * dot, top + y * dot, left + (x + 1) * dot, top + (y + 1) * dot);
      }
    }
  }
  area.Translate(dc.OffsetX(), dc.OffsetY());
  raster::Fill(dc, area, color);
}

// The caption's font at a DPI: the default GUI face in bold, its height scaled from 96 DPI.
// Made once for each DPI asked, and kept as the stock objects are.
HFONT CaptionFont(UINT dpi) {
  static std::map<UINT, HFONT> fonts;
  // A DPI seen for the first time inserts a null handle, which the next test takes as not made
  // yet. The reference writes the new font straight into the table.
  HFONT& font = fonts[dpi];
  if (font == nullptr) {
    LOGFONTA lf{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    // MulDiv rounds and keeps the sign, so a height of -12 becomes -18 at 144 DPI.
    lf.lfHeight = MulDiv(lf.lfHeight, static_cast<int>(dpi), 96);
    font = static_cast<HFONT>(AddObject(std::make_unique<Font>(lf), Lifetime::kStock));
  }
  return font;
}

// Colour at column i of n, from `from` at the first column to `to` at the last.
COLORREF Blend(COLORREF from, COLORREF to, int i, int n) {
  if (n <= 1) {
    return from;
  }
  // The channels are widened to int, so b - a may be negative when a channel darkens. From 10 to
  // 90 over 5 columns, column 1 gives 10 + 80 * 1 / 4 = 30. Dividing by n - 1 makes the last
  // column exactly `to`, and is why n of 1 is handled first.
  auto mix = [&](int a, int b) { return static_cast<BYTE>(a + (b - a) * i / (n - 1)); };
  return RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
             mix(GetBValue(from), GetBValue(to)));
}

// Computes one row of colours and lets pixman repeat it down the bar, so the cost of blending
// depends on the width alone.
void PaintGradient(Dc& dc, const RECT& bar, COLORREF from, COLORREF to) {
  int width = bar.right - bar.left;
  int height = bar.bottom - bar.top;
  if (width <= 0 || height <= 0) {
    return;
  }
  std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
  for (int i = 0; i < width; ++i) {
    row[static_cast<std::size_t>(i)] = raster::PixelOf(Blend(from, to, i, width));
  }
  // The image uses row's memory without copying it, so row must live until the last use of source.
  // The stride is in bytes, 4 for each pixel.
  pixman_image_t* source =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, width, 1, row.data(), width * 4);
  if (source == nullptr) {
    return;
  }
  // Without the repeat, rows below the first would read outside the one-row source and come out
  // transparent black.
  pixman_image_set_repeat(source, PIXMAN_REPEAT_NORMAL);
  {
    raster::ClippedTarget target(dc);
    if (target.visible()) {
      int x = bar.left + dc.OffsetX();
      int y = bar.top + dc.OffsetY();
      pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target.image(), 0, 0, 0, 0, x, y,
                               width, height);
      target.Damage(pixman_box32_t{x, y, x + width, y + height});
    }
  }
  pixman_image_unref(source);
}

}  // namespace

// Works on a copy from the outside in: the outer line, the inner line within it, then the middle
// in what remains. The caller's rectangle changes only with BF_ADJUST, and then becomes the area
// inside the borders drawn.
BOOL PaintEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
  Dc* d = FindDc(dc);
  if (d == nullptr || rect == nullptr) {
    return FALSE;
  }
  RECT r = *rect;
  UINT sides = flags & BF_RECT;
  if (auto outer = OuterColors(edge, flags)) {
    DrawBorder(*d, r, *outer, sides);
  }
  if (auto inner = InnerColors(edge, flags)) {
    DrawBorder(*d, r, *inner, sides);
  }
  if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top) {
    FillLogical(*d, r.left, r.top, r.right, r.bottom,
                Sys((flags & BF_MONO) && !(flags & BF_FLAT) ? COLOR_WINDOW : COLOR_BTNFACE));
  }
  if (flags & BF_ADJUST) {
    *rect = r;
  }
  return TRUE;
}

BOOL PaintFocusRect(HDC dc, const RECT& rect) {
  Dc* d = FindDc(dc);
  if (d == nullptr) {
    return FALSE;
  }
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    return TRUE;
  }
  // The frame is the full rectangle minus the same one drawn in by a pixel on each side.
  Region32 frame = raster::SurfaceRect(*d, rect.left, rect.top, rect.right, rect.bottom);
  frame.Subtract(
      raster::SurfaceRect(*d, rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1));
  // Pixels are written directly below, so the clip has to be applied here. A DC with no surface
  // has an empty clip, which leaves no boxes and keeps the loop from touching a null image.
  frame.Intersect(d->Clip());
  int x0 = rect.left + d->OffsetX();
  int y0 = rect.top + d->OffsetY();
  // The frame's boxes hold each pixel once, so no dot is inverted twice.
  int n = 0;
  const pixman_box32_t* boxes = frame.boxes(&n);
  pixman_image_t* image = d->surface();
  for (int i = 0; i < n; ++i) {
    for (int y = boxes[i].y1; y < boxes[i].y2; ++y) {
      // A dot falls where the distances from the frame's corner, across plus down, add up to an
      // even number. A box starting 3 pixels right of the corner on the top row therefore begins
      // one pixel later, at 4. Counting from the corner and not from the box keeps the pattern the
      // same however the clip cuts the frame.
      int first = boxes[i].x1 + ((boxes[i].x1 - x0 + y - y0) & 1);
      for (int x = first; x < boxes[i].x2; x += 2) {
        // The mask flips the three colour channels and leaves the top byte alone.
        raster::WritePixel(image, x, y, raster::ReadPixel(image, x, y) ^ 0x00FFFFFFu);
      }
    }
  }
  d->AddDamage(frame);
  return TRUE;
}

void PaintCaptionButton(HDC dc, const RECT& box, CaptionButton button, bool pushed, bool enabled) {
  Dc* d = FindDc(dc);
  if (d == nullptr) {
    return;
  }
  // PaintEdge needs a rectangle it may write to. BF_ADJUST is not passed, so the glyph is centred
  // on the whole box and not on its inside.
  RECT r = box;
  PaintEdge(dc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
  // The glyph grows with the button in whole pixels, so its strokes stay sharp: one dot
  // for each 16 pixels of width (the button at 96 DPI), rounded.
  const int dot = std::max(1, ((box.right - box.left) * 2 + 16) / 32);
  const int side = 9 * dot;
  // In a 16x14 box the 9 pixel glyph starts 3 from the left and 2 from the top. A pushed button
  // moves it by one dot, so the shift scales with the glyph.
  int left = box.left + (box.right - box.left - side) / 2 + (pushed ? dot : 0);
  int top = box.top + (box.bottom - box.top - side) / 2 + (pushed ? dot : 0);
  const Glyph& glyph = GlyphOf(button);
  if (enabled) {
    DrawGlyph(*d, glyph, left, top, dot, Sys(COLOR_BTNTEXT));
  } else {
    // The light copy must go first: the grey glyph then covers the overlap and leaves just a
    // highlight along its lower right.
    DrawGlyph(*d, glyph, left + dot, top + dot, dot, Sys(COLOR_BTNHIGHLIGHT));
    DrawGlyph(*d, glyph, left, top, dot, Sys(COLOR_BTNSHADOW));
  }
}

void PaintCaptionBar(HDC dc, const RECT& bar, CaptionState state, LPCSTR title, int text_left,
                     int text_right, UINT dpi) {
  Dc* d = FindDc(dc);
  if (d == nullptr) {
    return;
  }
  bool active = state == CaptionState::kActive;
  PaintGradient(*d, bar, Sys(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION),
                Sys(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION));
  // The gradient is already painted, so a bar without a title or without room for one is still
  // complete.
  if (title == nullptr || *title == '\0' || text_right <= text_left) {
    return;
  }
  // The font, background mode and text colour set below belong to the caller's DC. Restoring to
  // this exact level puts them back together.
  int saved = SaveDC(dc);
  SelectObject(dc, CaptionFont(dpi));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, Sys(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  RECT text{text_left, bar.top, text_right, bar.bottom};
  DrawTextA(dc, title, -1, &text,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
  RestoreDC(dc, saved);
}

// The returned label area follows the face. For a 75x23 button at the origin, kDefault loses 1
// pixel to the dark frame and 2 to the edge, giving (3, 3, 72, 20); kDefaultPushed gives (4, 4,
// 73, 21). For an invalid DC the rectangle comes back unchanged.
RECT PaintPushButtonFace(HDC dc, const RECT& rect, ButtonLook look) {
  Dc* d = FindDc(dc);
  RECT r = rect;
  if (d == nullptr) {
    return r;
  }
  switch (look) {
    case ButtonLook::kNormal:
    case ButtonLook::kDisabled:
      PaintEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE | BF_ADJUST);
      return r;
    case ButtonLook::kDefault:
      DrawBorder(*d, r, BorderColors{Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME)}, BF_RECT);
      PaintEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE | BF_ADJUST);
      return r;
    case ButtonLook::kPushed:
      PaintEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_SOFT | BF_MIDDLE | BF_ADJUST);
      // Moves the label with the pressed face.
      OffsetRect(&r, 1, 1);
      return r;
    case ButtonLook::kDefaultPushed:
      DrawBorder(*d, r, BorderColors{Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME)}, BF_RECT);
      // The second border lands inside the dark one because DrawBorder has already shrunk r.
      // Together they take 2 pixels, and the inset further down adds the third that the raised
      // face would use.
      DrawBorder(*d, r, BorderColors{Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW)}, BF_RECT);
      if (r.right > r.left && r.bottom > r.top) {
        FillLogical(*d, r.left, r.top, r.right, r.bottom, Sys(COLOR_BTNFACE));
      }
      // The label sits where a raised face would put it, one pixel down and right.
      InflateRect(&r, -1, -1);
      OffsetRect(&r, 1, 1);
      return r;
  }
  return r;
}

void DrawTextWithLook(HDC dc, LPCSTR text, int count, RECT* rect, UINT format, TextLook look) {
  // DT_CALCRECT only measures, so it gets a single call with the caller's own rectangle to receive
  // the size. The embossed path needs a rectangle to offset, so null also goes the plain way.
  if (look == TextLook::kNormal || (format & DT_CALCRECT) || rect == nullptr) {
    DrawTextA(dc, text, count, rect, format);
    return;
  }
  int mode = SetBkMode(dc, TRANSPARENT);
  COLORREF color = SetTextColor(dc, Sys(COLOR_BTNHIGHLIGHT));
  RECT shadow = *rect;
  OffsetRect(&shadow, 1, 1);
  DrawTextA(dc, text, count, &shadow, format);
  SetTextColor(dc, Sys(COLOR_BTNSHADOW));
  DrawTextA(dc, text, count, rect, format);
  SetTextColor(dc, color);
  // Zero means SetBkMode failed and there is no earlier mode to put back.
  if (mode) {
    SetBkMode(dc, mode);
  }
}

void PaintWindowFrame(HDC dc, const RECT& window_rect, int frame_width) {
  Dc* d = FindDc(dc);
  if (d == nullptr) {
    return;
  }
  RECT r = window_rect;
  PaintEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
  // PaintEdge has drawn 2 of the frame's pixels and moved r inside them. A frame_width of 4 leaves
  // a band of 2 to fill; at 2 or less the edge is the whole frame.
  int band = frame_width - 2;
  if (band <= 0) {
    return;
  }
  // Filling a ring and not the full rectangle leaves the window's contents untouched.
  Region32 frame = raster::SurfaceRect(*d, r.left, r.top, r.right, r.bottom);
  frame.Subtract(
      raster::SurfaceRect(*d, r.left + band, r.top + band, r.right - band, r.bottom - band));
  raster::Fill(*d, frame, Sys(COLOR_BTNFACE));
}

BOOL PaintFrameControl(HDC dc, const RECT& rect, UINT type, UINT state) {
  Dc* d = FindDc(dc);
  if (d == nullptr) {
    return FALSE;
  }
  // A checked control is drawn sunken, just like a pushed one.
  bool pushed = (state & (DFCS_PUSHED | DFCS_CHECKED)) != 0;
  switch (type) {
    case DFC_CAPTION: {
      CaptionButton button;
      // The low byte names the kind of button; the pushed, checked and inactive bits lie above it
      // and are read separately.
      switch (state & 0xFF) {
        case DFCS_CAPTIONCLOSE:
          button = CaptionButton::kClose;
          break;
        case DFCS_CAPTIONMIN:
          button = CaptionButton::kMinimize;
          break;
        case DFCS_CAPTIONMAX:
          button = CaptionButton::kMaximize;
          break;
        case DFCS_CAPTIONRESTORE:
          button = CaptionButton::kRestore;
          break;
        case DFCS_CAPTIONHELP:
          button = CaptionButton::kHelp;
          break;
        default:
          return FALSE;
      }
      PaintCaptionButton(dc, rect, button, pushed, !(state & DFCS_INACTIVE));
      return TRUE;
    }
    case DFC_BUTTON: {
      if ((state & 0xFF) != DFCS_BUTTONPUSH) {
        return FALSE;
      }
      UINT flags = BF_RECT | BF_SOFT | BF_MIDDLE;
      if (state & DFCS_FLAT) {
        flags |= BF_FLAT;
      }
      if (state & DFCS_MONO) {
        flags |= BF_MONO;
      }
      // The edge is drawn on a copy and without BF_ADJUST, so the caller's rectangle stays as it
      // was.
      RECT r = rect;
      return PaintEdge(dc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, flags);
    }
    default:
      return FALSE;
  }
}

}  // namespace gdi::classic

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
  return gdi::classic::PaintEdge(dc, rect, edge, flags);
}

BOOL DrawFocusRect(HDC dc, LPCRECT rect) {
  if (rect == nullptr) {
    return FALSE;
  }
  return gdi::classic::PaintFocusRect(dc, *rect);
}

BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state) {
  // The painter takes a reference, so null has to be turned away before the pointer is followed.
  if (rect == nullptr) {
    return FALSE;
  }
  return gdi::classic::PaintFrameControl(dc, *rect, type, state);
}

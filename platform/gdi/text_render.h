// The text machinery shared by ExtTextOutA and DrawTextA: GBK text decoded once into UTF-16
// units that remember their bytes, glyphs placed on a baseline, and their compositing as a8
// masks under a solid source.
#pragma once

#include <vector>

#include "gdi/dc.h"
#include "gdi/font_instance.h"

namespace gdi::text {

struct Unit {
  char16_t unit;
  int byte;    // where the character starts in the GBK text
  int length;  // 1 or 2 bytes
};

// Decodes count bytes of GBK (through MultiByteToWideChar(CP_ACP)), one unit per character;
// bytes that are not GBK become U+FFFD. A lead byte and its trail byte are never split.
void Decode(const char* text, int count, std::vector<Unit>* out);

struct Placed {
  fonts::CharGlyph glyph;
  int x;  // pen position, surface coordinates
};

// Draws the glyphs on the baseline (surface coordinates) in colour, within the DC's clip.
void DrawGlyphs(Dc& dc, const std::vector<Placed>& glyphs, int baseline, COLORREF color);

// A solid horizontal bar [left, right) x [top, top + thickness) in surface coordinates.
void DrawBar(Dc& dc, int left, int right, int top, int thickness, COLORREF color);

}  // namespace gdi::text

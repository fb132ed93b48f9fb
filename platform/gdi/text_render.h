// The text machinery shared by ExtTextOutA, GetTextExtentExPointA and DrawTextA: GBK text
// decoded into UTF-16 units that remember their bytes, a batch at a time, glyphs placed on a
// baseline, and their compositing as a8 masks under a solid source.
//
// Measuring and drawing hold a fixed number of characters at a time, whatever the length of
// the text: a field may hold millions of characters, and the memory for them is the
// caller's. Positions along a line are kept in 64 bits, which no text can overflow.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "gdi/dc.h"
#include "gdi/font_instance.h"

namespace gdi::text {

struct Unit {
  char16_t unit;
  std::uint8_t length;  // 1 or 2 bytes
  int byte;             // where the character starts in the GBK text
};

// Reads count bytes of GBK (through MultiByteToWideChar(CP_ACP)) a batch of characters at a
// time, one unit per character; bytes that are not GBK become U+FFFD. A lead byte and its
// trail byte are never split, across batches either.
class UnitReader {
 public:
  UnitReader(const char* text, int count);
  UnitReader(const UnitReader&) = delete;
  UnitReader& operator=(const UnitReader&) = delete;
  // The next characters; empty at the end of the text.
  std::span<const Unit> Next();
  // Reads the text again from its start; a text that fit in one batch is not decoded again.
  void Rewind();

 private:
  static constexpr std::size_t kBatch = 256;
  const char* text_;
  std::size_t size_;
  std::size_t pos_ = 0;
  std::size_t whole_ = 0;  // the units of a text read in one batch, kept for Rewind
  bool replay_ = false;
  std::array<Unit, kBatch> units_;
  std::array<char16_t, kBatch> wide_;
};

// The whole text as units (DrawTextA lays out lines from them).
void Decode(const char* text, int count, std::vector<Unit>* out);

struct Placed {
  fonts::CharGlyph glyph;
  int x;  // pen position, surface coordinates
};

// Draws the glyphs on the baseline (surface coordinates) in colour, within the DC's clip.
void DrawGlyphs(Dc& dc, std::span<const Placed> glyphs, int baseline, COLORREF color);

// A solid horizontal bar [left, right) x [top, top + thickness) in surface coordinates; the
// ends may lie anywhere along the line.
void DrawBar(Dc& dc, std::int64_t left, std::int64_t right, int top, int thickness, COLORREF color);

// A 64-bit position or extent brought into int, saturating at its limits (an extent reports
// INT_MAX when the text is wider than that).
int Saturate(std::int64_t v);
// A coordinate brought into the range where pixman's 32-bit boxes cannot overflow; far
// beyond any surface, so what is drawn does not change.
int ClampCoordinate(std::int64_t v);

}  // namespace gdi::text

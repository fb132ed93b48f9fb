// Character boundaries in GBK text, where a lead byte (0x81..0xFE) and the trail byte after
// it (0x40..0xFE except 0x7F) make one character. A lead byte with no trail byte after it (at
// the end, or before a control character, a space or a digit) is a character of its own, so
// a stray lead byte never swallows the line break or the letter that follows it.
//
// Internal to the platform (the edit control, text layout, the code page conversions); the
// API's IsDBCSLeadByte and CharNextA/CharPrevA are the public face of the same rules.
#pragma once

#include <cstddef>

namespace gbk {

constexpr bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
constexpr bool IsTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// Length in bytes of the character starting at text[pos] (1 or 2; 0 at the end).
inline std::size_t CharLength(const char* text, std::size_t size, std::size_t pos) {
  if (pos >= size) {
    return 0;
  }
  return IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < size &&
                 IsTrailByte(static_cast<unsigned char>(text[pos + 1]))
             ? 2
             : 1;
}

// Where the run of lead-range bytes that ends at pos begins. A byte outside the lead range
// always ends a character (it is a single-byte character or a trail byte), so a character
// starts right after it: a scan for boundaries need not go back further than that, and costs
// the length of the run instead of the length of the text before pos.
inline std::size_t RunStart(const char* text, std::size_t pos) {
  while (pos > 0 && IsLeadByte(static_cast<unsigned char>(text[pos - 1]))) {
    --pos;
  }
  return pos;
}

// Start of the character that ends at or contains byte pos-1. A trail byte can look like a
// lead byte, so only a forward scan knows the truth; it starts where the run before pos does.
inline std::size_t PreviousBoundary(const char* text, std::size_t pos) {
  if (pos == 0) {
    return 0;
  }
  std::size_t i = RunStart(text, pos - 1);
  std::size_t prev = i;
  while (i < pos) {
    prev = i;
    // Only bytes before pos are read: a lead byte at pos - 1 starts the character that
    // holds pos - 1 whatever follows it.
    i += IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < pos &&
                 IsTrailByte(static_cast<unsigned char>(text[i + 1]))
             ? 2
             : 1;
  }
  return prev;
}

// The boundary at or before pos (a pos that falls between a lead and its trail byte moves
// back to the lead byte).
inline std::size_t FloorBoundary(const char* text, std::size_t size, std::size_t pos) {
  if (pos >= size) {
    return size;
  }
  std::size_t i = RunStart(text, pos);
  while (i < pos) {
    std::size_t next = i + CharLength(text, size, i);
    if (next > pos) {
      return i;
    }
    i = next;
  }
  return i;
}

}  // namespace gbk

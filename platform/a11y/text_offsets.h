// Texts between the windows' GBK and the accessibility bus's UTF-8, with the offsets that go
// with them: a GBK character (one or two bytes) is one Unicode character, and AT-SPI counts
// offsets in characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "a11y/utf8.h"

namespace a11y {

struct GbkText {
  std::u32string characters;
  // Where each character starts in the GBK bytes, and one more entry: the size.
  std::vector<std::size_t> starts;

  // The character at or before the byte offset (a byte inside a character counts as its
  // start); the size past the end is the character count.
  int CharacterAt(std::size_t byte) const;
  // The byte offset of a character offset, clamped to [0, characters.size()].
  std::size_t ByteOf(int character) const;
};

// A character that does not decode is U+FFFD, and still one character.
GbkText DecodeGbk(std::string_view gbk);
// Characters GBK cannot hold become '?'.
std::string EncodeGbk(std::u32string_view text);

}  // namespace a11y

// UTF-8 checking by the rules of RFC 3629, and Latin-1.

#include "host/utf8_text.h"

#include <algorithm>

namespace host {
namespace {

// Length of the well-formed character at text[i], or 0.
size_t CharacterLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80;  // range of the first continuation byte
  unsigned char high = 0xBF;
  // 0xC0 and 0xC1 could only begin overlong forms, so they fall through to 0 like a stray
  // continuation byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // A character cut off by the end of the text is refused before its missing bytes are read.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

// Drops ill-formed input one byte at a time, so the next good character is still found: 41 E2 82
// 42 fails at E2, then at 82, and gives "AB".
std::string KeepValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t length = CharacterLength(text, i);
    if (length == 0) {
      ++i;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t length = CharacterLength(text, i);
    if (length == 0) {
      ++i;
      continue;
    }
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The shift leaves the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82
    // AC starts as 2, becomes 0x82, then 0x20AC.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
      c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(c);
    i += length;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | c >> 6));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // U+20AC gives E2 here, then 82 and AC: its top four bits, then six and six.
      out.push_back(static_cast<char>(0xE0 | c >> 12));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | c >> 18));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string Latin1ToUtf8(std::string_view latin1) {
  // Each byte from 0x80 up becomes two, so the size plus this count is exactly the length of the
  // result.
  const auto high = static_cast<size_t>(std::count_if(
      latin1.begin(), latin1.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
  std::string out;
  out.reserve(latin1.size() + high);
  for (char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      // 0xE9 becomes C3 A9: the top two bits go into the lead, the low six into the continuation.
      out.push_back(static_cast<char>(0xC0 | byte >> 6));
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return out;
}

// Gives one byte for each well-formed character and none for ill-formed bytes, which are skipped
// singly. Both passes step alike, so the count matches what is written.
std::string Utf8ToLatin1(std::string_view utf8) {
  // Counted first, so the result is made once at its size.
  size_t characters = 0;
  for (size_t i = 0; i < utf8.size();) {
    const size_t length = CharacterLength(utf8, i);
    characters += length != 0;
    i += length != 0 ? length : 1;
  }
  std::string out;
  out.reserve(characters);
  for (size_t i = 0; i < utf8.size();) {
    const size_t length = CharacterLength(utf8, i);
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (length == 1) {
      // ASCII is the same byte in both encodings.
      out.push_back(utf8[i]);
    } else if (length == 2 && lead <= 0xC3) {
      // U+0080 to U+00FF, the upper half of Latin-1.
      out.push_back(
          static_cast<char>((lead & 0x1F) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F)));
    } else if (length != 0) {
      // One mark stands for the whole character, however many bytes it had: E2 82 AC gives a
      // single '?'.
      out.push_back('?');
    }
    // A length of 0 still moves on by one byte, or the loop would never end.
    i += length != 0 ? length : 1;
  }
  return out;
}

}  // namespace host

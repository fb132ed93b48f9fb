// GBK and UTF-8 with character offsets. The GBK side goes through the code page conversion of
// the API (MultiByteToWideChar with code page 936), one character at a time, so the character
// boundaries are the edit control's own (kernel/gbk.h).
#include "a11y/text_offsets.h"

#include <algorithm>

#include "kernel/gbk.h"
#include "win32/win32.h"

namespace a11y {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One GBK character (1 or 2 bytes) to its Unicode character.
char32_t DecodeOne(const char* bytes, int length) {
  if (length == 1 && static_cast<unsigned char>(bytes[0]) < 0x80) {
    return static_cast<unsigned char>(bytes[0]);
  }
  WCHAR wide[2];
  const int n = MultiByteToWideChar(CP_GBK, 0, bytes, length, wide, 2);
  return n == 1 ? static_cast<char32_t>(wide[0]) : kReplacement;
}

}  // namespace

int GbkText::CharacterAt(std::size_t byte) const {
  auto after = std::upper_bound(starts.begin(), starts.end(), byte);
  if (after == starts.begin()) return 0;
  return static_cast<int>(after - starts.begin()) - 1;
}

std::size_t GbkText::ByteOf(int character) const {
  if (character <= 0 || starts.empty()) return 0;
  const std::size_t i = std::min(static_cast<std::size_t>(character), starts.size() - 1);
  return starts[i];
}

GbkText DecodeGbk(std::string_view gbk) {
  GbkText out;
  out.characters.reserve(gbk.size());
  out.starts.reserve(gbk.size() + 1);
  std::size_t pos = 0;
  while (pos < gbk.size()) {
    const std::size_t length = gbk::CharLength(gbk.data(), gbk.size(), pos);
    out.starts.push_back(pos);
    out.characters.push_back(DecodeOne(gbk.data() + pos, static_cast<int>(length)));
    pos += length;
  }
  out.starts.push_back(gbk.size());
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::u32string DecodeUtf8(std::string_view utf8) {
  std::u32string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, c = b & 0x07, min = 0x10000;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    bool ok = i + static_cast<std::size_t>(extra) < utf8.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto t = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      if ((t & 0xC0) != 0x80) {
        ok = false;
      } else {
        c = (c << 6) | (t & 0x3F);
      }
    }
    if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::string EncodeGbk(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    char bytes[4];
    int n = 0;
    if (c < 0x10000) {
      const WCHAR wide = static_cast<WCHAR>(c);
      BOOL lossy = FALSE;
      n = WideCharToMultiByte(CP_GBK, 0, &wide, 1, bytes, sizeof bytes, nullptr, &lossy);
      if (lossy) n = 0;
    }
    if (n > 0) {
      out.append(bytes, static_cast<std::size_t>(n));
    } else {
      out.push_back('?');
    }
  }
  return out;
}

}  // namespace a11y

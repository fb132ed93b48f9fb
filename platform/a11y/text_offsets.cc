// GBK with character offsets (UTF-8 is utf8.cc). The GBK side goes through the code page conversion
// of the API (MultiByteToWideChar with code page 936), one character at a time, so the character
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

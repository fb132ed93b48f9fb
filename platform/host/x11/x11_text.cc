// The legacy encodings of window names: STRING (Latin-1) and COMPOUND_TEXT.

#include "host/x11/x11_text.h"

#include <iconv.h>

namespace host {
namespace {

// Compound text's escape sequences (ISO 2022): GB 2312 into the right half as a 94x94 set,
// and back to the right half of Latin-1. The left half stays ASCII throughout.
constexpr std::string_view kDesignateGb2312 = "\x1b$)A";
constexpr std::string_view kDesignateLatin1 = "\x1b-A";

// The EUC-CN bytes (both with the high bit set) of one character, or false.
bool Gb2312Bytes(iconv_t cd, char32_t c, char out[2]) {
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string utf8 = EncodeUtf8(std::u32string_view(&c, 1));
  char buffer[8];
  char* in = utf8.data();
  size_t in_left = utf8.size();
  char* to = buffer;
  size_t to_left = sizeof buffer;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &in_left, &to, &to_left) == static_cast<size_t>(-1)) return false;
  if (to - buffer != 2) return false;
  out[0] = buffer[0];
  out[1] = buffer[1];
  return (static_cast<unsigned char>(out[0]) & 0x80) && (static_cast<unsigned char>(out[1]) & 0x80);
}

}  // namespace

std::string LegacyTitle(std::string_view utf8, LegacyEncoding* encoding) {
  const std::u32string text = DecodeUtf8(utf8);
  bool latin1 = true;
  for (char32_t c : text) latin1 = latin1 && c < 0x100;
  if (latin1) {
    *encoding = LegacyEncoding::kString;
    std::string out;
    for (char32_t c : text) out.push_back(static_cast<char>(c));
    return out;
  }
  *encoding = LegacyEncoding::kCompoundText;
  iconv_t cd = iconv_open("GB2312", "UTF-8");
  std::string out;
  bool right_is_gb = false;  // compound text starts with Latin-1's right half
  for (char32_t c : text) {
    char pair[2];
    if (c < 0x80) {
      // Control characters other than tab and newline have no place in compound text.
      out.push_back(c >= 0x20 || c == '\t' || c == '\n' ? static_cast<char>(c) : '?');
    } else if (c >= 0xA0 && c < 0x100) {
      if (right_is_gb) out += kDesignateLatin1;
      right_is_gb = false;
      out.push_back(static_cast<char>(c));
    } else if (Gb2312Bytes(cd, c, pair)) {
      if (!right_is_gb) out += kDesignateGb2312;
      right_is_gb = true;
      out.append(pair, 2);
    } else {
      out.push_back('?');
    }
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return out;
}

}  // namespace host

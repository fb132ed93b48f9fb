// UTF-8 decoding and the legacy encodings of window names and STRING selections.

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

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
      ++i;  // a stray continuation byte or an invalid lead
      continue;
    }
    if (i + length > text.size()) {
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k < length && ok; ++k) {
      const unsigned char b = static_cast<unsigned char>(text[i + k]);
      ok = (b & 0xC0) == 0x80;
      c = c << 6 | (b & 0x3F);
    }
    if (!ok || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      ++i;
      continue;
    }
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

std::string Latin1ToUtf8(std::string_view latin1) {
  std::u32string text;
  for (char c : latin1) text.push_back(static_cast<unsigned char>(c));
  return EncodeUtf8(text);
}

std::string Utf8ToLatin1(std::string_view utf8) {
  std::string out;
  for (char32_t c : DecodeUtf8(utf8)) out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace host

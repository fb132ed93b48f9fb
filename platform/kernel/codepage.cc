// Code page 936 (GBK), the system's ANSI code page, and UTF-8, to and from UTF-16.
//
// GBK to Unicode goes through a table built from the C library's iconv, one lead-byte row at a
// time and only for the rows a program meets, so start-up pays for none of it. Unicode to GBK
// asks iconv directly. Byte sequences that are not GBK become U+FFFD, never an error, unless
// the caller asks for MB_ERR_INVALID_CHARS; a lead byte without a trail byte counts as one
// character, and the byte after it is read afresh.
#include <iconv.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "kernel/gbk.h"
#include "win32/kernel.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kEuro = 0x20AC;
constexpr int kTrailCount = 0xFF - 0x40;  // trail bytes 0x40..0xFE

// Cache of decoded pairs, one row per lead byte. A row is built on the first lookup of its lead
// byte and kept as long as the table.
class GbkTable {
 public:
  // The character for a lead and trail byte pair, or 0 when the pair is not GBK.
  char16_t Decode(unsigned char lead, unsigned char trail) {
    if (!gbk::IsLeadByte(lead) || !gbk::IsTrailByte(trail)) return 0;
    // rows_ has 126 slots for lead bytes 0x81 to 0xFE, so this index relies on the check above;
    // 0xC4 uses slot 0x43.
    Row& row = rows_[lead - 0x81];
    if (!row) row = BuildRow(lead);
    return (*row)[trail - 0x40];
  }

 private:
  using Row = std::unique_ptr<std::array<char16_t, kTrailCount>>;

  // Slots keep 0 for trail bytes that are skipped or do not convert. 0 is free to mean "no
  // character" because the zero byte is decoded as a single byte and never looked up here.
  static Row BuildRow(unsigned char lead) {
    auto row = std::make_unique<std::array<char16_t, kTrailCount>>();
    row->fill(0);
    // Naming the byte order keeps iconv from writing a byte order mark, which would break the
    // two-byte output test below.
    iconv_t cd = iconv_open("UTF-16LE", "GBK");
    // Without a converter the all-zero row is still cached, so every pair with this lead byte
    // decodes to 0 from then on.
    if (cd == reinterpret_cast<iconv_t>(-1)) return row;
    for (int t = 0x40; t <= 0xFE; ++t) {
      if (!gbk::IsTrailByte(static_cast<unsigned char>(t))) continue;
      char in[2] = {static_cast<char>(lead), static_cast<char>(t)};
      unsigned char out[8];
      char* in_ptr = in;
      char* out_ptr = reinterpret_cast<char*>(out);
      size_t in_left = 2;
      size_t out_left = sizeof out;
      // A slot is filled only when both input bytes were consumed and exactly one UTF-16 unit came
      // out, since a slot holds just one unit.
      if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<size_t>(-1) &&
          in_left == 0 && sizeof out - out_left == 2) {
        (*row)[t - 0x40] = static_cast<char16_t>(out[0] | (out[1] << 8));
      }
      // Returns the descriptor to its initial state, so nothing left by a failed pair reaches the
      // next one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return row;
  }

  std::array<Row, 0xFE - 0x81 + 1> rows_;
};

GbkTable& Table() {
  static GbkTable table;
  return table;
}

bool IsAnsi(UINT code_page) {
  return code_page == CP_ACP || code_page == CP_GBK || code_page == CP_OEMCP;
}

// Appends one UTF-16 unit to out if there is room; counts it either way.
struct WideSink {
  LPWSTR out;
  int capacity;  // 0: only count
  int count = 0;
  bool overflow = false;
  void Put(char16_t c) {
    // With capacity 0 nothing is written and out is never touched, so count ends as the size the
    // caller needs.
    if (capacity > 0) {
      if (count >= capacity) {
        overflow = true;
        return;
      }
      out[count] = c;
    }
    ++count;
  }
};

// Byte counterpart of WideSink. A character goes in whole or not at all: with capacity 3, a second
// two-byte character sets overflow and leaves count at 2.
struct ByteSink {
  LPSTR out;
  int capacity;
  int count = 0;
  bool overflow = false;
  void Put(const char* bytes, int n) {
    if (capacity > 0) {
      if (count + n > capacity) {
        overflow = true;
        return;
      }
      std::memcpy(out + count, bytes, static_cast<size_t>(n));
    }
    count += n;
  }
};

// Returns false only for invalid input under MB_ERR_INVALID_CHARS. Running out of room ends the
// loop but still returns true, so the caller must also look at sink.overflow.
bool DecodeGbk(const unsigned char* s, int len, DWORD flags, WideSink& sink) {
  for (int i = 0; i < len && !sink.overflow;) {
    unsigned char b = s[i];
    if (b < 0x80) {
      sink.Put(b);
      ++i;
    } else if (b == 0x80) {
      // Code page 936 gives the single byte 0x80 to the euro sign.
      sink.Put(kEuro);
      ++i;
    } else if (gbk::IsLeadByte(b) && i + 1 < len && gbk::IsTrailByte(s[i + 1])) {
      char16_t c = Table().Decode(b, s[i + 1]);
      // A well-formed pair with no character consumes both bytes and yields one U+FFFD, whereas a
      // lead byte without a trail byte consumes only itself.
      if (c == 0 && (flags & MB_ERR_INVALID_CHARS)) return false;
      sink.Put(c ? c : kReplacement);
      i += 2;
    } else {
      // 0xFF, or a lead byte without a trail byte after it.
      if (flags & MB_ERR_INVALID_CHARS) return false;
      sink.Put(kReplacement);
      ++i;
    }
  }
  return true;
}

// Code points above U+FFFF become a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving 0xD83D
// and 0xDE00. The two units are put separately, so the first may be written before the second
// overflows.
void PutCodePoint(char32_t cp, WideSink& sink) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    sink.Put(static_cast<char16_t>(0xD800 + (cp >> 10)));
    sink.Put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    sink.Put(static_cast<char16_t>(cp));
  }
}

bool DecodeUtf8(const unsigned char* s, int len, DWORD flags, WideSink& sink) {
  for (int i = 0; i < len && !sink.overflow;) {
    unsigned char b = s[i];
    // The high bits of the first byte give the number of continuation bytes, or -1 if it cannot
    // start a sequence. For E4 BD A0 extra is 2, and cp grows from 0x4 to 0x13D to 0x4F60.
    int extra = b < 0x80           ? 0
                : (b >> 5) == 0x6  ? 1
                : (b >> 4) == 0xE  ? 2
                : (b >> 3) == 0x1E ? 3
                                   : -1;
    char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = extra >= 0 && i + extra < len;
    for (int k = 1; ok && k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80)
        ok = false;
      else
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, values past U+10FFFF and encoded surrogates. C0 80 decodes to 0,
    // below the two-byte minimum 0x80. Testing ok first keeps an extra of -1 from indexing kMin.
    if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      if (flags & MB_ERR_INVALID_CHARS) return false;
      sink.Put(kReplacement);
      // Only one byte is skipped, so decoding resumes at the very next one; a truncated E4 BD
      // gives two U+FFFD.
      ++i;
      continue;
    }
    PutCodePoint(cp, sink);
    i += extra + 1;
  }
  return true;
}

// Reads one code point from UTF-16 at s[i], advancing i; lone surrogates become U+FFFD.
char32_t NextCodePoint(LPCWSTR s, int len, int& i) {
  char16_t c = s[i++];
  // The second unit is consumed only if it completes the pair; otherwise it stays for the next
  // call. 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
  if (c >= 0xD800 && c <= 0xDBFF && i < len && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
    return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i++] - 0xDC00);
  }
  if (c >= 0xD800 && c <= 0xDFFF) return kReplacement;
  return c;
}

// Lone surrogates arrive here already replaced by U+FFFD, so they are written as EF BF BD.
void EncodeUtf8(LPCWSTR s, int len, ByteSink& sink) {
  for (int i = 0; i < len && !sink.overflow;) {
    char32_t cp = NextCodePoint(s, len, i);
    char buf[4];
    int n;
    if (cp < 0x80) {
      buf[0] = static_cast<char>(cp);
      n = 1;
    } else if (cp < 0x800) {
      buf[0] = static_cast<char>(0xC0 | (cp >> 6));
      buf[1] = static_cast<char>(0x80 | (cp & 0x3F));
      n = 2;
    } else if (cp < 0x10000) {
      buf[0] = static_cast<char>(0xE0 | (cp >> 12));
      buf[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      buf[2] = static_cast<char>(0x80 | (cp & 0x3F));
      n = 3;
    } else {
      buf[0] = static_cast<char>(0xF0 | (cp >> 18));
      buf[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      buf[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      buf[3] = static_cast<char>(0x80 | (cp & 0x3F));
      n = 4;
    }
    sink.Put(buf, n);
  }
}

// Owns one iconv descriptor, reused for each code point. Copying is deleted because two owners
// would close the same descriptor.
class GbkEncoder {
 public:
  GbkEncoder() : cd_(iconv_open("GBK", "UTF-32LE")) {}
  ~GbkEncoder() {
    if (ok()) iconv_close(cd_);
  }
  GbkEncoder(const GbkEncoder&) = delete;
  GbkEncoder& operator=(const GbkEncoder&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // GBK bytes for one code point; 0 when GBK has no such character.
  int Encode(char32_t cp, char out[4]) {
    if (cp < 0x80) {
      out[0] = static_cast<char>(cp);
      return 1;
    }
    // Mirrors the 0x80 case in DecodeGbk so the euro sign survives a round trip. Like ASCII, it
    // needs no iconv and works even if the descriptor failed to open.
    if (cp == kEuro) {
      out[0] = static_cast<char>(0x80);
      return 1;
    }
    if (!ok()) return 0;
    // The code point is laid out low byte first to match UTF-32LE. The top byte is 0 because code
    // points end at U+10FFFF.
    unsigned char in[4] = {static_cast<unsigned char>(cp), static_cast<unsigned char>(cp >> 8),
                           static_cast<unsigned char>(cp >> 16), 0};
    char* in_ptr = reinterpret_cast<char*>(in);
    char* out_ptr = out;
    size_t in_left = 4;
    size_t out_left = 4;
    size_t r = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (r == static_cast<size_t>(-1) || in_left != 0) return 0;
    return static_cast<int>(4 - out_left);
  }

 private:
  iconv_t cd_;
};

}  // namespace

UINT GetACP() { return CP_GBK; }
UINT GetOEMCP() { return CP_GBK; }

BOOL IsDBCSLeadByte(BYTE test_char) { return gbk::IsLeadByte(test_char) ? TRUE : FALSE; }

BOOL IsDBCSLeadByteEx(UINT code_page, BYTE test_char) {
  if (!IsAnsi(code_page)) return FALSE;
  return IsDBCSLeadByte(test_char);
}

LPSTR CharNextA(LPCSTR current) {
  if (current == nullptr) return nullptr;
  if (*current == '\0') return const_cast<LPSTR>(current);
  // Reading current[1] stays inside the string because current[0] is not the terminator. A lead
  // byte without a trail byte advances by one, as in DecodeGbk.
  if (gbk::IsLeadByte(static_cast<unsigned char>(current[0])) &&
      gbk::IsTrailByte(static_cast<unsigned char>(current[1]))) {
    return const_cast<LPSTR>(current + 2);
  }
  return const_cast<LPSTR>(current + 1);
}

LPSTR CharPrevA(LPCSTR start, LPCSTR current) {
  if (start == nullptr || current == nullptr || current <= start) return const_cast<LPSTR>(start);
  // Trail bytes share values with lead bytes, so the byte before current cannot settle where its
  // character begins; the search is given the start of the string as well.
  size_t prev = gbk::PreviousBoundary(start, static_cast<size_t>(current - start));
  return const_cast<LPSTR>(start + prev);
}

int lstrlenA(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR multi_byte, int multi_byte_len,
                        LPWSTR wide, int wide_len) {
  if (multi_byte == nullptr || wide_len < 0 || (wide_len > 0 && wide == nullptr) ||
      multi_byte_len == 0 || multi_byte_len < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!IsAnsi(code_page) && code_page != CP_UTF8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // -1: the text is zero-terminated and the terminator is converted too.
  int len = multi_byte_len == -1 ? static_cast<int>(std::strlen(multi_byte)) + 1 : multi_byte_len;
  // For the bytes 41 C4 E3 00 passed with length -1, len is 4 and the result is 3, terminator
  // included. With an explicit length no terminator is added.
  WideSink sink{wide, wide_len};
  const auto* bytes = reinterpret_cast<const unsigned char*>(multi_byte);
  bool ok =
      IsAnsi(code_page) ? DecodeGbk(bytes, len, flags, sink) : DecodeUtf8(bytes, len, flags, sink);
  if (!ok) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // Overflow returns 0, not the needed size, and units already written stay in the buffer. A
  // caller gets the size by passing wide_len 0.
  if (sink.overflow) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return sink.count;
}

int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_len, LPSTR multi_byte,
                        int multi_byte_len, LPCSTR default_char, BOOL* used_default_char) {
  if (wide == nullptr || multi_byte_len < 0 || (multi_byte_len > 0 && multi_byte == nullptr) ||
      wide_len == 0 || wide_len < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!IsAnsi(code_page) && code_page != CP_UTF8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int len = wide_len;
  if (len == -1) {
    len = 0;
    while (wide[len] != 0) ++len;
    ++len;
  }
  ByteSink sink{multi_byte, multi_byte_len};
  if (used_default_char) *used_default_char = FALSE;
  if (code_page == CP_UTF8) {
    if (default_char || used_default_char) {  // not allowed for UTF-8, as documented
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    EncodeUtf8(wide, len, sink);
  } else {
    static GbkEncoder encoder;
    // A null or empty default_char falls back to "?". Only the first character of default_char is
    // used.
    const char* fallback = default_char && *default_char ? default_char : "?";
    int fallback_len =
        gbk::IsLeadByte(static_cast<unsigned char>(fallback[0])) && fallback[1] ? 2 : 1;
    for (int i = 0; i < len && !sink.overflow;) {
      char32_t cp = NextCodePoint(wide, len, i);
      char buf[4];
      // U+FFFD, including one that stands for a lone surrogate, goes straight to the fallback. A
      // valid surrogate pair that GBK lacks yields one fallback, not two, because the loop works
      // on code points.
      int n = cp == kReplacement ? 0 : encoder.Encode(cp, buf);
      if (n == 0) {
        sink.Put(fallback, fallback_len);
        if (used_default_char) *used_default_char = TRUE;
      } else {
        sink.Put(buf, n);
      }
    }
  }
  if (sink.overflow) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return sink.count;
}

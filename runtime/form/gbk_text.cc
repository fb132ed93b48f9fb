// Both directions go through UTF-16, as MultiByteToWideChar and WideCharToMultiByte do.
#include "form/gbk_text.h"

#include <climits>

#include "win32/win32.h"

namespace varnelo::form {
namespace {

using WideString = std::basic_string<WCHAR>;

// Named, never the system's CP_ACP: on Windows that may be any code page.
constexpr UINT kGbk = 936;

// The first call, with no buffer, only measures; the second fills a string of exactly that size.
// The length is passed explicitly, so no terminating null is counted. Empty text gives nullopt,
// because the API fails on length 0, so callers handle it first.
std::optional<WideString> ToWide(UINT code_page, DWORD flags, std::string_view text) {
  // The API takes an int length, and a negative one, -1, would mean null-terminated text.
  if (text.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  const int len = static_cast<int>(text.size());
  int count = MultiByteToWideChar(code_page, flags, text.data(), len, nullptr, 0);
  if (count <= 0) return std::nullopt;
  WideString wide(static_cast<size_t>(count), WCHAR{0});
  if (MultiByteToWideChar(code_page, flags, text.data(), len, wide.data(), count) != count) {
    return std::nullopt;
  }
  return wide;
}

}  // namespace

// Strict: malformed UTF-8 or a character GBK lacks gives nullopt, while empty input gives an empty
// string. For example, E5 9B BD becomes the single unit 0x56FD, then B9 FA.
std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
  if (utf8.empty()) return std::string();
  auto wide = ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, utf8);
  if (!wide) return std::nullopt;
  const int wide_len = static_cast<int>(wide->size());
  BOOL used_default = FALSE;
  int count =
      WideCharToMultiByte(kGbk, 0, wide->data(), wide_len, nullptr, 0, nullptr, &used_default);
  // The API puts a default character in place of one it cannot map and still succeeds; only this
  // flag tells.
  if (count <= 0 || used_default) return std::nullopt;
  std::string gbk(static_cast<size_t>(count), '\0');
  if (WideCharToMultiByte(kGbk, 0, wide->data(), wide_len, gbk.data(), count, nullptr,
                          &used_default) != count ||
      used_default) {
    return std::nullopt;
  }
  return gbk;
}

// Lenient, unlike Utf8ToGbk: without the error flag, bad bytes do not stop the conversion. Failure
// returns an empty string, the same as empty input.
std::string GbkToUtf8(std::string_view gbk) {
  if (gbk.empty()) return std::string();
  auto wide = ToWide(kGbk, 0, gbk);
  if (!wide) return std::string();
  const int wide_len = static_cast<int>(wide->size());
  // For CP_UTF8 the last two arguments must be null, or the call fails.
  int count = WideCharToMultiByte(CP_UTF8, 0, wide->data(), wide_len, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return std::string();
  std::string utf8(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide->data(), wide_len, utf8.data(), count, nullptr, nullptr);
  return utf8;
}

bool GbkConversionAvailable() {
  // 国 (U+56FD) is B9 FA in GBK.
  const char gbk[] = "\xB9\xFA";
  WCHAR wide[2] = {};
  // The length 2 leaves out the literal's null, so a working code page yields exactly one unit;
  // without it the call returns 0.
  return MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk, 2, wide, 2) == 1 && wide[0] == 0x56FD;
}

}  // namespace varnelo::form

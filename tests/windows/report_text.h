// Texts as the report programs print them: the system's UTF-16 as UTF-8, line breaks (and,
// where a text is one word of a line, spaces) written as escapes, so that each report keeps to
// one line per thing for the Linux side to read.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace report {

inline std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int n = static_cast<int>(wide.size());
  const int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, utf8.data(), m, nullptr, nullptr);
  return utf8;
}

// A text that ends at its first L'\0'; none at all where wide is null.
inline std::string Utf8(const wchar_t* wide) {
  return wide == nullptr ? std::string() : Utf8(std::wstring_view(wide));
}

// "\r" and "\n" for line breaks; with spaces, "\s" for each space too.
inline std::string Escaped(std::string_view s, bool spaces = false) {
  std::string out;
  for (char c : s) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (spaces && c == ' ') {
      out += "\\s";
    } else {
      out += c;
    }
  }
  return out;
}

// The class name of hwnd.
inline std::string ClassOf(HWND hwnd) {
  wchar_t name[256] = {};
  GetClassNameW(hwnd, name, 256);
  return Utf8(name);
}

}  // namespace report

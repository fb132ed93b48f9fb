// The debug-string helpers the upstream test files print values with.
#pragma once

#include "win32/win32.h"

const char* wine_dbgstr_rect(const RECT* rect);
const char* wine_dbgstr_point(const POINT* point);
// The length is a number of characters, or -1 for text that ends at its terminator, as the short
// forms below pass.
const char* wine_dbgstr_an(const char* text, int length);
const char* wine_dbgstr_wn(const WCHAR* text, int length);
inline const char* wine_dbgstr_a(const char* text) { return wine_dbgstr_an(text, -1); }
inline const char* wine_dbgstr_w(const WCHAR* text) { return wine_dbgstr_wn(text, -1); }
const char* wine_dbgstr_longlong(unsigned long long value);
// The attribute has the compiler check the arguments from the second on against the format, as for
// printf.
const char* wine_dbg_sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The debugstr names forward to the same functions, so both spellings print alike.
inline const char* debugstr_a(const char* text) { return wine_dbgstr_an(text, -1); }
inline const char* debugstr_an(const char* text, int length) {
  return wine_dbgstr_an(text, length);
}
inline const char* debugstr_w(const WCHAR* text) { return wine_dbgstr_wn(text, -1); }
inline const char* debugstr_wn(const WCHAR* text, int length) {
  return wine_dbgstr_wn(text, length);
}

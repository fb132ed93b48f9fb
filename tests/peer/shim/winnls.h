// The code-page and locale queries the upstream message tests use beyond our API; declared for
// the file to build, not reached by the functions the suite runs.
#pragma once

#include "winbase.h"

using LCID = DWORD;
using LCTYPE = DWORD;
constexpr int MAX_LEADBYTES = 12;
constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x00001004;
constexpr LCTYPE LOCALE_RETURN_NUMBER = 0x20000000;
struct CPINFOEXA {
  UINT MaxCharSize;
  BYTE DefaultChar[2];
  BYTE LeadByte[MAX_LEADBYTES];
  WCHAR UnicodeDefaultChar;
  UINT CodePage;
  CHAR CodePageName[MAX_PATH];
};
using LPCPINFOEXA = CPINFOEXA*;
LCID GetThreadLocale();
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);

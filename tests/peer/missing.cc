// The calls the shim's <windows.h> declares beyond our API: forwards where Windows defines a
// spelling over a call we have, and, for the calls our layer does not have, the documented
// failure answer with the call counted by the recorder.
#include <cstring>
#include <string>

#include "host/headless/headless_host.h"
#include "recorder.h"
#include "win32/platform.h"
#include "windows.h"

namespace {

constexpr DWORD kErrorCallNotImplemented = 120;
constexpr DWORD kErrorProcNotFound = 127;
constexpr DWORD kErrorModNotFound = 126;

void Missing(const char* function) {
  peer::NoteMissing(function);
  SetLastError(kErrorCallNotImplemented);
}

}  // namespace

// ---- forwards ----

HLOCAL LocalAlloc(UINT flags, std::size_t bytes) { return GlobalAlloc(flags, bytes); }
LPVOID LocalLock(HLOCAL mem) { return GlobalLock(mem); }
BOOL LocalUnlock(HLOCAL mem) { return GlobalUnlock(mem); }
HLOCAL LocalFree(HLOCAL mem) { return GlobalFree(mem); }
std::size_t LocalSize(HLOCAL mem) { return GlobalSize(mem); }

// The tests run on the headless host, whose clock moves only when told: a sleep moves it.
void Sleep(DWORD ms) {
  if (auto* headless = dynamic_cast<host::HeadlessHost*>(PlatformHost())) {
    headless->AdvanceClock(ms);
  }
}

LPSTR lstrcpyA(LPSTR dst, LPCSTR src) { return std::strcpy(dst, src); }
int lstrcmpA(LPCSTR a, LPCSTR b) { return std::strcmp(a, b); }
int lstrlenW(LPCWSTR text) {
  int n = 0;
  while (text && text[n]) ++n;
  return n;
}
int lstrcmpW(LPCWSTR a, LPCWSTR b) {
  while (*a && *a == *b) ++a, ++b;
  return static_cast<int>(*a) - static_cast<int>(*b);
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
  WNDCLASSEXA ex = {};
  ex.cbSize = sizeof ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return RegisterClassExA(&ex);
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR class_name, WNDCLASSA* wc) {
  WNDCLASSEXA ex = {};
  ex.cbSize = sizeof ex;
  if (!GetClassInfoExA(instance, class_name, &ex)) return FALSE;
  wc->style = ex.style;
  wc->lpfnWndProc = ex.lpfnWndProc;
  wc->cbClsExtra = ex.cbClsExtra;
  wc->cbWndExtra = ex.cbWndExtra;
  wc->hInstance = ex.hInstance;
  wc->hIcon = ex.hIcon;
  wc->hCursor = ex.hCursor;
  wc->hbrBackground = ex.hbrBackground;
  wc->lpszMenuName = ex.lpszMenuName;
  wc->lpszClassName = ex.lpszClassName;
  return TRUE;
}

BOOL IsWindowUnicode(HWND) { return FALSE; }

// ---- what our layer does not have ----

FARPROC GetProcAddress(HMODULE, LPCSTR name) {
  peer::NoteMissing(
      (std::string("GetProcAddress(") + (IS_INTRESOURCE(name) ? "#" : name) + ")").c_str());
  SetLastError(kErrorProcNotFound);
  return nullptr;
}

HMODULE LoadLibraryA(LPCSTR name) {
  peer::NoteMissing((std::string("LoadLibraryA(") + name + ")").c_str());
  SetLastError(kErrorModNotFound);
  return nullptr;
}

HWND CreateWindowExW(DWORD, LPCWSTR, LPCWSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE,
                     LPVOID) {
  Missing("CreateWindowExW");
  return nullptr;
}

LRESULT SendMessageW(HWND, UINT, WPARAM, LPARAM) {
  Missing("SendMessageW");
  return 0;
}

INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM) {
  Missing("DialogBoxParamA");
  return -1;
}

BOOL EndDialog(HWND, INT_PTR) {
  Missing("EndDialog");
  return FALSE;
}

BOOL GetMenuBarInfo(HWND, LONG, LONG, MENUBARINFO*) {
  Missing("GetMenuBarInfo");
  return FALSE;
}

BOOL GetMenuItemInfoA(HMENU, UINT, BOOL, MENUITEMINFOA*) {
  Missing("GetMenuItemInfoA");
  return FALSE;
}

HWND GetOpenClipboardWindow() {
  Missing("GetOpenClipboardWindow");
  return nullptr;
}

LONG GdiGetCharDimensions(HDC, TEXTMETRICW*, LONG*) {
  Missing("GdiGetCharDimensions");
  return 0;
}

int GetTextCharsetInfo(HDC, FONTSIGNATURE*, DWORD) {
  Missing("GetTextCharsetInfo");
  return DEFAULT_CHARSET;
}

BOOL GetCharABCWidthsA(HDC, UINT, UINT, ABC*) {
  Missing("GetCharABCWidthsA");
  return FALSE;
}

BOOL GetCharABCWidthsW(HDC, UINT, UINT, ABC*) {
  Missing("GetCharABCWidthsW");
  return FALSE;
}

DWORD GdiGetCodePage(HDC) {
  Missing("GdiGetCodePage");
  return 0;
}

int EnumFontFamiliesA(HDC, LPCSTR, FONTENUMPROCA, LPARAM) {
  Missing("EnumFontFamiliesA");
  return 0;
}

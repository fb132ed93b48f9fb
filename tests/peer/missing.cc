// The calls the shim declares beyond our API that the upstream functions the suite runs reach:
// forwards where Windows defines a spelling over a call we have, and, for the calls our layer
// does not have, the documented failure answer with the call counted by the recorder. (The
// working kernel services are in kernel_calls.cc.)
#include <cstring>
#include <string>

#include "imm.h"
#include "recorder.h"
#include "wingdi.h"
#include "winuser.h"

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

// The style and the other window longs read the same through either spelling.
LONG GetWindowLongW(HWND hwnd, int index) { return GetWindowLongA(hwnd, index); }

HMENU GetMenu(HWND hwnd) {
  // A child window's menu handle is its identifier; our top-level windows have no menu bar.
  if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) {
    return reinterpret_cast<HMENU>(GetWindowLongPtrA(hwnd, GWLP_ID));
  }
  return nullptr;
}

// NULL names the executable, and a resource number is the same in either spelling; a name
// would need the wide calls our layer does not have.
HMODULE GetModuleHandleW(LPCWSTR name) {
  if (!name) return GetModuleHandleA(nullptr);
  Missing("GetModuleHandleW with a name");
  return nullptr;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  auto number = reinterpret_cast<ULONG_PTR>(name);
  if (number >> 16 == 0) {
    return LoadCursorA(instance, MAKEINTRESOURCEA(static_cast<WORD>(number)));
  }
  Missing("LoadCursorW with a name");
  return nullptr;
}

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

ATOM RegisterClassW(const WNDCLASSW*) {
  Missing("RegisterClassW");
  return 0;
}

LRESULT CALLBACK DefWindowProcW(HWND, UINT, WPARAM, LPARAM) {
  Missing("DefWindowProcW");
  return 0;
}

LRESULT CALLBACK DefDlgProcA(HWND, UINT, WPARAM, LPARAM) {
  Missing("DefDlgProcA");
  return 0;
}

HHOOK SetWindowsHookExA(int, HOOKPROC, HINSTANCE, DWORD) {
  Missing("SetWindowsHookExA");
  return nullptr;
}

LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM) {
  Missing("CallNextHookEx");
  return 0;
}

BOOL ImmDisableIME(DWORD) {
  Missing("ImmDisableIME");
  return FALSE;
}

DWORD GetQueueStatus(UINT) {
  Missing("GetQueueStatus");
  return 0;
}

DWORD GetRegionData(HRGN, DWORD, RGNDATA*) {
  Missing("GetRegionData");
  return 0;
}

BOOL SetEvent(HANDLE) {
  Missing("SetEvent");
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

BOOL GetCurrentActCtx(HANDLE* context) {
  Missing("GetCurrentActCtx");
  if (context) *context = nullptr;
  return FALSE;
}

BOOL QueryActCtxW(DWORD, HANDLE, PVOID, ULONG, PVOID, SIZE_T, SIZE_T*) {
  Missing("QueryActCtxW");
  return FALSE;
}

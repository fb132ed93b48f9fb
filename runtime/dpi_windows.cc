// Scaling on Windows: the per-window DPI calls exist from Windows 10 version 1607 on, so they
// are looked up in USER32 rather than imported, and the program still starts on older
// systems. There the manifest's dpiAware makes the program system aware: every window is at
// the system DPI (the screen's LOGPIXELSX), and the system's metrics are already at it.
#include "dpi.h"

namespace varnelo::runtime {
namespace {

template <typename Function>
Function Resolve(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  FARPROC found = user32 != nullptr ? GetProcAddress(user32, name) : nullptr;
  // GetProcAddress answers every export in one type; this is the export's own.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);

UINT ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

UINT DpiOf(HWND hwnd) {
  static const auto get = Resolve<GetDpiForWindowFn>("GetDpiForWindow");
  const UINT dpi = get != nullptr ? get(hwnd) : 0;
  return dpi != 0 ? dpi : ScreenDpi();
}

UINT DpiForNewWindow() {
  static const auto get = Resolve<GetDpiForSystemFn>("GetDpiForSystem");
  const UINT dpi = get != nullptr ? get() : 0;
  return dpi != 0 ? dpi : ScreenDpi();
}

BOOL AdjustRectForDpi(RECT* rect, DWORD style, DWORD ex_style, UINT dpi) {
  static const auto adjust = Resolve<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
  if (adjust != nullptr) return adjust(rect, style, FALSE, ex_style, dpi);
  return AdjustWindowRectEx(rect, style, FALSE, ex_style);
}

int MetricForDpi(int index, UINT dpi) {
  static const auto get = Resolve<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
  if (get != nullptr) return get(index, dpi);
  return GetSystemMetrics(index);
}

// Not relied on: Wine's HALFTONE stretch straight into a window leaves the picture visibly
// coarser than the same stretch into a bitmap (a mean difference of 9 to 10 levels from the
// halftone picture, against 4 to 6 through a bitmap), so here a picture is scaled into the
// bitmap it keeps from its first paint on.
bool HalftoneIntoAWindowMatchesABitmap() { return false; }

}  // namespace varnelo::runtime

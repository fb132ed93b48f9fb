// Scaling on Linux: the platform implements the DPI API, so the runtime calls it directly.
#include "dpi.h"

namespace varnelo::runtime {

UINT DpiOf(HWND hwnd) { return GetDpiForWindow(hwnd); }

UINT DpiForNewWindow() { return GetDpiForSystem(); }

BOOL AdjustRectForDpi(RECT* rect, DWORD style, DWORD ex_style, UINT dpi) {
  return AdjustWindowRectExForDpi(rect, style, FALSE, ex_style, dpi);
}

int MetricForDpi(int index, UINT dpi) { return GetSystemMetricsForDpi(index, dpi); }

// The platform filters every stretch the same way, whatever it draws into.
bool HalftoneIntoAWindowMatchesABitmap() { return true; }

}  // namespace varnelo::runtime

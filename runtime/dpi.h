// Scaling, as the runtime asks it on both targets: the form gives every rectangle and font
// height in pixels at 96 DPI, and the runtime lays the window out at the window's DPI with
// MulDiv, as a per-monitor-aware Windows program does.
//
// On Linux these are the platform's calls (dpi_platform.cc). On Windows they are the
// system's, looked up when first asked (dpi_windows.cc): Windows before 10 version 1607 has
// no per-window DPI, and there the system DPI and the system's metrics stand in.
#pragma once

#include "win32/win32.h"

namespace varnelo::runtime {

// The DPI hwnd is drawn at.
UINT DpiOf(HWND hwnd);
// The DPI a new top-level window is expected at, before it exists.
UINT DpiForNewWindow();
// AdjustWindowRectEx with the frame of dpi (no menu bar).
BOOL AdjustRectForDpi(RECT* rect, DWORD style, DWORD ex_style, UINT dpi);
// GetSystemMetrics at dpi.
int MetricForDpi(int index, UINT dpi);

// Whether a halftone stretch drawn straight into a window gives the pixels it gives into a
// bitmap, so that a picture may be scaled into the window once rather than kept scaled.
bool HalftoneIntoAWindowMatchesABitmap();

// A length of the form (96 DPI) at dpi.
inline int ScaleToDpi(int value, UINT dpi) {
  return MulDiv(value, static_cast<int>(dpi), static_cast<int>(USER_DEFAULT_SCREEN_DPI));
}

}  // namespace varnelo::runtime

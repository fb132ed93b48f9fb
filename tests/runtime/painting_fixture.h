// Reading what a form's window shows: its surface as the host last presented it, in the
// window's client coordinates.
#pragma once

#include "host/headless/headless_host.h"
#include "win32/platform.h"
#include "win32/win32.h"

namespace form_test {

class ClientPixels {
 public:
  ClientPixels(const host::HeadlessHost& host, HWND window)
      : image_(host.CaptureWindow(PlatformHostWindow(window))) {
    RECT outer;
    GetWindowRect(window, &outer);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    dx_ = origin.x - outer.left;
    dy_ = origin.y - outer.top;
  }
  COLORREF At(int x, int y) const { return image_.ColorRefAt(x + dx_, y + dy_); }

 private:
  host::Image image_;
  int dx_ = 0;
  int dy_ = 0;
};

constexpr COLORREF kButtonFace = RGB(212, 208, 200);

// A pixel of text ink: darker than the background in every channel.
inline bool DarkerThan(COLORREF c, COLORREF background) {
  return GetRValue(c) < GetRValue(background) && GetGValue(c) < GetGValue(background) &&
         GetBValue(c) < GetBValue(background);
}

}  // namespace form_test

// GetSystemMetrics and GetSystemMetricsForDpi: the Windows Classic metrics at 96 DPI (caption
// 19, fixed frame 3, sizing frame 4, edge 2, border 1, caption buttons 18x18 cells holding
// 16x14 boxes, icons 32 and 16) and the host's screen size; GetDoubleClickTime.
//
// At another DPI the metrics scale as Windows scales them: what is drawn from the caption
// font and the icons (captions, caption buttons, menus, icons, scroll bars, check marks)
// grows with MulDiv(value, dpi, 96), the caption and menu bars keeping their one line of
// border beneath; the border, the edge and the fixed frame stay 1, 2 and 3 pixels at every
// DPI; the sizing frame is the fixed frame and a border width that scales.
#include "user/window.h"

namespace {

constexpr int kCaption = 19;

enum class Scale {
  kFixed,       // the same at every DPI
  kScaled,      // MulDiv(value, dpi, 96)
  kBarAndLine,  // a bar of value - 1 pixels that scales, and one line beneath it that does not
  kSizeFrame,   // the fixed frame (3) and a border width of value - 3 that scales
  kCursor,      // the cursor's size: 32, 48 or 64, the largest the scaled size reaches
};

struct Metric {
  int index;
  int value;  // at 96 DPI
  Scale scale;
};

constexpr Metric kMetrics[] = {
    {SM_CXVSCROLL, 16, Scale::kScaled},
    {SM_CYHSCROLL, 16, Scale::kScaled},
    {SM_CYCAPTION, kCaption, Scale::kBarAndLine},
    {SM_CXBORDER, 1, Scale::kFixed},
    {SM_CYBORDER, 1, Scale::kFixed},
    {SM_CXFIXEDFRAME, 3, Scale::kFixed},
    {SM_CYFIXEDFRAME, 3, Scale::kFixed},
    {SM_CXICON, 32, Scale::kScaled},
    {SM_CYICON, 32, Scale::kScaled},
    {SM_CXCURSOR, 32, Scale::kCursor},
    {SM_CYCURSOR, 32, Scale::kCursor},
    {SM_CYMENU, 19, Scale::kBarAndLine},
    {SM_CXMIN, 112, Scale::kScaled},
    {SM_CYMIN, 27, Scale::kScaled},
    {SM_CXSIZE, 18, Scale::kScaled},
    {SM_CYSIZE, 18, Scale::kScaled},
    {SM_CXSIZEFRAME, 4, Scale::kSizeFrame},
    {SM_CYSIZEFRAME, 4, Scale::kSizeFrame},
    {SM_CXMINTRACK, 112, Scale::kScaled},
    {SM_CYMINTRACK, 27, Scale::kScaled},
    {SM_CXDOUBLECLK, 4, Scale::kFixed},
    {SM_CYDOUBLECLK, 4, Scale::kFixed},
    {SM_CXEDGE, 2, Scale::kFixed},
    {SM_CYEDGE, 2, Scale::kFixed},
    {SM_CXSMICON, 16, Scale::kScaled},
    {SM_CYSMICON, 16, Scale::kScaled},
    {SM_CYSMCAPTION, 16, Scale::kBarAndLine},
    {SM_CXSMSIZE, 12, Scale::kScaled},
    {SM_CYSMSIZE, 15, Scale::kScaled},
    {SM_CXMENUSIZE, 18, Scale::kScaled},
    {SM_CYMENUSIZE, 18, Scale::kScaled},
    {SM_CXDRAG, 4, Scale::kFixed},
    {SM_CYDRAG, 4, Scale::kFixed},
    {SM_CXMENUCHECK, 13, Scale::kScaled},
    {SM_CYMENUCHECK, 13, Scale::kScaled},
    {SM_CXFOCUSBORDER, 1, Scale::kFixed},
    {SM_CYFOCUSBORDER, 1, Scale::kFixed},
};

constexpr int kFixedFrame = 3;

int ScaledValue(const Metric& m, int dpi) {
  const int base = static_cast<int>(USER_DEFAULT_SCREEN_DPI);
  switch (m.scale) {
    case Scale::kFixed:
      return m.value;
    case Scale::kScaled:
      return MulDiv(m.value, dpi, base);
    case Scale::kBarAndLine:
      return MulDiv(m.value - 1, dpi, base) + 1;
    case Scale::kSizeFrame:
      return kFixedFrame + MulDiv(m.value - kFixedFrame, dpi, base);
    case Scale::kCursor: {
      const int scaled = MulDiv(m.value, dpi, base);
      return scaled >= 64 ? 64 : scaled >= 48 ? 48 : 32;
    }
  }
  return m.value;
}

}  // namespace

int GetSystemMetricsForDpi(int index, UINT dpi) {
  host::Host* h = user::Host();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
      return h ? h->ScreenWidth() : 0;
    case SM_CYSCREEN:
      return h ? h->ScreenHeight() : 0;
    case SM_CYFULLSCREEN:
      return h ? h->ScreenHeight() - GetSystemMetricsForDpi(SM_CYCAPTION, dpi) : 0;
    default:
      break;
  }
  if (dpi == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  for (const Metric& m : kMetrics) {
    if (m.index == index) return ScaledValue(m, static_cast<int>(dpi));
  }
  return 0;
}

int GetSystemMetrics(int index) { return GetSystemMetricsForDpi(index, GetDpiForSystem()); }

UINT GetDoubleClickTime() { return 500; }

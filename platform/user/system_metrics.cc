// GetSystemMetrics with the Windows Classic metrics at 96 DPI (caption 19, fixed frame 3,
// sizing frame 4, edge 2, border 1, caption buttons 18x18 cells holding 16x14 boxes, icons 32
// and 16) and the host's screen size; GetDoubleClickTime.
#include "user/window.h"

namespace {

constexpr int kCaption = 19;
constexpr int kSmallCaption = 16;

int ScreenWidth() {
  host::Host* h = user::Host();
  return h ? h->ScreenWidth() : 0;
}

int ScreenHeight() {
  host::Host* h = user::Host();
  return h ? h->ScreenHeight() : 0;
}

}  // namespace

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return ScreenWidth();
    case SM_CYSCREEN:
      return ScreenHeight();
    case SM_CXVSCROLL:
      return 16;
    case SM_CYHSCROLL:
      return 16;
    case SM_CYCAPTION:
      return kCaption;
    case SM_CXBORDER:
      return 1;
    case SM_CYBORDER:
      return 1;
    case SM_CXFIXEDFRAME:
      return 3;
    case SM_CYFIXEDFRAME:
      return 3;
    case SM_CXICON:
      return 32;
    case SM_CYICON:
      return 32;
    case SM_CXCURSOR:
      return 32;
    case SM_CYCURSOR:
      return 32;
    case SM_CYMENU:
      return 19;
    case SM_CXFULLSCREEN:
      return ScreenWidth();
    case SM_CYFULLSCREEN:
      return ScreenHeight() - kCaption;
    case SM_CXMIN:
      return 112;
    case SM_CYMIN:
      return 27;
    case SM_CXSIZE:
      return 18;
    case SM_CYSIZE:
      return 18;
    case SM_CXSIZEFRAME:
      return 4;
    case SM_CYSIZEFRAME:
      return 4;
    case SM_CXMINTRACK:
      return 112;
    case SM_CYMINTRACK:
      return 27;
    case SM_CXDOUBLECLK:
      return 4;
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXEDGE:
      return 2;
    case SM_CYEDGE:
      return 2;
    case SM_CXSMICON:
      return 16;
    case SM_CYSMICON:
      return 16;
    case SM_CYSMCAPTION:
      return kSmallCaption;
    case SM_CXSMSIZE:
      return 12;
    case SM_CYSMSIZE:
      return 15;
    case SM_CXMENUSIZE:
      return 18;
    case SM_CYMENUSIZE:
      return 18;
    case SM_CXDRAG:
      return 4;
    case SM_CYDRAG:
      return 4;
    case SM_CXMENUCHECK:
      return 13;
    case SM_CYMENUCHECK:
      return 13;
    case SM_CXFOCUSBORDER:
      return 1;
    case SM_CYFOCUSBORDER:
      return 1;
    default:
      return 0;
  }
}

UINT GetDoubleClickTime() { return 500; }

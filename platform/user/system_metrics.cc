// GetSystemMetrics with the Windows Classic metrics at 96 DPI (caption 19, fixed frame 3,
// sizing frame 4, edge 2, border 1, caption buttons 18x18 cells holding 16x14 boxes, icons 32
// and 16) and the host's screen size; GetDoubleClickTime.
#include "user/window.h"

namespace {

constexpr int kCaption = 19;

struct Metric {
  int index;
  int value;
};

constexpr Metric kMetrics[] = {
    {SM_CXVSCROLL, 16},    {SM_CYHSCROLL, 16},   {SM_CYCAPTION, kCaption}, {SM_CXBORDER, 1},
    {SM_CYBORDER, 1},      {SM_CXFIXEDFRAME, 3}, {SM_CYFIXEDFRAME, 3},     {SM_CXICON, 32},
    {SM_CYICON, 32},       {SM_CXCURSOR, 32},    {SM_CYCURSOR, 32},        {SM_CYMENU, 19},
    {SM_CXMIN, 112},       {SM_CYMIN, 27},       {SM_CXSIZE, 18},          {SM_CYSIZE, 18},
    {SM_CXSIZEFRAME, 4},   {SM_CYSIZEFRAME, 4},  {SM_CXMINTRACK, 112},     {SM_CYMINTRACK, 27},
    {SM_CXDOUBLECLK, 4},   {SM_CYDOUBLECLK, 4},  {SM_CXEDGE, 2},           {SM_CYEDGE, 2},
    {SM_CXSMICON, 16},     {SM_CYSMICON, 16},    {SM_CYSMCAPTION, 16},     {SM_CXSMSIZE, 12},
    {SM_CYSMSIZE, 15},     {SM_CXMENUSIZE, 18},  {SM_CYMENUSIZE, 18},      {SM_CXDRAG, 4},
    {SM_CYDRAG, 4},        {SM_CXMENUCHECK, 13}, {SM_CYMENUCHECK, 13},     {SM_CXFOCUSBORDER, 1},
    {SM_CYFOCUSBORDER, 1},
};

}  // namespace

int GetSystemMetrics(int index) {
  host::Host* h = user::Host();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
      return h ? h->ScreenWidth() : 0;
    case SM_CYSCREEN:
      return h ? h->ScreenHeight() : 0;
    case SM_CYFULLSCREEN:
      return h ? h->ScreenHeight() - kCaption : 0;
    default:
      break;
  }
  for (const Metric& m : kMetrics) {
    if (m.index == index) return m.value;
  }
  return 0;
}

UINT GetDoubleClickTime() { return 500; }

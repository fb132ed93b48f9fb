// The geometry of the non-client area: the frame layout for a window's styles (classic
// metrics: fixed frame 3, sizing frame 4, border 1, client edge 2, caption 19 with its
// 16x14 buttons at 96 DPI; at another DPI the metrics of that DPI, the window's own), and
// from it WM_NCCALCSIZE and WM_NCHITTEST (whose client part is the window's actual client
// rectangle).
//
// Scroll bars (WS_VSCROLL, WS_HSCROLL) and menu bars are left out: no window here has one,
// and nothing in the platform draws them.
#include <algorithm>

#include "user/nonclient.h"
#include "user/nonclient_layout.h"

namespace user::nonclient {
namespace {

// A rectangle from its edges, with right and bottom never before left and top.
RECT MakeRect(int left, int top, int right, int bottom) {
  return RECT{left, top, std::max(left, right), std::max(top, bottom)};
}

}  // namespace

bool HasSystemIcon(DWORD style, DWORD ex_style) {
  return (style & WS_SYSMENU) != 0 && (style & WS_CAPTION) == WS_CAPTION &&
         (ex_style & (WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW)) == 0;
}

FrameLayout LayoutFrame(DWORD style, DWORD ex_style, int width, int height, UINT dpi) {
  FrameLayout l;
  l.dpi = dpi;
  width = std::max(width, 0);
  height = std::max(height, 0);
  l.window = RECT{0, 0, width, height};
  l.tool_window = (ex_style & WS_EX_TOOLWINDOW) != 0;

  if (style & WS_THICKFRAME) {
    l.kind = FrameKind::kThick;
    l.frame = GetSystemMetricsForDpi(SM_CXSIZEFRAME, dpi);
    l.sizable = true;
  } else if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME)) {
    l.kind = FrameKind::kFixed;
    l.frame = GetSystemMetricsForDpi(SM_CXFIXEDFRAME, dpi);
  } else if (style & WS_BORDER) {
    l.kind = FrameKind::kBorder;
    l.frame = GetSystemMetricsForDpi(SM_CXBORDER, dpi);
  }
  const int f = l.frame;

  int caption = 0;
  if ((style & WS_CAPTION) == WS_CAPTION) {
    caption = GetSystemMetricsForDpi(l.tool_window ? SM_CYSMCAPTION : SM_CYCAPTION, dpi);
    l.caption_band = MakeRect(f, f, width - f, f + caption);
    // The bar stops one line short of the band: that line keeps the frame colour and
    // separates the caption from the client area.
    l.caption_bar = MakeRect(f, f, width - f, f + caption - 1);
    const RECT& bar = l.caption_bar;
    const int bar_height = caption - 1;

    int buttons_left = bar.right;
    if (style & WS_SYSMENU) {
      // Classic caption buttons are two pixels narrower and four shorter than the bar.
      const int button_width = bar_height - 2;
      const int button_height = bar_height - 4;
      const int top = bar.top + 2;
      l.buttons.close = true;
      l.close_box = MakeRect(bar.right - 2 - button_width, top, bar.right - 2, top + button_height);
      buttons_left = l.close_box.left;
      l.buttons.can_minimize = (style & WS_MINIMIZEBOX) != 0;
      l.buttons.can_maximize = (style & WS_MAXIMIZEBOX) != 0;
      l.buttons.min_max = !l.tool_window && (l.buttons.can_minimize || l.buttons.can_maximize);
      if (l.buttons.min_max) {
        // The pair sits two pixels left of the close box, the two boxes touching.
        l.max_box = MakeRect(l.close_box.left - 2 - button_width, top, l.close_box.left - 2,
                             top + button_height);
        l.min_box =
            MakeRect(l.max_box.left - button_width, top, l.max_box.left, top + button_height);
        buttons_left = l.min_box.left;
      }
    }

    int text_left = bar.left + 2;
    if (HasSystemIcon(style, ex_style)) {
      const int icon_size = GetSystemMetricsForDpi(SM_CXSMICON, dpi);
      const int icon_top = bar.top + std::max(0, (bar_height - icon_size) / 2);
      l.icon = MakeRect(bar.left + 2, icon_top, bar.left + 2 + icon_size, icon_top + icon_size);
      l.sys_icon = MakeRect(bar.left, bar.top, l.icon.right + 1, bar.bottom);
      text_left = l.icon.right + 3;
    }
    l.text_left = text_left;
    l.text_right = std::max(text_left, buttons_left - 2);
  }

  l.inside_frame = MakeRect(f, f + caption, width - f, height - f);
  int edge = 0;
  if (ex_style & WS_EX_STATICEDGE) edge += GetSystemMetricsForDpi(SM_CXBORDER, dpi);
  if (ex_style & WS_EX_CLIENTEDGE) edge += GetSystemMetricsForDpi(SM_CXEDGE, dpi);
  const RECT& in = l.inside_frame;
  l.client = MakeRect(in.left + edge, in.top + edge, in.right - edge, in.bottom - edge);
  // A window smaller than its frame: the client area is empty, at the inner corner.
  l.client.left = std::min(l.client.left, width);
  l.client.top = std::min(l.client.top, height);
  l.client.right = std::max(l.client.left, std::min<LONG>(l.client.right, width));
  l.client.bottom = std::max(l.client.top, std::min<LONG>(l.client.bottom, height));
  return l;
}

FrameLayout LayoutOf(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
  return LayoutFrame(style, ex_style, r.right - r.left, r.bottom - r.top, GetDpiForWindow(hwnd));
}

LRESULT CalcSize(HWND hwnd, WPARAM calc_valid_rects, LPARAM params) {
  if (params == 0) return 0;
  // Both forms carry the proposed window rectangle first; it becomes the client rectangle.
  RECT* rect = calc_valid_rects ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(params)->rgrc[0]
                                : reinterpret_cast<RECT*>(params);
  const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
  const FrameLayout l = LayoutFrame(style, ex_style, rect->right - rect->left,
                                    rect->bottom - rect->top, GetDpiForWindow(hwnd));
  const LONG left = rect->left;
  const LONG top = rect->top;
  *rect =
      RECT{left + l.client.left, top + l.client.top, left + l.client.right, top + l.client.bottom};
  return 0;
}

LRESULT HitTest(HWND hwnd, POINT screen) {
  RECT wr{};
  if (!GetWindowRect(hwnd, &wr) || !PtInRect(&wr, screen)) return HTNOWHERE;
  // The client area is the one WM_NCCALCSIZE left, which a window may have made smaller or
  // larger than its styles' frame would: the rest of the window is frame.
  RECT client{};
  GetClientRect(hwnd, &client);
  POINT client_origin{0, 0};
  ClientToScreen(hwnd, &client_origin);
  OffsetRect(&client, client_origin.x, client_origin.y);
  if (PtInRect(&client, screen)) return HTCLIENT;

  const FrameLayout l = LayoutOf(hwnd);
  const POINT p{screen.x - wr.left, screen.y - wr.top};

  const int width = l.window.right;
  const int height = l.window.bottom;
  if (l.sizable) {
    const int f = l.frame;
    // Corners reach along the edges as far as the caption is high, so they are easy to hit.
    const int corner = f + GetSystemMetricsForDpi(SM_CYCAPTION, l.dpi) - 1;
    const bool left = p.x < f;
    const bool right = p.x >= width - f;
    const bool top = p.y < f;
    const bool bottom = p.y >= height - f;
    if (left || right || top || bottom) {
      const bool near_left = p.x < corner;
      const bool near_right = p.x >= width - corner;
      const bool near_top = p.y < corner;
      const bool near_bottom = p.y >= height - corner;
      if ((top && near_left) || (left && near_top)) return HTTOPLEFT;
      if ((top && near_right) || (right && near_top)) return HTTOPRIGHT;
      if ((bottom && near_left) || (left && near_bottom)) return HTBOTTOMLEFT;
      if ((bottom && near_right) || (right && near_bottom)) return HTBOTTOMRIGHT;
      if (left) return HTLEFT;
      if (right) return HTRIGHT;
      if (top) return HTTOP;
      return HTBOTTOM;
    }
  }

  if (PtInRect(&l.caption_band, p)) {
    if (PtInRect(&l.sys_icon, p)) return HTSYSMENU;
    if (PtInRect(&l.close_box, p)) return HTCLOSE;
    if (PtInRect(&l.max_box, p) && l.buttons.can_maximize) return HTMAXBUTTON;
    if (PtInRect(&l.min_box, p) && l.buttons.can_minimize) return HTMINBUTTON;
    return HTCAPTION;
  }
  // The fixed frame, the border and the client edges: part of the window, but they do
  // nothing when dragged.
  return HTBORDER;
}

}  // namespace user::nonclient

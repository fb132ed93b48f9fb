// Painting the non-client area in the classic look: the raised window frame (or the single
// border line), the caption bar with its gradient, small icon and bold title, the caption
// buttons, and the sunken client edge; WM_NCACTIVATE's repaint; DrawCaption.
//
// Bevels, gradients and buttons come from the classic painter; this file only decides where
// they go and in which state.
#include <string>
#include <unordered_map>

#include "gdi/classic_painter.h"
#include "user/nonclient.h"
#include "user/nonclient_layout.h"
#include "user/system_menu.h"

namespace user::nonclient {
namespace {

// The frame look each window last asked for through WM_NCACTIVATE.
std::unordered_map<HWND, bool>& FrameActive() {
  static std::unordered_map<HWND, bool> active;
  return active;
}

std::string WindowTitle(HWND hwnd) {
  const int length = GetWindowTextLengthA(hwnd);
  if (length <= 0) return {};
  std::string title(static_cast<size_t>(length) + 1, '\0');
  const int copied = GetWindowTextA(hwnd, title.data(), length + 1);
  title.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return title;
}

// The title in the caption font on a solid bar (DrawCaption without DC_GRADIENT).
void DrawSolidCaption(HDC dc, const RECT& bar, bool active, const std::string& title, int text_left,
                      int text_right, UINT dpi) {
  FillRect(dc, &bar, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
  if (title.empty()) return;
  LOGFONTA lf{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  lf.lfWeight = FW_BOLD;
  lf.lfHeight = MulDiv(lf.lfHeight, static_cast<int>(dpi), 96);
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ old_font = SelectObject(dc, font);
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  const COLORREF old_color =
      SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  RECT text{text_left, bar.top, text_right, bar.bottom};
  DrawTextA(dc, title.c_str(), static_cast<int>(title.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  SetTextColor(dc, old_color);
  SetBkMode(dc, old_mode);
  SelectObject(dc, old_font);
  DeleteObject(font);
}

// The caption bar in rect: background, icon and title as flags ask. The title stops at
// text_right.
void PaintCaption(HWND hwnd, HDC dc, const RECT& bar, UINT flags, int text_right) {
  const bool active = (flags & DC_ACTIVE) != 0;
  const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
  const int bar_height = bar.bottom - bar.top;
  const UINT dpi = GetDpiForWindow(hwnd);
  const int icon_size = GetSystemMetricsForDpi(SM_CXSMICON, dpi);

  HICON icon = nullptr;
  int text_left = bar.left + 2;
  if ((flags & DC_ICON) && HasSystemIcon(style, ex_style)) {
    icon = CaptionIcon(hwnd);
    text_left = bar.left + 2 + icon_size + 3;
  }
  const std::string title = (flags & DC_TEXT) ? WindowTitle(hwnd) : std::string();
  if (flags & DC_GRADIENT) {
    gdi::classic::PaintCaptionBar(
        dc, bar,
        active ? gdi::classic::CaptionState::kActive : gdi::classic::CaptionState::kInactive,
        title.c_str(), text_left, text_right, dpi);
  } else {
    DrawSolidCaption(dc, bar, active, title, text_left, text_right, dpi);
  }
  if (icon != nullptr) {
    const int top = bar.top + (bar_height > icon_size ? (bar_height - icon_size) / 2 : 0);
    DrawIconEx(dc, bar.left + 2, top, icon, icon_size, icon_size, 0, nullptr, DI_NORMAL);
  }
}

void PaintFrame(HDC dc, const FrameLayout& l) {
  switch (l.kind) {
    case FrameKind::kNone:
      break;
    case FrameKind::kBorder:
      FrameRect(dc, &l.window, GetSysColorBrush(COLOR_WINDOWFRAME));
      break;
    case FrameKind::kFixed:
    case FrameKind::kThick:
      gdi::classic::PaintWindowFrame(dc, l.window, l.frame);
      break;
  }
}

void PaintClientEdges(HDC dc, const FrameLayout& l, DWORD ex_style) {
  RECT edge = l.inside_frame;
  if (ex_style & WS_EX_STATICEDGE) DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  if (ex_style & WS_EX_CLIENTEDGE) DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
}

}  // namespace

bool IsFrameActive(HWND hwnd) {
  auto it = FrameActive().find(hwnd);
  if (it != FrameActive().end()) return it->second;
  return GetActiveWindow() == hwnd;
}

void ForgetFrameState(HWND hwnd) { FrameActive().erase(hwnd); }

HICON CaptionIcon(HWND hwnd) {
  auto icon = reinterpret_cast<HICON>(SendMessageA(hwnd, WM_GETICON, ICON_SMALL, 0));
  if (icon == nullptr) icon = reinterpret_cast<HICON>(GetClassLongPtrA(hwnd, GCLP_HICONSM));
  if (icon == nullptr) icon = reinterpret_cast<HICON>(SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0));
  if (icon == nullptr) icon = reinterpret_cast<HICON>(GetClassLongPtrA(hwnd, GCLP_HICON));
  // A window with no icon of its own shows the system's application icon, as Windows does.
  if (icon == nullptr) icon = LoadIconA(nullptr, IDI_APPLICATION);
  return icon;
}

void PaintCaptionButtons(HWND hwnd, HDC dc, const FrameLayout& l, LRESULT only) {
  if (!l.buttons.close) return;
  const LRESULT pushed = PushedCaptionButton(hwnd);
  auto paint = [&](LRESULT hit, const RECT& box, gdi::classic::CaptionButton glyph, bool enabled) {
    if (only != HTNOWHERE && only != hit) return;
    gdi::classic::PaintCaptionButton(dc, box, glyph, pushed == hit, enabled);
  };
  paint(HTCLOSE, l.close_box, gdi::classic::CaptionButton::kClose,
        system_menu::IsCloseEnabled(hwnd));
  if (l.buttons.min_max) {
    paint(HTMAXBUTTON, l.max_box,
          IsZoomed(hwnd) ? gdi::classic::CaptionButton::kRestore
                         : gdi::classic::CaptionButton::kMaximize,
          l.buttons.can_maximize);
    paint(HTMINBUTTON, l.min_box,
          IsIconic(hwnd) ? gdi::classic::CaptionButton::kRestore
                         : gdi::classic::CaptionButton::kMinimize,
          l.buttons.can_minimize);
  }
}

void Paint(HWND hwnd, HRGN region) {
  if (!IsWindow(hwnd)) return;
  HDC dc = GetWindowDC(hwnd);
  if (dc == nullptr) return;
  RECT wr{};
  GetWindowRect(hwnd, &wr);
  const FrameLayout l = LayoutOf(hwnd);
  const auto ex_style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));

  // region is in screen coordinates; the window DC's are the window's own.
  const bool whole_frame = region == nullptr || region == HandleFromValue<HRGN>(1);
  if (!whole_frame) {
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    if (CombineRgn(clip, region, nullptr, RGN_COPY) != ERROR) {
      OffsetRgn(clip, -wr.left, -wr.top);
      SelectClipRgn(dc, clip);
    }
    DeleteObject(clip);
  }
  ExcludeClipRect(dc, l.client.left, l.client.top, l.client.right, l.client.bottom);

  PaintFrame(dc, l);
  PaintClientEdges(dc, l, ex_style);
  if (!IsRectEmpty(&l.caption_band)) {
    const UINT flags = DC_ICON | DC_TEXT | DC_GRADIENT | (IsFrameActive(hwnd) ? DC_ACTIVE : 0);
    PaintCaption(hwnd, dc, l.caption_bar, flags, l.text_right);
    const RECT line{l.caption_bar.left, l.caption_bar.bottom, l.caption_bar.right,
                    l.caption_band.bottom};
    FillRect(dc, &line, GetSysColorBrush(COLOR_3DFACE));
    PaintCaptionButtons(hwnd, dc, l, HTNOWHERE);
  }
  ReleaseDC(hwnd, dc);
}

LRESULT Activate(HWND hwnd, WPARAM active, LPARAM lparam) {
  FrameActive()[hwnd] = active != 0;
  const auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  // Only the caption and the frame change; the client area is left alone.
  if ((style & WS_VISIBLE) && (style & WS_CAPTION) == WS_CAPTION) {
    Paint(hwnd, HandleFromValue<HRGN>(1));
  }
  return TRUE;
}

BOOL DrawCaptionBar(HWND hwnd, HDC dc, LPCRECT rect, UINT flags) {
  if (rect == nullptr || dc == nullptr || !IsWindow(hwnd)) return FALSE;
  PaintCaption(hwnd, dc, *rect, flags, rect->right - 2);
  return TRUE;
}

}  // namespace user::nonclient

BOOL DrawCaption(HWND hwnd, HDC dc, LPCRECT rect, UINT flags) {
  return user::nonclient::DrawCaptionBar(hwnd, dc, rect, flags);
}

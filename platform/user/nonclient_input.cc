// What the frame does with the mouse and the keys: presses on the caption, its icon and its
// buttons (WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK), the system commands they lead to
// (WM_SYSCOMMAND), and the keys with Alt (WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR).
//
// A caption button press is tracked in a small modal loop: the button looks pushed while
// the pointer is over it, released while it is away, and the command is sent only when the
// button is released over it. The frame of a window without WS_THICKFRAME answers HTBORDER
// and does nothing when dragged.
#include "user/mouse_message.h"
#include "user/nonclient.h"
#include "user/nonclient_layout.h"
#include "user/system_menu.h"

namespace user::nonclient {
namespace {

struct PushedButton {
  HWND hwnd = nullptr;
  LRESULT hit = HTNOWHERE;
};

PushedButton& Pushed() {
  static PushedButton pushed;
  return pushed;
}

void RepaintButton(HWND hwnd, LRESULT hit) {
  HDC dc = GetWindowDC(hwnd);
  if (dc == nullptr) return;
  PaintCaptionButtons(hwnd, dc, LayoutOf(hwnd), hit);
  ReleaseDC(hwnd, dc);
}

// The command a caption button gives, or 0 while it is disabled.
WPARAM ButtonCommand(HWND hwnd, const FrameLayout& l, LRESULT hit) {
  switch (hit) {
    case HTCLOSE:
      return system_menu::IsCloseEnabled(hwnd) ? SC_CLOSE : 0;
    case HTMINBUTTON:
      if (!l.buttons.can_minimize) return 0;
      return IsIconic(hwnd) ? SC_RESTORE : SC_MINIMIZE;
    case HTMAXBUTTON:
      if (!l.buttons.can_maximize) return 0;
      return IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE;
    default:
      return 0;
  }
}

const RECT& ButtonBox(const FrameLayout& l, LRESULT hit) {
  return hit == HTCLOSE ? l.close_box : hit == HTMAXBUTTON ? l.max_box : l.min_box;
}

void TrackCaptionButton(HWND hwnd, LRESULT hit) {
  const FrameLayout l = LayoutOf(hwnd);
  const WPARAM command = ButtonCommand(hwnd, l, hit);
  if (command == 0) return;
  RECT wr{};
  GetWindowRect(hwnd, &wr);
  RECT box = ButtonBox(l, hit);
  OffsetRect(&box, wr.left, wr.top);

  Pushed() = PushedButton{hwnd, hit};
  RepaintButton(hwnd, hit);
  SetCapture(hwnd);
  bool over = true;
  bool released = false;
  POINT at{};
  while (!released) {
    MSG msg{};
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      over = false;
      break;
    }
    if (got < 0) break;
    if (IsMouseMessage(msg.message)) {
      at = ScreenPointOf(msg);
      const bool now_over = PtInRect(&box, at) != FALSE;
      if (IsLeftButtonUp(msg.message)) {
        over = now_over;
        released = true;
      } else if (now_over != over) {
        over = now_over;
        Pushed().hit = over ? hit : HTNOWHERE;
        RepaintButton(hwnd, hit);
      }
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    if (!IsWindow(hwnd)) {
      Pushed() = PushedButton{};
      return;
    }
    if (GetCapture() != hwnd) {
      over = false;
      break;
    }
  }
  Pushed() = PushedButton{};
  if (GetCapture() == hwnd) ReleaseCapture();
  RepaintButton(hwnd, hit);
  if (released && over) {
    SendMessageA(hwnd, WM_SYSCOMMAND, command,
                 MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
  }
}

POINT PointOf(LPARAM lparam) { return POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}; }

HWND TopLevelOf(HWND hwnd) {
  HWND root = GetAncestor(hwnd, GA_ROOT);
  return root != nullptr ? root : hwnd;
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }

}  // namespace

LRESULT PushedCaptionButton(HWND hwnd) { return Pushed().hwnd == hwnd ? Pushed().hit : HTNOWHERE; }

LRESULT MouseMessage(HWND hwnd, UINT msg, WPARAM hit, LPARAM screen_point) {
  const auto area = static_cast<LRESULT>(hit);
  if (msg == WM_NCLBUTTONDBLCLK) {
    if (area == HTSYSMENU) {
      SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, screen_point);
      return 0;
    }
    if (area == HTCAPTION) {
      if (StyleOf(hwnd) & WS_MAXIMIZEBOX) {
        const WPARAM command = (IsZoomed(hwnd) || IsIconic(hwnd)) ? SC_RESTORE : SC_MAXIMIZE;
        SendMessageA(hwnd, WM_SYSCOMMAND, command, screen_point);
      }
      return 0;
    }
    // A quick second press on a caption button is a press like the first.
    msg = WM_NCLBUTTONDOWN;
  }
  if (msg == WM_NCRBUTTONUP) {
    // A right click on the frame asks for the context menu: on the caption, DefWindowProcA
    // answers WM_CONTEXTMENU with the system menu.
    SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), screen_point);
    return 0;
  }
  if (msg != WM_NCLBUTTONDOWN) return 0;

  switch (area) {
    case HTCAPTION:
      SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, screen_point);
      break;
    case HTSYSMENU:
      SendMessageA(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, screen_point);
      break;
    case HTCLOSE:
    case HTMINBUTTON:
    case HTMAXBUTTON:
      TrackCaptionButton(hwnd, area);
      break;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
      // The hit codes run in the same order as the WMSZ_ edges, one apart.
      if (StyleOf(hwnd) & WS_THICKFRAME) {
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_SIZE + static_cast<WPARAM>(area - HTLEFT + kSizeLeft),
                     screen_point);
      }
      break;
    default:
      break;
  }
  return 0;
}

LRESULT SysCommand(HWND hwnd, WPARAM command, LPARAM lparam) {
  const DWORD style = StyleOf(hwnd);
  const auto low_bits = static_cast<int>(command & 0x000F);
  const POINT at = PointOf(lparam);
  switch (command & 0xFFF0) {
    case SC_CLOSE:
      if (system_menu::IsCloseEnabled(hwnd)) SendMessageA(hwnd, WM_CLOSE, 0, 0);
      break;
    case SC_MOVE:
      if (!IsZoomed(hwnd)) {
        DragFrame(hwnd, Drag::kMove,
                  low_bits == HTCAPTION ? DragInput::kMouse : DragInput::kKeyboard, 0, at);
      }
      break;
    case SC_SIZE:
      if ((style & WS_THICKFRAME) && !IsZoomed(hwnd) && !IsIconic(hwnd)) {
        const bool by_mouse = low_bits >= kSizeLeft && low_bits <= kSizeBottomRight;
        DragFrame(hwnd, Drag::kSize, by_mouse ? DragInput::kMouse : DragInput::kKeyboard,
                  by_mouse ? low_bits : 0, at);
      }
      break;
    case SC_MINIMIZE:
      if ((style & WS_MINIMIZEBOX) && !IsIconic(hwnd)) ShowWindow(hwnd, SW_MINIMIZE);
      break;
    case SC_MAXIMIZE:
      if ((style & WS_MAXIMIZEBOX) && !IsZoomed(hwnd)) ShowWindow(hwnd, SW_SHOWMAXIMIZED);
      break;
    case SC_RESTORE:
      if (IsIconic(hwnd) || IsZoomed(hwnd)) ShowWindow(hwnd, SW_RESTORE);
      break;
    case SC_KEYMENU:
      // Alt+Space opens the system menu. Alt or F10 alone (lparam 0) and Alt+letter would
      // go to a menu bar, which no window here has: nothing happens.
      if (lparam == ' ' && (style & WS_SYSMENU)) {
        system_menu::Open(hwnd, system_menu::Opening::kKeyboard, POINT{});
      }
      break;
    case SC_MOUSEMENU:
      if (style & WS_SYSMENU) {
        system_menu::Open(hwnd,
                          low_bits == HTSYSMENU ? system_menu::Opening::kIconClick
                                                : system_menu::Opening::kAtPoint,
                          at);
      }
      break;
    default:
      break;
  }
  return 0;
}

LRESULT SysKey(HWND hwnd, UINT msg, WPARAM key, LPARAM lparam) {
  // Alt pressed and released with no key in between means "go to the menu bar".
  static bool alt_alone = false;
  switch (msg) {
    case WM_SYSKEYDOWN:
      if (key == static_cast<WPARAM>(VK_MENU)) {
        if ((lparam & KF_REPEAT_BIT) == 0) alt_alone = true;
        return 0;
      }
      alt_alone = false;
      if (key == static_cast<WPARAM>(VK_F4) && (lparam & KF_ALTDOWN_BIT)) {
        // Posted: the window that got the key may be a child that goes with the top level.
        PostMessageA(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      return 0;
    case WM_SYSKEYUP:
      if ((key == static_cast<WPARAM>(VK_MENU) && alt_alone) ||
          key == static_cast<WPARAM>(VK_F10)) {
        alt_alone = false;
        SendMessageA(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR:
      alt_alone = false;
      if (key == static_cast<WPARAM>(' ')) {
        SendMessageA(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, ' ');
      } else if (lparam & KF_ALTDOWN_BIT) {
        SendMessageA(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(key));
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace user::nonclient

// Moving and sizing a window with the mouse or the keyboard (SC_MOVE, SC_SIZE): a modal
// loop with the mouse captured, the whole window following (the classic "show window
// contents while dragging"), WM_MOVING and WM_SIZING letting the program adjust each step,
// and Esc putting the window back where it was.
//
// Keyboard form: each arrow moves by 8 pixels; for sizing, the first arrow picks the edge
// it moves. Moving the pointer moves the window too, and Enter or a click ends the loop.
#include <algorithm>

#include "user/mouse_message.h"
#include "user/nonclient_layout.h"

namespace user::nonclient {
namespace {

constexpr UINT kWmSizing = 0x0214;
constexpr int kKeyStep = 8;

struct Edges {
  bool left = false;
  bool right = false;
  bool top = false;
  bool bottom = false;

  bool Horizontal() const { return left || right; }
  bool Vertical() const { return top || bottom; }
  int Code() const {
    if (top) return left ? kSizeTopLeft : right ? kSizeTopRight : kSizeTop;
    if (bottom) return left ? kSizeBottomLeft : right ? kSizeBottomRight : kSizeBottom;
    return left ? kSizeLeft : right ? kSizeRight : 0;
  }
};

Edges EdgesOf(int code) {
  Edges e;
  e.left = code == kSizeLeft || code == kSizeTopLeft || code == kSizeBottomLeft;
  e.right = code == kSizeRight || code == kSizeTopRight || code == kSizeBottomRight;
  e.top = code == kSizeTop || code == kSizeTopLeft || code == kSizeTopRight;
  e.bottom = code == kSizeBottom || code == kSizeBottomLeft || code == kSizeBottomRight;
  return e;
}

struct Limits {
  SIZE min{0, 0};
  SIZE max{0, 0};
};

Limits SizeLimits(HWND hwnd) {
  MINMAXINFO mmi{};
  mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXSCREEN) * 2, GetSystemMetrics(SM_CYSCREEN) * 2};
  mmi.ptMaxSize = POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  Limits l;
  l.min = SIZE{std::max<LONG>(mmi.ptMinTrackSize.x, 1), std::max<LONG>(mmi.ptMinTrackSize.y, 1)};
  l.max = SIZE{std::max(mmi.ptMaxTrackSize.x, l.min.cx), std::max(mmi.ptMaxTrackSize.y, l.min.cy)};
  return l;
}

// The rectangle for a displacement (dx, dy) of the pointer from where the drag began.
RECT Displaced(const RECT& start, Drag what, const Edges& edges, const Limits& limits, int dx,
               int dy) {
  RECT r = start;
  if (what == Drag::kMove) {
    OffsetRect(&r, dx, dy);
    return r;
  }
  auto clamp = [](LONG v, LONG lo, LONG hi) { return std::min(std::max(v, lo), hi); };
  if (edges.left) {
    r.left = clamp(start.left + dx, start.right - limits.max.cx, start.right - limits.min.cx);
  }
  if (edges.right) {
    r.right = clamp(start.right + dx, start.left + limits.min.cx, start.left + limits.max.cx);
  }
  if (edges.top) {
    r.top = clamp(start.top + dy, start.bottom - limits.max.cy, start.bottom - limits.min.cy);
  }
  if (edges.bottom) {
    r.bottom = clamp(start.bottom + dy, start.top + limits.min.cy, start.top + limits.max.cy);
  }
  return r;
}

// Gives the program its say (WM_MOVING / WM_SIZING may change the rectangle), then places
// the window. rect is in screen coordinates.
void Place(HWND hwnd, Drag what, const Edges& edges, RECT rect) {
  if (what == Drag::kMove) {
    SendMessageA(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&rect));
  } else {
    SendMessageA(hwnd, kWmSizing, static_cast<WPARAM>(edges.Code()),
                 reinterpret_cast<LPARAM>(&rect));
  }
  POINT origin{rect.left, rect.top};
  if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) ScreenToClient(GetParent(hwnd), &origin);
  SetWindowPos(hwnd, nullptr, origin.x, origin.y, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE | (what == Drag::kMove ? SWP_NOSIZE : 0));
}

}  // namespace

void DragFrame(HWND hwnd, Drag what, DragInput input, int edge, POINT start) {
  RECT original{};
  if (!GetWindowRect(hwnd, &original)) return;
  const Limits limits = what == Drag::kSize ? SizeLimits(hwnd) : Limits{};
  Edges edges = EdgesOf(edge);

  SendMessageA(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  if (!IsWindow(hwnd)) return;
  SetCapture(hwnd);

  // (dx, dy): how far the pointer and the keys have taken the window from where it began.
  int dx = 0;
  int dy = 0;
  bool anchored = input == DragInput::kMouse;
  POINT anchor = start;
  RECT current = original;
  bool cancelled = false;
  bool done = false;

  auto follow = [&] {
    const RECT next = Displaced(original, what, edges, limits, dx, dy);
    if (EqualRect(&next, &current)) return;
    current = next;
    Place(hwnd, what, edges, current);
  };

  while (!done) {
    MSG msg{};
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;

    if (IsMouseMessage(msg.message)) {
      const POINT p = ScreenPointOf(msg);
      if (IsMouseMove(msg.message)) {
        if (!anchored) {
          // From the keyboard, the pointer takes over from wherever the keys left things.
          anchor = POINT{p.x - dx, p.y - dy};
          anchored = true;
        } else if (what == Drag::kMove || edges.Horizontal() || edges.Vertical()) {
          dx = p.x - anchor.x;
          dy = p.y - anchor.y;
          follow();
        }
      } else if (input == DragInput::kMouse ? IsLeftButtonUp(msg.message)
                                            : IsButtonDown(msg.message)) {
        done = true;
      }
      continue;
    }

    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      const auto vk = static_cast<int>(msg.wParam);
      if (vk == VK_ESCAPE) {
        cancelled = true;
        done = true;
      } else if (vk == VK_RETURN) {
        done = true;
      } else if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN) {
        const bool horizontal = vk == VK_LEFT || vk == VK_RIGHT;
        if (what == Drag::kSize && (horizontal ? !edges.Horizontal() : !edges.Vertical())) {
          // The first arrow in a direction picks the edge that moves.
          (vk == VK_LEFT    ? edges.left
           : vk == VK_RIGHT ? edges.right
           : vk == VK_UP    ? edges.top
                            : edges.bottom) = true;
        } else {
          const int step = (vk == VK_LEFT || vk == VK_UP) ? -kKeyStep : kKeyStep;
          (horizontal ? dx : dy) += step;
          follow();
        }
        anchored = false;
      }
      continue;
    }
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP || msg.message == WM_CHAR ||
        msg.message == WM_SYSCHAR) {
      continue;
    }

    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    if (!IsWindow(hwnd)) return;  // destroyed while it was being dragged
    if (GetCapture() != hwnd) break;
  }

  if (!IsWindow(hwnd)) return;
  if (cancelled && !EqualRect(&current, &original)) {
    Place(hwnd, what, edges, original);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  SendMessageA(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

}  // namespace user::nonclient

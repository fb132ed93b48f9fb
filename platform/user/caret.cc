// The caret: one per thread, owned by a window, drawn by inverting its rectangle in the
// owner's client area (solid, or through a grey pattern for (HBITMAP)1) and blinking on a
// thread timer every GetCaretBlinkTime() milliseconds. The blink is the caret's only timer:
// a text field at rest wakes the program for nothing else.
//
// Hiding is counted as Windows counts it: CreateCaret makes it hidden once, each HideCaret
// hides it once more, each ShowCaret undoes one. Moving it (SetCaretPos) and showing it
// again start a fresh blink with the caret on, so it is never missing just after a move.
// Painting a window of the caret's top level hides it around BeginPaint/EndPaint, so the
// inverted pixels never get painted over and inverted back the wrong way.
//
// A caret made from a bitmap of the program's own is left out: nothing here asks for one,
// and CreateCaret refuses it.
#include <algorithm>

#include "user/caret.h"
#include "user/nonclient_layout.h"
#include "user/system_menu.h"

namespace user::caret {
namespace {

constexpr UINT kDefaultBlinkMs = 530;
constexpr UINT kNoBlink = 0xFFFFFFFF;  // INFINITE: the caret stays on
const HBITMAP kGreyCaret = HandleFromValue<HBITMAP>(1);

struct Caret {
  HWND owner = nullptr;
  int width = 0;
  int height = 0;
  bool grey = false;
  POINT pos{};
  int hide_count = 1;     // 0: shown (blinking)
  int paint_hide = 0;     // nested BeforePaint calls around the owner's top level
  bool phase_on = false;  // the blink phase: the caret should be visible now
  bool drawn = false;     // its pixels are inverted at this moment
  UINT_PTR timer = 0;
};

struct CaretState {
  bool exists = false;
  Caret caret;
  UINT blink_ms = kDefaultBlinkMs;
};

CaretState& State() {
  static CaretState state;
  return state;
}

void Invert(const Caret& c) {
  HDC dc = GetDC(c.owner);
  if (dc == nullptr) return;
  if (c.grey) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(GRAY_BRUSH));
    PatBlt(dc, c.pos.x, c.pos.y, c.width, c.height, PATINVERT);
    SelectObject(dc, old);
  } else {
    PatBlt(dc, c.pos.x, c.pos.y, c.width, c.height, DSTINVERT);
  }
  ReleaseDC(c.owner, dc);
}

// Brings the pixels in line with what the caret's state says they should show.
void Sync(Caret& c) {
  const bool want = c.hide_count == 0 && c.paint_hide == 0 && c.phase_on;
  if (want != c.drawn) {
    Invert(c);
    c.drawn = want;
  }
}

void CALLBACK OnBlink(HWND, UINT, UINT_PTR, DWORD) {
  CaretState& s = State();
  if (!s.exists) return;
  s.caret.phase_on = !s.caret.phase_on;
  Sync(s.caret);
}

void StopBlink(Caret& c) {
  if (c.timer != 0) KillTimer(nullptr, c.timer);
  c.timer = 0;
}

// The caret comes on now and blinks from here.
void RestartBlink(Caret& c) {
  StopBlink(c);
  c.phase_on = true;
  Sync(c);
  if (c.hide_count == 0 && State().blink_ms != kNoBlink) {
    c.timer = SetTimer(nullptr, 0, State().blink_ms, OnBlink);
  }
}

// The caret of the calling thread, if hwnd may speak for it (its owner, or NULL).
Caret* OwnedBy(HWND hwnd) {
  CaretState& s = State();
  if (!s.exists || (hwnd != nullptr && hwnd != s.caret.owner)) return nullptr;
  return &s.caret;
}

bool SameTopLevel(HWND a, HWND b) {
  return a != nullptr && b != nullptr && GetAncestor(a, GA_ROOT) == GetAncestor(b, GA_ROOT);
}

void Destroy() {
  CaretState& s = State();
  if (!s.exists) return;
  Caret& c = s.caret;
  StopBlink(c);
  if (c.drawn && IsWindow(c.owner)) Invert(c);
  s.exists = false;
  c = Caret{};
}

}  // namespace

void BeforePaint(HWND hwnd) {
  CaretState& s = State();
  if (!s.exists || !SameTopLevel(hwnd, s.caret.owner)) return;
  ++s.caret.paint_hide;
  Sync(s.caret);
}

void AfterPaint(HWND hwnd) {
  CaretState& s = State();
  if (!s.exists || !SameTopLevel(hwnd, s.caret.owner) || s.caret.paint_hide == 0) return;
  --s.caret.paint_hide;
  Sync(s.caret);
}

void OnWindowDestroyed(HWND hwnd) {
  CaretState& s = State();
  if (s.exists && s.caret.owner == hwnd) {
    // The window's pixels are going: nothing to put back.
    s.caret.drawn = false;
    Destroy();
  }
  // This is the one destruction hook the frame and menu code receive.
  user::nonclient::ForgetFrameState(hwnd);
  user::system_menu::Forget(hwnd);
}

bool CaretScreenRect(RECT* rect) {
  CaretState& s = State();
  if (!s.exists || rect == nullptr) return false;
  POINT p = s.caret.pos;
  ClientToScreen(s.caret.owner, &p);
  *rect = RECT{p.x, p.y, p.x + s.caret.width, p.y + s.caret.height};
  return true;
}

}  // namespace user::caret

using user::caret::State;

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (bitmap != nullptr && bitmap != user::caret::kGreyCaret) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  user::caret::Destroy();
  auto& s = State();
  s.exists = true;
  s.caret = user::caret::Caret{};
  s.caret.owner = hwnd;
  s.caret.grey = bitmap == user::caret::kGreyCaret;
  // Zero means the window border's width or height.
  s.caret.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  s.caret.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
  return TRUE;
}

BOOL DestroyCaret() {
  if (!State().exists) return FALSE;
  user::caret::Destroy();
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  auto& s = State();
  if (!s.exists) return FALSE;
  auto& c = s.caret;
  if (c.pos.x == x && c.pos.y == y) return TRUE;
  // Off at the old place, then on at the new one with the blink started over.
  const bool was_phase_on = c.phase_on;
  c.phase_on = false;
  user::caret::Sync(c);
  c.pos = POINT{x, y};
  if (c.hide_count == 0) {
    user::caret::RestartBlink(c);
  } else {
    c.phase_on = was_phase_on;
  }
  NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, c.owner, OBJID_CARET, CHILDID_SELF);
  return TRUE;
}

BOOL GetCaretPos(LPPOINT point) {
  if (point == nullptr) return FALSE;
  auto& s = State();
  if (!s.exists) return FALSE;
  *point = s.caret.pos;
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  user::caret::Caret* c = user::caret::OwnedBy(hwnd);
  if (c == nullptr) return FALSE;
  if (c->hide_count == 0) return TRUE;
  if (--c->hide_count == 0) user::caret::RestartBlink(*c);
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  user::caret::Caret* c = user::caret::OwnedBy(hwnd);
  if (c == nullptr) return FALSE;
  ++c->hide_count;
  user::caret::StopBlink(*c);
  user::caret::Sync(*c);
  return TRUE;
}

UINT GetCaretBlinkTime() { return State().blink_ms; }

BOOL SetCaretBlinkTime(UINT ms) {
  if (ms == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& s = State();
  s.blink_ms = ms;
  if (s.exists && s.caret.hide_count == 0) user::caret::RestartBlink(s.caret);
  return TRUE;
}

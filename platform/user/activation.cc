// Activation, keyboard focus, enabling and mouse capture.
//
// Activating a window: WM_NCACTIVATE and WM_ACTIVATE (WA_INACTIVE) to the window losing it,
// WM_ACTIVATEAPP to every top-level window when the program as a whole gains or loses the
// activation, then WM_NCACTIVATE and WM_ACTIVATE (WA_ACTIVE or WA_CLICKACTIVE) to the new
// one, whose DefWindowProc takes the focus. A focus left outside the active window is taken
// away. Disabling a window does not move the focus (as in Windows, a disabled focus window
// simply gets no keys); a window must be enabled to be activated.
#include <algorithm>

#include "user/window.h"

namespace user {

namespace {

// The walk starts at w's owner, so a window does not count as owned by itself. Indirect ownership
// counts: with C owned by B and B by A, OwnedBy(C, A) is true.
bool OwnedBy(const Window* w, const Window* owner) {
  for (const Window* o = w->owner; o != nullptr; o = o->owner) {
    if (o == owner) {
      return true;
    }
  }
  return false;
}

HWND HandleOf(const Window* w) { return w ? w->handle : nullptr; }

// The handles are copied before anything is sent, since a handler may create or destroy windows
// and so change the list being walked.
void BroadcastActivateApp(BOOL active) {
  std::vector<HWND> tops;
  for (Window* t : State().top_levels) {
    tops.push_back(t->handle);
  }
  for (HWND t : tops) {
    Send(t, WM_ACTIVATEAPP, static_cast<WPARAM>(active), 0);
  }
}

}  // namespace

// The leaving window's owner comes first if it qualifies, then the first eligible window in
// top_levels order. Windows owned by the leaving one, directly or not, are passed over. The result
// is null when nothing qualifies.
Window* NextWindowToActivate(const Window* leaving) {
  auto eligible = [leaving](const Window* t) {
    return t != leaving && t->stage != Stage::kDestroying && (t->style & WS_VISIBLE) &&
           (t->style & WS_DISABLED) == 0 && !IsPopupRole(t) &&
           (leaving == nullptr || !OwnedBy(t, leaving));
  };
  if (leaving != nullptr && leaving->owner != nullptr && eligible(leaving->owner)) {
    return leaving->owner;
  }
  for (Window* t : State().top_levels) {
    if (eligible(t)) {
      return t;
    }
  }
  return nullptr;
}

void ActivateWindow(Window* top, WORD how, ActivationSource source) {
  UserState& s = State();
  if (top != nullptr) {
    top = Root(top);
  }
  if (top != nullptr && (top->desktop || (top->style & WS_DISABLED))) {
    return;
  }
  if (s.active == top) {
    if (top != nullptr && source == ActivationSource::kProgram) {
      BringToTopQuietly(top);
    }
    return;
  }
  const HWND new_h = HandleOf(top);
  const HWND old_h = HandleOf(s.active);
  if (old_h != nullptr) {
    Send(old_h, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(new_h));
    Send(old_h, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old_h) ? 1 : 0),
         reinterpret_cast<LPARAM>(new_h));
    // Windows announces only the new foreground window; the one left says it changed too,
    // for listeners that follow activation without another program's window to see.
    if (Peek(old_h) != nullptr) {
      NotifyWinEvent(EVENT_OBJECT_STATECHANGE, old_h, OBJID_WINDOW, CHILDID_SELF);
    }
  }
  Window* now = Peek(new_h);
  if (now != nullptr && now->stage == Stage::kDestroying) {
    now = nullptr;
  }
  s.active = now;
  if (now == nullptr) {
    if (s.app_active) {
      s.app_active = false;
      BroadcastActivateApp(FALSE);
    }
    if (s.focus != nullptr) {
      SetFocusInternal(nullptr);
    }
    return;
  }
  if (!s.app_active) {
    s.app_active = true;
    BroadcastActivateApp(TRUE);
    now = Peek(new_h);
    if (now == nullptr || s.active != now) {
      return;
    }
  }
  // The host raised the window it activated itself; the platform's order follows it.
  BringToTopQuietly(now);
  if (source == ActivationSource::kProgram) {
    if (now->surface && s.host) {
      s.host->RaiseWindow(now->surface->host_id, true);
      // Raising puts it above everything; topmost and owned windows go back above it.
      SyncHostStacking();
    }
  }
  const HWND previous = Peek(old_h) ? old_h : nullptr;
  Send(new_h, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(previous));
  Send(new_h, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(new_h) ? 1 : 0),
       reinterpret_cast<LPARAM>(previous));
  if (Peek(new_h) != nullptr && s.active == Peek(new_h)) {
    NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, new_h, OBJID_WINDOW, CHILDID_SELF);
  }
  now = Peek(new_h);
  if (now != nullptr && s.active == now && s.focus != nullptr &&
      !IsDescendantOrSelf(now, s.focus)) {
    SetFocusInternal(nullptr);
  }
}

void SetFocusInternal(Window* w) {
  UserState& s = State();
  if (s.focus == w) {
    return;
  }
  const HWND old_h = HandleOf(s.focus);
  const HWND new_h = HandleOf(w);
  s.focus = w;
  if (old_h != nullptr && Peek(old_h) != nullptr) {
    Send(old_h, WM_KILLFOCUS, reinterpret_cast<WPARAM>(new_h), 0);
  }
  if (new_h != nullptr && s.focus != nullptr && s.focus == Peek(new_h)) {
    Send(new_h, WM_SETFOCUS, reinterpret_cast<WPARAM>(Peek(old_h) ? old_h : nullptr), 0);
    if (s.focus != nullptr && s.focus == Peek(new_h)) {
      NotifyWinEvent(EVENT_OBJECT_FOCUS, new_h, OBJID_CLIENT, CHILDID_SELF);
    }
  }
}

void ReleaseCaptureInternal() {
  UserState& s = State();
  if (s.capture == nullptr) {
    return;
  }
  HWND old = s.capture->handle;
  // Cleared before WM_CAPTURECHANGED goes out, so a handler that calls ReleaseCapture finds
  // nothing to release instead of recursing.
  s.capture = nullptr;
  if (s.host) {
    s.host->SetMouseCapture(false);
  }
  Send(old, WM_CAPTURECHANGED, 0, 0);
}

// Hiding runs only the activation step; the capture and focus steps are for destruction. The first
// two steps send messages, so w is looked up again after each before it is used.
void OnWindowHiddenOrDestroyed(Window* w, bool destroying) {
  UserState& s = State();
  const HWND hwnd = w->handle;
  if (destroying && s.capture != nullptr && IsDescendantOrSelf(w, s.capture)) {
    ReleaseCaptureInternal();
    w = Peek(hwnd);
    if (w == nullptr) {
      return;
    }
  }
  if (w->parent == nullptr && s.active == w) {
    ActivateWindow(NextWindowToActivate(w), WA_ACTIVE, ActivationSource::kProgram);
    w = Peek(hwnd);
    if (w == nullptr) {
      return;
    }
  }
  if (destroying && s.focus != nullptr && IsDescendantOrSelf(w, s.focus)) {
    Window* parent = w->parent;
    SetFocusInternal(parent != nullptr && parent->stage != Stage::kDestroying ? parent : nullptr);
  }
}

}  // namespace user

using user::Peek;
using user::State;
using user::Window;

HWND SetFocus(HWND hwnd) {
  auto& s = State();
  HWND previous = s.focus ? s.focus->handle : nullptr;
  if (hwnd == nullptr) {
    user::SetFocusInternal(nullptr);
    return previous;
  }
  Window* w = user::FromHandleNotDesktop(hwnd);
  if (w == nullptr) {
    return nullptr;
  }
  if (s.focus == w) {
    return previous;
  }
  Window* top = user::Root(w);
  if (s.active != top) {
    user::ActivateWindow(top, WA_ACTIVE, user::ActivationSource::kProgram);
    w = Peek(hwnd);
    if (w == nullptr || s.active != user::Root(w)) {
      return nullptr;
    }
    // The activation gave the focus to the top-level window (or wherever WM_ACTIVATE put it):
    // that is the window the focus now moves from, and the one the call answers.
    previous = s.focus ? s.focus->handle : nullptr;
    if (s.focus == w) {
      return previous;
    }
  }
  user::SetFocusInternal(w);
  return previous;
}

HWND GetFocus() {
  Window* f = State().focus;
  return f ? f->handle : nullptr;
}

// A child's handle activates its top-level window. The previous window is returned even when the
// activation was refused, so the result is no proof of success.
HWND SetActiveWindow(HWND hwnd) {
  auto& s = State();
  HWND previous = s.active ? s.active->handle : nullptr;
  if (hwnd == nullptr) {
    user::ActivateWindow(nullptr, WA_ACTIVE, user::ActivationSource::kProgram);
    return previous;
  }
  Window* w = user::FromHandleNotDesktop(hwnd);
  if (w == nullptr) {
    return nullptr;
  }
  user::ActivateWindow(user::Root(w), WA_ACTIVE, user::ActivationSource::kProgram);
  return previous;
}

HWND GetActiveWindow() {
  Window* a = State().active;
  return a ? a->handle : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
  Window* w = user::FromHandleNotDesktop(hwnd);
  if (w == nullptr) {
    return FALSE;
  }
  user::ActivateWindow(user::Root(w), WA_ACTIVE, user::ActivationSource::kProgram);
  return State().active == user::Root(w) ? TRUE : FALSE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = user::FromHandleNotDesktop(hwnd);
  if (w == nullptr) {
    return FALSE;
  }
  const bool was_disabled = (w->style & WS_DISABLED) != 0;
  if (enable && was_disabled) {
    w->style &= ~WS_DISABLED;
    user::Send(hwnd, WM_ENABLE, TRUE, 0);
    NotifyWinEvent(EVENT_OBJECT_STATECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
  } else if (!enable && !was_disabled) {
    user::Send(hwnd, WM_CANCELMODE, 0, 0);
    w = Peek(hwnd);
    if (w == nullptr) {
      return FALSE;
    }
    w->style |= WS_DISABLED;
    auto& s = State();
    if (s.capture != nullptr && user::IsDescendantOrSelf(w, s.capture)) {
      user::ReleaseCaptureInternal();
    }
    user::Send(hwnd, WM_ENABLE, FALSE, 0);
    NotifyWinEvent(EVENT_OBJECT_STATECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
  }
  return was_disabled ? TRUE : FALSE;
}

HWND SetCapture(HWND hwnd) {
  auto& s = State();
  HWND previous = s.capture ? s.capture->handle : nullptr;
  if (hwnd == nullptr) {
    user::ReleaseCaptureInternal();
    return previous;
  }
  Window* w = user::FromHandleNotDesktop(hwnd);
  if (w == nullptr) {
    return nullptr;
  }
  if (s.capture == w) {
    return previous;
  }
  // The new owner is recorded before the old one hears of it, so GetCapture in the old one's
  // WM_CAPTURECHANGED handler gives the new window.
  s.capture = w;
  if (s.host) {
    s.host->SetMouseCapture(true);
  }
  if (previous != nullptr) {
    user::Send(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  }
  return previous;
}

BOOL ReleaseCapture() {
  user::ReleaseCaptureInternal();
  return TRUE;
}

HWND GetCapture() {
  Window* c = State().capture;
  return c ? c->handle : nullptr;
}

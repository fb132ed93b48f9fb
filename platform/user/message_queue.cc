// The message queue of the one user-interface thread: posting, sending (a direct call, as
// between windows of one thread), GetMessageA/PeekMessageA, DispatchMessageA, the quit
// message, and the host's events.
//
// A message is looked for in this order: posted messages, input (mouse and keyboard as the
// host delivered them), WM_PAINT for a window with an update region, WM_TIMER for a timer
// that is due, and WM_QUIT last, when nothing else is left. When nothing is there,
// GetMessageA presents what was drawn and then sleeps in the host until the next event or
// the next timer; it never polls.
#include <algorithm>

#include "user/window.h"

namespace user {

namespace {

void ApplyHostFocus() {
  UserState& s = State();
  const UserState::HostFocus what = s.host_focus;
  s.host_focus = UserState::HostFocus::kNone;
  Window* w = FromHostId(s.host_focus_window);
  if (w == nullptr) {
    return;
  }
  if (what == UserState::HostFocus::kLost) {
    if (s.active == w) {
      ActivateWindow(nullptr, WA_INACTIVE, ActivationSource::kHost);
    }
    return;
  }
  if (what != UserState::HostFocus::kGained || IsPopupRole(w) || s.active == w) {
    return;
  }
  if (w->style & WS_DISABLED) {
    // The program is inside a modal loop: its box takes the activation instead.
    Window* popup = Peek(GetWindow(w->handle, GW_ENABLEDPOPUP));
    if (popup == nullptr || popup == w) {
      return;
    }
    w = popup;
  }
  ActivateWindow(w, WA_ACTIVE, ActivationSource::kHost);
}

// Input not yet taken by the program beyond this much is left with the host (which leaves
// it with the display): a storm of keys and clicks then grows no queue here, and each event
// still comes in its order once the program has taken the ones before it.
constexpr std::size_t kMostWaitingInput = 256;

void PollHost() {
  host::Host* h = Host();
  if (h == nullptr) {
    return;
  }
  host::Event event;
  while (State().raw_input.size() < kMostWaitingInput && h->PollEvent(&event)) {
    HandleHostEvent(event);
  }
  if (State().host_focus != UserState::HostFocus::kNone) {
    ApplyHostFocus();
  }
}

bool TakePosted(const MessageFilter& filter, bool remove, MSG* msg) {
  auto& posted = State().posted;
  for (auto it = posted.begin(); it != posted.end(); ++it) {
    if (it->message != WM_QUIT &&
        (!filter.AcceptsWindow(it->hwnd) || !filter.Accepts(it->message))) {
      continue;
    }
    *msg = *it;
    if (remove) {
      posted.erase(it);
    }
    return true;
  }
  return false;
}

bool TakePaint(const MessageFilter& filter, bool remove, MSG* msg) {
  if (!filter.Accepts(WM_PAINT) || filter.hwnd == reinterpret_cast<HWND>(-1)) {
    return false;
  }
  Window* w = FindPaintWindow(filter.hwnd);
  if (w == nullptr) {
    return false;
  }
  UserState& s = State();
  *msg = MSG{w->handle, WM_PAINT, 0, 0, static_cast<DWORD>(NowMs()), s.cursor_pos};
  // A paint asked for by RDW_INTERNALPAINT alone is delivered once.
  if (remove && w->update.Empty()) {
    w->internal_paint = false;
  }
  return true;
}

bool TakeQuit(bool remove, MSG* msg) {
  UserState& s = State();
  if (!s.quit_pending && !s.host_gone) {
    return false;
  }
  *msg = MSG{nullptr,     WM_QUIT, static_cast<WPARAM>(s.quit_code), 0, static_cast<DWORD>(NowMs()),
             s.cursor_pos};
  if (remove) {
    s.quit_pending = false;
  }
  return true;
}

bool FindMessage(const MessageFilter& filter, bool remove, MSG* msg) {
  PollHost();
  if (TakePosted(filter, remove, msg)) {
    return true;
  }
  if (TakeInput(filter, remove, msg)) {
    return true;
  }
  if (TakePaint(filter, remove, msg)) {
    return true;
  }
  if (TakeDueTimer(filter, remove, msg)) {
    return true;
  }
  return TakeQuit(remove, msg);
}

void NoteRetrieved(const MSG& msg) {
  UserState& s = State();
  s.message_time = msg.time;
  s.message_pos = msg.pt;
}

bool ValidFilterWindow(HWND hwnd) {
  if (hwnd == nullptr || hwnd == reinterpret_cast<HWND>(-1)) {
    return true;
  }
  return FromHandle(hwnd) != nullptr;
}

bool Post(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  UserState& s = State();
  s.posted.push_back(MSG{hwnd, message, wparam, lparam, static_cast<DWORD>(NowMs()), s.cursor_pos});
  return true;
}

// The desktop takes the screen's new size and every top-level window hears of it, as
// Windows tells them after a change of resolution (wParam the bits per pixel, lParam the
// new width and height). Windows sends the message; here it is posted: the host's event is
// taken in while the platform waits for input, and posting keeps window procedures out of it.
void OnScreenChanged() {
  UserState& s = State();
  const int width = s.host->ScreenWidth();
  const int height = s.host->ScreenHeight();
  Window* desktop = s.desktop;
  if (desktop == nullptr || (desktop->rect.right == width && desktop->rect.bottom == height)) {
    return;
  }
  desktop->rect = RECT{0, 0, width, height};
  desktop->client = desktop->rect;
  const LPARAM size = MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height));
  for (Window* w : s.top_levels) {
    Post(w->handle, WM_DISPLAYCHANGE, 32, size);
  }
}

// Waits in the host for one event (or the next timer) and takes it in.
void WaitForHost(const MessageFilter& filter) {
  PresentAll();
  if (!State().idle_calls.empty()) {
    // What waited for this moment may leave messages: they are looked for before sleeping.
    RunIdleCalls();
    return;
  }
  host::Host* h = Host();
  if (h == nullptr) {
    State().host_gone = true;
    return;
  }
  host::Event event;
  if (h->WaitEvent(&event, MsUntilNextTimer(filter))) {
    HandleHostEvent(event);
  }
}

}  // namespace

void HandleHostEvent(const host::Event& event) {
  UserState& s = State();
  using Type = host::Event::Type;
  switch (event.type) {
    case Type::kKeyDown:
    case Type::kKeyUp:
    case Type::kTextInput:
    case Type::kComposition:
    case Type::kMouseMove:
    case Type::kMouseDown:
    case Type::kMouseUp:
    case Type::kMouseWheel:
      QueueInput(event);
      break;
    case Type::kFocusGained:
      s.host_focus = UserState::HostFocus::kGained;
      s.host_focus_window = event.window;
      break;
    case Type::kFocusLost:
      s.host_focus = UserState::HostFocus::kLost;
      s.host_focus_window = event.window;
      break;
    case Type::kCloseRequest: {
      Window* w = FromHostId(event.window);
      if (w != nullptr && (w->style & WS_DISABLED) == 0) {
        Post(w->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
      }
      break;
    }
    case Type::kMoved: {
      Window* w = FromHostId(event.window);
      if (w != nullptr) {
        SetWindowPosInternal(w->handle, nullptr, event.x, event.y, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE, MoveSource::kHost);
      }
      break;
    }
    case Type::kExposed: {
      Window* w = FromHostId(event.window);
      if (w != nullptr) {
        AddDamageAll(w);
      }
      break;
    }
    case Type::kScreenChanged:
      OnScreenChanged();
      break;
    case Type::kDpiChanged:
      OnHostDpiChanged(event.window);
      break;
    case Type::kHostGone:
      s.host_gone = true;
      break;
    case Type::kDescriptorReady:
      OnDescriptorReady(event.x);
      break;
    case Type::kNone:
      break;
  }
}

void RemoveMessagesFor(HWND hwnd) {
  UserState& s = State();
  auto gone = [hwnd](const MSG& m) { return m.hwnd == hwnd; };
  s.posted.erase(std::remove_if(s.posted.begin(), s.posted.end(), gone), s.posted.end());
  s.cooked_input.erase(std::remove_if(s.cooked_input.begin(), s.cooked_input.end(), gone),
                       s.cooked_input.end());
}

}  // namespace user

using user::MessageFilter;
using user::State;
using user::Window;

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (proc == nullptr) {
    return 0;
  }
  return proc(hwnd, msg, wparam, lparam);
}

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Window* w = user::FromHandle(hwnd);
  if (w == nullptr) {
    return 0;
  }
  return CallWindowProcA(w->proc, hwnd, msg, wparam, lparam);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (hwnd != nullptr && user::FromHandleNotDesktop(hwnd) == nullptr) {
    return FALSE;
  }
  return user::Post(hwnd, msg, wparam, lparam) ? TRUE : FALSE;
}

BOOL PostThreadMessageA(DWORD thread_id, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (thread_id != GetCurrentThreadId()) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return user::Post(nullptr, msg, wparam, lparam) ? TRUE : FALSE;
}

void PostQuitMessage(int exit_code) {
  auto& s = State();
  s.quit_pending = true;
  s.quit_code = exit_code;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (!user::ValidFilterWindow(hwnd)) {
    return -1;
  }
  const MessageFilter filter{hwnd, filter_min, filter_max};
  for (;;) {
    if (user::FindMessage(filter, true, msg)) {
      user::NoteRetrieved(*msg);
      return msg->message == WM_QUIT ? FALSE : TRUE;
    }
    user::WaitForHost(filter);
  }
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!user::ValidFilterWindow(hwnd)) {
    return FALSE;
  }
  const MessageFilter filter{hwnd, filter_min, filter_max};
  if (user::FindMessage(filter, (remove & PM_REMOVE) != 0, msg)) {
    user::NoteRetrieved(*msg);
    return TRUE;
  }
  // Nothing left to do: what was drawn goes to the screen now.
  user::PresentAll();
  return FALSE;
}

BOOL WaitMessage() {
  const MessageFilter filter{};
  MSG msg;
  if (user::FindMessage(filter, false, &msg)) {
    return TRUE;
  }
  user::WaitForHost(filter);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    // Only a procedure the program gave SetTimer is called: the lParam may be anything.
    if (!user::IsTimerProc(msg->hwnd, msg->wParam, proc)) {
      return 0;
    }
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (msg->hwnd == nullptr) {
    return 0;
  }
  Window* w = user::FromHandle(msg->hwnd);
  if (w == nullptr) {
    return 0;
  }
  return CallWindowProcA(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessageTime() { return State().message_time; }

DWORD GetMessagePos() {
  POINT p = State().message_pos;
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

BOOL InSendMessage() { return FALSE; }

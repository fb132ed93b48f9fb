// Timers: SetTimer/KillTimer for windows and for the thread, the WM_TIMER messages the queue
// generates when one is due (low priority, one message however many periods were missed),
// the time the message loop may sleep until the next one, and GetTickCount.
#include <algorithm>
#include <limits>

#include "user/window.h"

namespace user {

namespace {

constexpr UINT kMinimumElapse = 10;  // USER_TIMER_MINIMUM
constexpr UINT kMaximumElapse = 0x7FFFFFFF;

}  // namespace

bool TakeDueTimer(const MessageFilter& filter, bool remove, MSG* msg) {
  if (!filter.Accepts(WM_TIMER)) {
    return false;
  }
  UserState& s = State();
  const std::uint64_t now = NowMs();
  for (std::size_t i = 0; i < s.timers.size(); ++i) {
    Timer& t = s.timers[i];
    if (t.due > now || !filter.AcceptsWindow(t.hwnd)) {
      continue;
    }
    *msg =
        MSG{t.hwnd,      WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), static_cast<DWORD>(now),
            s.cursor_pos};
    if (remove) {
      t.due = now + t.elapse;
      // Round robin: a timer that fired goes behind the others that are due.
      Timer fired = t;
      s.timers.erase(s.timers.begin() + static_cast<std::ptrdiff_t>(i));
      s.timers.push_back(fired);
    }
    return true;
  }
  return false;
}

int MsUntilNextTimer(const MessageFilter& filter) {
  if (!filter.Accepts(WM_TIMER)) {
    return -1;
  }
  const std::uint64_t now = NowMs();
  std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
  for (const Timer& t : State().timers) {
    if (!filter.AcceptsWindow(t.hwnd)) {
      continue;
    }
    best = std::min(best, t.due > now ? t.due - now : 0);
  }
  if (best == std::numeric_limits<std::uint64_t>::max()) {
    return -1;
  }
  return static_cast<int>(std::min<std::uint64_t>(best, kMaximumElapse));
}

void KillTimersOf(HWND hwnd) {
  auto& timers = State().timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
               timers.end());
}

bool IsTimerProc(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
  for (const Timer& t : State().timers) {
    if (t.hwnd == hwnd && t.id == id && t.proc == proc) {
      return true;
    }
  }
  return false;
}

}  // namespace user

using user::State;
using user::Timer;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
  if (hwnd != nullptr && user::FromHandleNotDesktop(hwnd) == nullptr) {
    return 0;
  }
  auto& s = State();
  elapse_ms = std::clamp(elapse_ms, user::kMinimumElapse, user::kMaximumElapse);
  auto find = [&](UINT_PTR wanted) {
    return std::find_if(s.timers.begin(), s.timers.end(),
                        [&](const Timer& t) { return t.hwnd == hwnd && t.id == wanted; });
  };
  if (hwnd == nullptr && (id == 0 || find(id) == s.timers.end())) {
    // A thread timer gets an identifier of the system's choosing unless it replaces one.
    do {
      id = s.next_thread_timer_id++;
      if (s.next_thread_timer_id == 0) {
        s.next_thread_timer_id = 1;
      }
    } while (id == 0 || find(id) != s.timers.end());
  }
  Timer t{hwnd, id, elapse_ms, proc, user::NowMs() + elapse_ms};
  auto it = find(id);
  if (it != s.timers.end()) {
    *it = t;
  } else {
    s.timers.push_back(t);
  }
  if (hwnd == nullptr) {
    return id;
  }
  return id != 0 ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& timers = State().timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) {
    SetLastError(hwnd != nullptr && !IsWindow(hwnd) ? ERROR_INVALID_WINDOW_HANDLE
                                                    : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  timers.erase(it);
  return TRUE;
}

DWORD GetTickCount() { return static_cast<DWORD>(user::NowMs()); }

// Accessibility events: NotifyWinEvent and the in-process hooks set with SetWinEventHook.
// USER raises the events where Windows does (window_lifetime, window_pos, activation, the
// edit control, the caret); the accessibility model is their listener. A hook is called at
// once, on this thread, after the change is complete; with no hook set an event costs a look
// at an empty list.
//
// Left out on purpose: hooks in other processes or threads (there is one of each here), and
// the filtering by process and thread that only they need.
#include <algorithm>

#include "user/window.h"

using user::State;

HWINEVENTHOOK SetWinEventHook(DWORD event_min, DWORD event_max, HMODULE module, WINEVENTPROC proc,
                              DWORD process, DWORD thread, DWORD flags) {
  if (proc == nullptr || event_min > event_max) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto& s = State();
  auto handle = reinterpret_cast<HWINEVENTHOOK>(s.next_win_event_hook++);
  s.win_event_hooks.push_back({handle, event_min, event_max, proc});
  return handle;
}

BOOL UnhookWinEvent(HWINEVENTHOOK hook) {
  auto& hooks = State().win_event_hooks;
  auto it =
      std::find_if(hooks.begin(), hooks.end(), [hook](const auto& h) { return h.handle == hook; });
  if (it == hooks.end()) {
    return FALSE;
  }
  hooks.erase(it);
  return TRUE;
}

void NotifyWinEvent(DWORD event, HWND hwnd, LONG id_object, LONG id_child) {
  auto& s = State();
  if (s.win_event_hooks.empty()) {
    return;
  }
  // A hook may set or remove hooks: each one set now is called if it is still set when its
  // turn comes.
  const auto hooks = s.win_event_hooks;
  const DWORD time = static_cast<DWORD>(user::NowMs());
  for (const auto& hook : hooks) {
    if (event < hook.min || event > hook.max) {
      continue;
    }
    const auto& now = State().win_event_hooks;
    if (std::none_of(now.begin(), now.end(),
                     [&](const auto& h) { return h.handle == hook.handle; })) {
      continue;
    }
    hook.proc(hook.handle, event, hwnd, id_object, id_child, GetCurrentThreadId(), time);
  }
}

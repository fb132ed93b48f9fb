// What the message loop serves beside windows and the host's input: descriptors of the
// program's own (an accessibility bus connection) that the host watches while it waits, and
// calls made once when the thread next has nothing to do. Both run on this thread, from
// inside the look for messages, never from a window procedure.
#include <algorithm>

#include "user/window.h"

namespace user {

void RunIdleCalls() {
  auto& s = State();
  if (s.idle_calls.empty()) {
    return;
  }
  // A call may ask to be called again: that is for the next time.
  const auto calls = std::move(s.idle_calls);
  s.idle_calls.clear();
  for (const auto& c : calls) {
    c.call(c.context);
  }
}

void OnDescriptorReady(int fd) {
  const auto& watched = State().watched_descriptors;
  auto it =
      std::find_if(watched.begin(), watched.end(), [fd](const auto& w) { return w.fd == fd; });
  if (it == watched.end()) {
    return;  // unwatched since the host saw it
  }
  const auto copy = *it;
  copy.ready(copy.context);
}

}  // namespace user

BOOL PlatformWatchDescriptor(int fd, void (*ready)(void* context), void* context) {
  auto& s = user::State();
  if (s.host == nullptr || fd < 0 || ready == nullptr) {
    return FALSE;
  }
  auto& watched = s.watched_descriptors;
  if (std::any_of(watched.begin(), watched.end(), [fd](const auto& w) { return w.fd == fd; })) {
    return FALSE;
  }
  if (!s.host->WatchDescriptor(fd)) {
    return FALSE;
  }
  watched.push_back({fd, ready, context});
  return TRUE;
}

void PlatformUnwatchDescriptor(int fd) {
  auto& s = user::State();
  auto& watched = s.watched_descriptors;
  auto it =
      std::find_if(watched.begin(), watched.end(), [fd](const auto& w) { return w.fd == fd; });
  if (it == watched.end()) {
    return;
  }
  watched.erase(it);
  if (s.host != nullptr) {
    s.host->UnwatchDescriptor(fd);
  }
}

void PlatformCallWhenIdle(void (*call)(void* context), void* context) {
  if (call != nullptr) {
    user::State().idle_calls.push_back({call, context});
  }
}

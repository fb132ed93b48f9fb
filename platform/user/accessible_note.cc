// The notes windows of a program's own class keep about how they present themselves to
// assistive technology (SetWindowAccessible), read by the accessibility model. A note goes
// with its window.
#include "user/window.h"

BOOL SetWindowAccessible(HWND hwnd, const AccessibleNote& note) {
  user::Window* w = user::FromHandle(hwnd);
  if (w == nullptr) {
    return FALSE;
  }
  w->accessible = std::make_unique<AccessibleNote>(note);
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
  return TRUE;
}

BOOL GetWindowAccessible(HWND hwnd, AccessibleNote* note) {
  user::Window* w = user::Peek(hwnd);
  if (w == nullptr || !w->accessible) {
    return FALSE;
  }
  if (note != nullptr) {
    *note = *w->accessible;
  }
  return TRUE;
}

// Xlib calls of the SDL host.

#include "host/sdl/x11_display.h"

#include <SDL2/SDL_syswm.h>
#include <SDL2/SDL_timer.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>

namespace host {
namespace {

// Xlib's default answer to a failed request is exit(1). A request can fail through no fault
// of ours (a window destroyed by its owner a moment earlier, a window manager's refusal):
// the program goes on, and says on standard error what failed.
int ReportFailedRequest(Display* display, XErrorEvent* error) {
  char text[128] = {};
  XGetErrorText(display, error->error_code, text, static_cast<int>(sizeof text));
  std::fprintf(stderr, "An X request failed (%s, request %d.%d); the program goes on.\n", text,
               error->request_code, error->minor_code);
  return 0;
}

int ReportLostConnection(Display*) {
  std::fputs(
      "The connection to the X display was lost (the X server closed or crashed); the "
      "program ends.\n",
      stderr);
  return 0;
}

}  // namespace

bool X11Display::Attach(SDL_Window* window) {
  if (display_ != nullptr) return true;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display_ = info.info.x11.display;
  XSetIOErrorHandler(ReportLostConnection);
  XSetErrorHandler(ReportFailedRequest);
  XSetIOErrorExitHandler(
      static_cast<Display*>(display_),
      [](Display* display, void* self) { OnConnectionLost(display, self); }, this);
  return true;
}

void X11Display::OnConnectionLost(void*, void* self) {
  auto* x = static_cast<X11Display*>(self);
  x->lost_ = true;
  if (x->blocking_calls_ > 0) {
    // Returning would leave SDL waiting for an event that never comes, spinning.
    _exit(1);
  }
}

bool X11Display::WaitReadable(int timeout_ms) {
  if (display_ == nullptr || lost_) return true;
  auto* display = static_cast<Display*>(display_);
  if (XEventsQueued(display, QueuedAlready) > 0) return true;
  pollfd p{ConnectionNumber(display), POLLIN, 0};
  while (true) {
    int ready = poll(&p, 1, timeout_ms < 0 ? -1 : timeout_ms);
    if (ready > 0) return true;
    if (ready == 0) return false;
    // Interrupted: the caller works out the time left and waits again.
    if (errno == EINTR) return true;
    return true;  // a failing poll is for the next read to report
  }
}

void X11Display::Map(unsigned long window, bool mapped) {
  if (display_ == nullptr || lost_ || window == 0) return;
  auto* display = static_cast<Display*>(display_);
  if (mapped) {
    XMapRaised(display, window);
  } else {
    XUnmapWindow(display, window);
  }
  XFlush(display);
}

unsigned long X11Display::XWindowOf(SDL_Window* window) const {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

void X11Display::Restack(const std::vector<unsigned long>& top_to_bottom) {
  if (display_ == nullptr || lost_ || top_to_bottom.size() < 2) return;
  auto* display = static_cast<Display*>(display_);
  // Each window goes directly below the one before it. Under a reparenting window manager
  // the windows are not siblings any more (their frames are), and a plain ConfigureWindow
  // fails; XReconfigureWMWindow then asks the manager instead, as ICCCM has it.
  for (size_t i = 1; i < top_to_bottom.size(); ++i) {
    XWindowChanges changes{};
    changes.sibling = top_to_bottom[i - 1];
    changes.stack_mode = Below;
    XReconfigureWMWindow(display, top_to_bottom[i], DefaultScreen(display), CWSibling | CWStackMode,
                         &changes);
  }
  XFlush(display);
}

void X11Display::Raise(unsigned long window) {
  if (display_ == nullptr || lost_ || window == 0) return;
  auto* display = static_cast<Display*>(display_);
  XWindowChanges changes{};
  changes.stack_mode = Above;
  XReconfigureWMWindow(display, window, DefaultScreen(display), CWStackMode, &changes);
  XFlush(display);
}

bool X11Display::WindowManagerRunning() {
  if (display_ == nullptr || lost_) return false;
  const std::uint64_t now = SDL_GetTicks64();
  if (wm_checked_ && now - wm_checked_at_ < 1000) return wm_running_;
  auto* display = static_cast<Display*>(display_);
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  bool running = false;
  if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
    running = *reinterpret_cast<::Window*>(data) != 0;
  }
  if (data != nullptr) XFree(data);
  wm_running_ = running;
  wm_checked_ = true;
  wm_checked_at_ = now;
  return running;
}

}  // namespace host

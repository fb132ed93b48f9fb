// Xlib calls of the SDL host: the fatal handlers, the window manager check, restacking,
// decoration hints and destroyed windows.

#include "host/sdl/x11_display.h"

#include <SDL2/SDL_syswm.h>
#include <SDL2/SDL_timer.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace host {
namespace {

// The connection whose failed requests are expected (the clipboard's own).
Display* quiet_display = nullptr;
// While set, failed requests on the host's connection are counted, not reported: the
// window manager check asks about a window that may be gone.
int trapped_failures = 0;
bool trapping = false;
// Failures wait for the events read with them: a window destroyed by another client makes
// SDL's next requests on it fail before its DestroyNotify is seen, and the program's end
// then says all there is to say.
std::string deferred_failures;
int deferred_count = 0;
constexpr int kMaxDeferredLines = 8;

// Xlib's default answer to a failed request is exit(1). A request can fail through no fault
// of ours (a window destroyed by its owner a moment earlier, a window manager's refusal):
// the program goes on, and says on standard error what failed.
int ReportFailedRequest(Display* display, XErrorEvent* error) {
  if (display == quiet_display) return 0;
  if (trapping) {
    ++trapped_failures;
    return 0;
  }
  if (deferred_count++ >= kMaxDeferredLines) return 0;
  char text[128] = {};
  XGetErrorText(display, error->error_code, text, static_cast<int>(sizeof text));
  char line[256];
  std::snprintf(line, sizeof line,
                "%s: an X request failed (%s, request %d.%d); the program goes on.\n",
                program_invocation_short_name, text, error->request_code, error->minor_code);
  deferred_failures += line;
  return 0;
}

int EndForLostConnection(Display*) {
  EndForLostDisplay("the connection to the X display was lost (the X server ended or crashed)");
}

// Counts the failures of the requests made while it lives; the caller syncs before asking.
class FailureTrap {
 public:
  FailureTrap() {
    trapped_failures = 0;
    trapping = true;
  }
  ~FailureTrap() { trapping = false; }
  FailureTrap(const FailureTrap&) = delete;
  FailureTrap& operator=(const FailureTrap&) = delete;
  bool failed() const { return trapped_failures > 0; }
};

// The one window a property of type WINDOW names, or 0.
::Window WindowProperty(Display* display, ::Window of, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  ::Window named = 0;
  if (XGetWindowProperty(display, of, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
    named = *reinterpret_cast<::Window*>(data);
  }
  if (data != nullptr) XFree(data);
  return named;
}

}  // namespace

void EndForLostDisplay(const char* what) {
  // Only calls that are safe anywhere: this may run inside Xlib, with its locks held.
  char line[512];
  int n = std::snprintf(line, sizeof line, "%s: %s; the program ends.\n",
                        program_invocation_short_name, what);
  if (n > 0) {
    ssize_t ignored = write(STDERR_FILENO, line, std::strlen(line));
    (void)ignored;
  }
  _exit(255);
}

void X11Display::InstallHandlers() {
  signal(SIGPIPE, SIG_IGN);
  // SDL chains its own handler to the one it finds, so this one is called last.
  XSetIOErrorHandler(EndForLostConnection);
  XSetErrorHandler(ReportFailedRequest);
}

void X11Display::QuietFailuresOf(void* display) { quiet_display = static_cast<Display*>(display); }

void X11Display::ReportFailures() {
  if (deferred_failures.empty()) return;
  std::fputs(deferred_failures.c_str(), stderr);
  if (deferred_count > kMaxDeferredLines) {
    std::fprintf(stderr, "%s: %d more X requests failed.\n", program_invocation_short_name,
                 deferred_count - kMaxDeferredLines);
  }
  deferred_failures.clear();
  deferred_count = 0;
}

bool X11Display::DefaultVisualServable(std::string* description) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return true;  // for SDL's own start to report
  const int c = DefaultVisual(display, DefaultScreen(display))->c_class;
  const int depth = DefaultDepth(display, DefaultScreen(display));
  XCloseDisplay(display);
  static const char* const kClasses[] = {"StaticGray",  "GrayScale", "StaticColor",
                                         "PseudoColor", "TrueColor", "DirectColor"};
  if (c == TrueColor || c == DirectColor) return true;
  *description = "depth " + std::to_string(depth) + ", " +
                 (c >= 0 && c < 6 ? kClasses[c] : "an unknown class");
  return false;
}

bool X11Display::Attach(SDL_Window* window) {
  if (display_ != nullptr) return true;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display_ = info.info.x11.display;
  auto* display = static_cast<Display*>(display_);
  // Window managers that come and go announce it on the root window, and a resized screen
  // resizes the root window (SDL does not follow it); SDL's own interest in the root window
  // stays as it is.
  wm_check_atom_ = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  XWindowAttributes root{};
  if (XGetWindowAttributes(display, DefaultRootWindow(display), &root)) {
    root_width_ = root.width;
    root_height_ = root.height;
    XSelectInput(display, DefaultRootWindow(display),
                 root.your_event_mask | PropertyChangeMask | StructureNotifyMask);
  }
  // SDL may have put its own in place while it started.
  XSetIOErrorHandler(EndForLostConnection);
  XSetErrorHandler(ReportFailedRequest);
  return true;
}

void X11Display::Detach() {
  if (display_ != nullptr && gc_ != nullptr)
    XFreeGC(static_cast<Display*>(display_), static_cast<GC>(gc_));
  gc_ = nullptr;
  layout_ = Layout{};
  display_ = nullptr;
}

const char* X11Display::DisplayName() const {
  return display_ == nullptr ? nullptr : DisplayString(static_cast<Display*>(display_));
}

bool X11Display::WaitReadable(int timeout_ms, const std::vector<int>& extra_fds) {
  if (display_ == nullptr) return true;
  auto* display = static_cast<Display*>(display_);
  if (XEventsQueued(display, QueuedAlready) > 0) return true;
  std::vector<pollfd> p = {{ConnectionNumber(display), POLLIN, 0}};
  // poll passes over negative descriptors.
  for (int fd : extra_fds) p.push_back({fd, POLLIN, 0});
  int ready = poll(p.data(), p.size(), timeout_ms < 0 ? -1 : timeout_ms);
  // Interrupted or failing: the caller works out the time left and waits again, and a
  // broken connection is for the next read to report.
  return ready != 0;
}

void X11Display::Map(unsigned long window, bool mapped) {
  if (display_ == nullptr || window == 0) return;
  auto* display = static_cast<Display*>(display_);
  if (mapped) {
    XMapRaised(display, window);
  } else {
    // Withdrawn, so a window manager forgets it as ICCCM has it.
    XWithdrawWindow(display, window, DefaultScreen(display));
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
  if (display_ == nullptr || top_to_bottom.size() < 2) return;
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
  if (display_ == nullptr || window == 0) return;
  auto* display = static_cast<Display*>(display_);
  XWindowChanges changes{};
  changes.stack_mode = Above;
  XReconfigureWMWindow(display, window, DefaultScreen(display), CWStackMode, &changes);
  XFlush(display);
}

bool X11Display::WindowManagerRunning() {
  if (display_ == nullptr) return false;
  const std::uint64_t now = SDL_GetTicks64();
  if (wm_checked_ && now - wm_checked_at_ < 1000) return wm_running_;
  auto* display = static_cast<Display*>(display_);
  bool running = false;
  Atom check = wm_check_atom_;
  if (check != None) {
    const ::Window named = WindowProperty(display, DefaultRootWindow(display), check);
    if (named != 0) {
      // The announcing window must exist and name itself, or the announcement is stale.
      FailureTrap trap;
      const ::Window itself = WindowProperty(display, named, check);
      XSync(display, False);
      running = !trap.failed() && itself == named;
      if (running && named != wm_window_) {
        // Told when it goes, however it goes.
        XSelectInput(display, named, StructureNotifyMask);
        wm_window_ = named;
      }
    }
  }
  wm_running_ = running;
  wm_checked_ = true;
  wm_checked_at_ = now;
  return running;
}

bool X11Display::PlaceOnScreen(unsigned long window, int* x, int* y) {
  if (display_ == nullptr || window == 0) return false;
  auto* display = static_cast<Display*>(display_);
  ::Window child = 0;
  FailureTrap trap;
  const bool translated =
      XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, x, y, &child) != 0;
  XSync(display, False);
  return translated && !trap.failed();
}

namespace {

// The value of an 8-bit channel in a channel of the mask's width and place, rounded.
std::vector<std::uint32_t> ChannelTable(unsigned long mask) {
  std::vector<std::uint32_t> table(256, 0);
  if (mask == 0) return table;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const unsigned long top = mask >> shift;
  for (std::uint32_t c = 0; c < 256; ++c) {
    table[c] = static_cast<std::uint32_t>(((c * top + 127) / 255) << shift);
  }
  return table;
}

}  // namespace

bool X11Display::PutPixels(unsigned long window, const std::uint32_t* pixels, int stride, int x,
                           int y, int width, int height) {
  if (display_ == nullptr || window == 0 || width <= 0 || height <= 0) return false;
  auto* display = static_cast<Display*>(display_);
  XWindowAttributes attributes{};
  if (layout_.depth == 0) {
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.visual == nullptr ||
        (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor)) {
      return false;
    }
    layout_.visual = attributes.visual;
    layout_.depth = attributes.depth;
    layout_.red = ChannelTable(attributes.visual->red_mask);
    layout_.green = ChannelTable(attributes.visual->green_mask);
    layout_.blue = ChannelTable(attributes.visual->blue_mask);
    gc_ = XCreateGC(display, window, 0, nullptr);
  }
  XImage* image = XCreateImage(display, static_cast<Visual*>(layout_.visual),
                               static_cast<unsigned>(layout_.depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (image == nullptr) return false;
  image->data =
      static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * height));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return false;
  }
  for (int row = 0; row < height; ++row) {
    const std::uint32_t* from = pixels + static_cast<std::ptrdiff_t>(row) * stride;
    for (int col = 0; col < width; ++col) {
      const std::uint32_t p = from[col];
      XPutPixel(
          image, col, row,
          layout_.red[(p >> 16) & 0xFF] | layout_.green[(p >> 8) & 0xFF] | layout_.blue[p & 0xFF]);
    }
  }
  XPutImage(display, window, static_cast<GC>(gc_), image, 0, 0, x, y, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  XDestroyImage(image);
  XFlush(display);
  return true;
}

void X11Display::Undecorate(unsigned long window) {
  if (display_ == nullptr || window == 0) return;
  auto* display = static_cast<Display*>(display_);
  // The Motif hints: flags (decorations given), functions, decorations (none), input mode,
  // status.
  constexpr long kDecorationsGiven = 1L << 1;
  long hints[5] = {kDecorationsGiven, 0, 0, 0, 0};
  Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(hints), 5);
  ::Window transient_for = 0;
  if (XGetTransientForHint(display, window, &transient_for) &&
      transient_for == DefaultRootWindow(display)) {
    XDeleteProperty(display, window, XA_WM_TRANSIENT_FOR);
  }
  XFlush(display);
}

void X11Display::SetIcons(unsigned long window, const std::vector<std::uint32_t>& icons) {
  if (display_ == nullptr || window == 0 || icons.empty()) return;
  auto* display = static_cast<Display*>(display_);
  // Xlib takes format 32 as longs, whatever their size.
  const std::vector<long> values(icons.begin(), icons.end());
  Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  XChangeProperty(display, window, icon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values.data()),
                  static_cast<int>(values.size()));
  XFlush(display);
}

bool X11Display::WindowManagerChanged(const SDL_SysWMmsg& msg) {
  if (display_ == nullptr || msg.subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = msg.msg.x11.event;
  const bool announced =
      event.type == PropertyNotify && event.xproperty.atom == wm_check_atom_ &&
      event.xproperty.window == DefaultRootWindow(static_cast<Display*>(display_));
  // A killed window manager leaves its announcement, but its window goes.
  const bool died =
      event.type == DestroyNotify && wm_window_ != 0 && event.xdestroywindow.window == wm_window_;
  if (!announced && !died) return false;
  if (died) wm_window_ = 0;
  wm_checked_ = false;
  return true;
}

bool X11Display::RootResized(const SDL_SysWMmsg& msg) {
  if (display_ == nullptr || msg.subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = msg.msg.x11.event;
  if (event.type != ConfigureNotify ||
      event.xconfigure.window != DefaultRootWindow(static_cast<Display*>(display_))) {
    return false;
  }
  root_width_ = event.xconfigure.width;
  root_height_ = event.xconfigure.height;
  return true;
}

unsigned long X11Display::DestroyedWindow(const SDL_SysWMmsg& msg) {
  if (msg.subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& event = msg.msg.x11.event;
  return event.type == DestroyNotify ? event.xdestroywindow.window : 0;
}

}  // namespace host

// key_latency: starts a GUI program whose text field has the keyboard focus once its window
// shows, and measures from outside, the same way for any toolkit, how long a key press takes
// to change pixels on the screen:
//
//   key_latency [--presses N] TITLE -- PROGRAM [ARGS...]
//
// After the first drawn frame and a second to settle, it gives the window the focus and
// presses the "a" key N times (default 60) through XTEST, each 40 ms apart. A press is timed
// from the moment the request is flushed to the server until the server reports damage
// (XDamage on the root, which sees every window's drawing) inside the program's window. A
// caret blinking meanwhile would end a measurement early; the median keeps such outliers
// out. It prints "press_ms_median", "press_ms_p90" and "presses", ends the program (SIGTERM)
// and exits 0; 1 when the window never shows.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "x_probe.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Area {
  int x, y, width, height;
};

// The window's rectangle on the screen.
Area ScreenArea(Display* display, Window window) {
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  Window child = 0;
  int x = 0;
  int y = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return Area{x, y, attributes.width, attributes.height};
}

bool Overlaps(const Area& a, const XRectangle& r) {
  return r.x < a.x + a.width && a.x < r.x + r.width && r.y < a.y + a.height && a.y < r.y + r.height;
}

// Waits up to limit_ms for damage inside `area`; true when it came. Other events are dropped.
bool WaitForDamage(Display* display, int damage_event, const Area& area, int limit_ms) {
  const Clock::time_point start = Clock::now();
  while (MsSince(start) < limit_ms) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == damage_event + XDamageNotify) {
        auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&event);
        if (Overlaps(area, damage->area)) return true;
      }
    }
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    poll(&p, 1, 1);
  }
  return false;
}

void Drain(Display* display) {
  XSync(display, False);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
  }
}

int Usage() {
  std::fprintf(stderr, "usage: key_latency [--presses N] TITLE -- PROGRAM [ARGS...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int presses = 60;
  int i = 1;
  if (i + 1 < argc && std::strcmp(argv[i], "--presses") == 0) {
    presses = std::max(1, std::atoi(argv[i + 1]));
    i += 2;
  }
  if (i + 2 >= argc || std::strcmp(argv[i + 1], "--") != 0) return Usage();
  const std::string title = argv[i];
  char** program = argv + i + 2;

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "key_latency: cannot open the X display; set DISPLAY\n");
    return 2;
  }
  int damage_event = 0;
  int damage_error = 0;
  int xtest_event = 0, xtest_error = 0, major = 0, minor = 0;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error) ||
      !XTestQueryExtension(display, &xtest_event, &xtest_error, &major, &minor)) {
    std::fprintf(stderr, "key_latency: the X server lacks DAMAGE or XTEST\n");
    return 2;
  }
  const pid_t child = StartProgram(program, "key_latency");
  const Clock::time_point start = Clock::now();
  Window window = 0;
  while (MsSince(start) < 30000) {
    if (window == 0) window = FindMapped(display, title);
    if (window != 0 && Drawn(display, window)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (window == 0 || !Drawn(display, window)) {
    std::fprintf(stderr, "key_latency: no drawn window titled \"%s\" within 30 seconds\n",
                 title.c_str());
    EndProgram(child);
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  const Area area = ScreenArea(display, window);
  XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
  const KeyCode key = XKeysymToKeycode(display, 'a');
  Drain(display);
  std::vector<double> samples;
  for (int n = 0; n < presses; ++n) {
    Drain(display);
    const Clock::time_point pressed = Clock::now();
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XFlush(display);
    const bool changed = WaitForDamage(display, damage_event, area, 500);
    const double ms = MsSince(pressed);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XFlush(display);
    if (changed) samples.push_back(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  EndProgram(child);
  XCloseDisplay(display);
  if (samples.empty()) {
    std::fprintf(stderr, "key_latency: no key press changed the window's pixels\n");
    return 1;
  }
  std::sort(samples.begin(), samples.end());
  std::printf("press_ms_median %.3f\npress_ms_p90 %.3f\npresses %zu\n", samples[samples.size() / 2],
              samples[samples.size() * 9 / 10], samples.size());
  return 0;
}

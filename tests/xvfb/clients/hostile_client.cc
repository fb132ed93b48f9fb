// Another X client that treats the program under test as a hostile desktop would:
//
//   hostile_client forge-configure WINDOW X Y
//     sends WINDOW (a decimal X id) one synthetic ConfigureNotify claiming that it stands at
//     X, Y, as only a window manager may, prints "sent" and ends with 0.
//
//   hostile_client hoard READERS TARGET
//     asks the CLIPBOARD owner for its text as TARGET (UTF8_STRING, STRING, ...) from READERS
//     windows of its own at once, and never reads what comes: a transfer in pieces (INCR)
//     stays announced and untaken. Once every request is answered it prints
//     "incr A whole W refused R" (announced by INCR, given in one property, refused) and then
//     holds on, reading nothing more, until it is killed.
//
//   hostile_client storm EVENTS LEFT TOP WIDTH HEIGHT
//     sends EVENTS input events through XTEST as fast as the server takes them: key presses
//     and releases (letters, digits, Space, BackSpace and the arrows, Home and End), pointer
//     moves, and clicks of the first button, all inside the rectangle given in screen
//     pixels; prints "sent N" once the server has taken them all.
//
// Any other end is a failure of its own (exit 1, with a line on standard error).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "hostile_client: %s\n", what);
  return 1;
}

int ForgeConfigure(Display* display, Window window, int x, int y) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return Fail("no such window");
  XEvent event{};
  event.xconfigure.type = ConfigureNotify;
  event.xconfigure.event = window;
  event.xconfigure.window = window;
  event.xconfigure.x = x;
  event.xconfigure.y = y;
  event.xconfigure.width = attributes.width;
  event.xconfigure.height = attributes.height;
  event.xconfigure.border_width = 0;
  event.xconfigure.above = None;
  event.xconfigure.override_redirect = False;
  if (XSendEvent(display, window, False, StructureNotifyMask, &event) == 0) {
    return Fail("the event could not be sent");
  }
  XSync(display, False);
  std::printf("sent\n");
  return 0;
}

int Hoard(Display* display, int readers, const char* target_name) {
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom target = XInternAtom(display, target_name, False);
  const Atom incr = XInternAtom(display, "INCR", False);
  const Atom property = XInternAtom(display, "HOSTILE_CLIENT_HOARD", False);
  std::vector<Window> windows;
  for (int i = 0; i < readers; ++i) {
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    windows.push_back(window);
    XConvertSelection(display, clipboard, target, property, window, CurrentTime);
  }
  XFlush(display);
  int answered = 0, by_incr = 0, whole = 0, refused = 0;
  while (answered < readers) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != SelectionNotify) continue;
    ++answered;
    if (event.xselection.property == None) {
      ++refused;
      continue;
    }
    // Only the property's type, leaving its value where it is: an INCR announcement that is
    // never deleted is a transfer never taken.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, event.xselection.requestor, property, 0, 0, False, AnyPropertyType,
                       &type, &format, &count, &after, &data);
    if (data != nullptr) XFree(data);
    if (type == incr) {
      ++by_incr;
    } else {
      ++whole;
    }
  }
  std::printf("incr %d whole %d refused %d\n", by_incr, whole, refused);
  std::fflush(stdout);
  while (true) {
    XEvent event;
    XNextEvent(display, &event);
  }
}

int Storm(Display* display, long events, int left, int top, int width, int height) {
  int major = 0, minor = 0, event_base = 0, error_base = 0;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    return Fail("the server has no XTEST");
  }
  const KeySym keys[] = {XK_a,     XK_b,         XK_q,    XK_z,     XK_1,    XK_7,
                         XK_space, XK_BackSpace, XK_Left, XK_Right, XK_Home, XK_End};
  std::vector<KeyCode> codes;
  for (KeySym key : keys) {
    if (const KeyCode code = XKeysymToKeycode(display, key)) codes.push_back(code);
  }
  if (codes.empty() || width <= 0 || height <= 0) return Fail("nothing to press or to point at");
  std::mt19937 random(20270103);
  auto point = [&] {
    XTestFakeMotionEvent(display, -1, left + static_cast<int>(random() % width),
                         top + static_cast<int>(random() % height), CurrentTime);
  };
  long sent = 0;
  while (sent < events) {
    const unsigned kind = random() % 10;
    if (kind < 6) {
      const KeyCode code = codes[random() % codes.size()];
      XTestFakeKeyEvent(display, code, True, CurrentTime);
      XTestFakeKeyEvent(display, code, False, CurrentTime);
      sent += 2;
    } else if (kind < 9) {
      point();
      sent += 1;
    } else {
      point();
      XTestFakeButtonEvent(display, 1, True, CurrentTime);
      XTestFakeButtonEvent(display, 1, False, CurrentTime);
      sent += 3;
    }
    // Now and then the server is waited for, so that nothing of ours piles up on this side.
    if (sent % 512 < 3) XSync(display, False);
  }
  XSync(display, False);
  std::printf("sent %ld\n", sent);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: hostile_client forge-configure|hoard|storm ...");
  const std::string mode = argv[1];
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return Fail("cannot open the display");
  int code = 1;
  if (mode == "forge-configure" && argc == 5) {
    code = ForgeConfigure(display, std::strtoul(argv[2], nullptr, 10), std::atoi(argv[3]),
                          std::atoi(argv[4]));
  } else if (mode == "hoard" && argc == 4) {
    code = Hoard(display, std::atoi(argv[2]), argv[3]);
  } else if (mode == "storm" && argc == 7) {
    code = Storm(display, std::atol(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                 std::atoi(argv[5]), std::atoi(argv[6]));
  } else {
    code = Fail("unknown mode or wrong arguments");
  }
  XCloseDisplay(display);
  return code;
}

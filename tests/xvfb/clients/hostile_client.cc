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
// Any other end is a failure of its own (exit 1, with a line on standard error).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: hostile_client forge-configure|hoard ...");
  const std::string mode = argv[1];
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return Fail("cannot open the display");
  int code = 1;
  if (mode == "forge-configure" && argc == 5) {
    code = ForgeConfigure(display, std::strtoul(argv[2], nullptr, 10), std::atoi(argv[3]),
                          std::atoi(argv[4]));
  } else if (mode == "hoard" && argc == 4) {
    code = Hoard(display, std::atoi(argv[2]), argv[3]);
  } else {
    code = Fail("unknown mode or wrong arguments");
  }
  XCloseDisplay(display);
  return code;
}

// A clipboard owner of the tests' own, for the ways another program may serve the
// CLIPBOARD selection:
//
//   clipboard_owner MODE TEXT [COUNT]
//
// takes the clipboard with TEXT repeated COUNT times (default once) and serves it as
// UTF8_STRING. MODE is "once" (the whole text in one property), "incr" (always by INCR, in
// parts of 64 KiB), "silent" (owns the clipboard and never answers, as a stopped or hung
// program does), or one that sends by INCR for ever, announcing the text's size and sending
// the whole text as each part, again and again, never the closing empty part: "trickle"
// (a part 0.9 s after the reader took the last, just within a reader's patience for the
// next) or "endless" (a part as soon as the reader took the last). It prints "ready" once it
// owns the clipboard, "served N" after each transfer of the text is complete (N bytes),
// "parts N" as it puts parts for a reader that is never given the end (N parts so far: for
// each trickled part, and for each MiB sent without end), and "cleared" when
// another client takes the clipboard, and then ends with 0; each request it gets, answered or not,
// is reported as "asked TARGET". Any other end is a failure of its own (exit 1).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kPart = 64 * 1024;
constexpr long kTrickleMs = 900;

struct Transfer {
  Window requestor;
  Atom property;
  size_t sent;
  bool finished;
  long due_ms;  // a trickle's next part is put then; -1 while the reader has not taken the last
};

long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int Fail(const char* what) {
  std::fprintf(stderr, "clipboard_owner: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Fail("usage: clipboard_owner once|incr|silent|trickle|endless TEXT [COUNT]");
  const std::string mode = argv[1];
  const bool forever = mode == "trickle" || mode == "endless";
  if (mode != "once" && mode != "incr" && mode != "silent" && !forever) {
    return Fail("unknown mode");
  }
  const long count = argc > 3 ? std::atol(argv[3]) : 1;
  std::string text;
  for (long i = 0; i < count; ++i) text += argv[2];

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return Fail("cannot open the display");
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom targets = XInternAtom(display, "TARGETS", False);
  const Atom incr = XInternAtom(display, "INCR", False);
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display, window, PropertyChangeMask);
  // A real time for taking the selection, from a property change of our own.
  XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event;
  do {
    XNextEvent(display, &event);
  } while (event.type != PropertyNotify);
  XSetSelectionOwner(display, clipboard, window, event.xproperty.time);
  if (XGetSelectionOwner(display, clipboard) != window) return Fail("cannot take the clipboard");
  std::printf("ready\n");
  std::fflush(stdout);

  std::vector<Transfer> transfers;
  // The whole text as the next part, for a reader that is never given the end. Each trickled
  // part is reported, and a line for each MiB sent without end: a line a part would fill the
  // pipe to a test that reads it now and then, and stop the owner.
  size_t parts = 0;
  size_t unreported = 0;
  auto put_part = [&](const Transfer& t) {
    XChangeProperty(display, t.requestor, t.property, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
    XFlush(display);
    ++parts;
    unreported += text.size();
    if (mode == "trickle" || unreported >= (size_t{1} << 20)) {
      std::printf("parts %zu\n", parts);
      std::fflush(stdout);
      unreported = 0;
    }
  };
  while (true) {
    // Trickled parts fall due while no event comes.
    while (XPending(display) == 0) {
      long wait_ms = -1;
      for (Transfer& t : transfers) {
        if (t.due_ms < 0) continue;
        if (t.due_ms <= NowMs()) {
          put_part(t);
          t.due_ms = -1;
        } else {
          wait_ms = wait_ms < 0 ? t.due_ms - NowMs() : std::min(wait_ms, t.due_ms - NowMs());
        }
      }
      if (XPending(display) != 0) break;
      pollfd p{ConnectionNumber(display), POLLIN, 0};
      poll(&p, 1, static_cast<int>(wait_ms));
    }
    XNextEvent(display, &event);
    if (event.type == SelectionClear) {
      std::printf("cleared\n");
      std::fflush(stdout);
      return 0;
    }
    if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
      for (size_t i = 0; i < transfers.size(); ++i) {
        Transfer& t = transfers[i];
        if (t.requestor != event.xproperty.window || t.property != event.xproperty.atom) continue;
        if (forever) {
          if (mode == "endless") {
            put_part(t);
          } else {
            t.due_ms = NowMs() + kTrickleMs;
          }
          break;
        }
        if (t.finished) {
          std::printf("served %zu\n", t.sent);
          std::fflush(stdout);
          transfers.erase(transfers.begin() + static_cast<long>(i));
          break;
        }
        const size_t n = std::min(kPart, text.size() - t.sent);
        XChangeProperty(display, t.requestor, t.property, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data() + t.sent),
                        static_cast<int>(n));
        t.sent += n;
        t.finished = n == 0;
        XFlush(display);
        break;
      }
      continue;
    }
    if (event.type != SelectionRequest) continue;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    char* target_name = XGetAtomName(display, request.target);
    std::printf("asked %s\n", target_name != nullptr ? target_name : "?");
    std::fflush(stdout);
    if (target_name != nullptr) XFree(target_name);
    if (mode == "silent") continue;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    if (request.target == targets) {
      const Atom offered[] = {targets, utf8};
      XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), 2);
      reply.xselection.property = request.property;
    } else if (request.target == utf8 && mode == "once") {
      XChangeProperty(display, request.requestor, request.property, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
      reply.xselection.property = request.property;
      std::printf("served %zu\n", text.size());
      std::fflush(stdout);
    } else if (request.target == utf8) {
      XSelectInput(display, request.requestor, PropertyChangeMask);
      long size = static_cast<long>(text.size());
      XChangeProperty(display, request.requestor, request.property, incr, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&size), 1);
      transfers.push_back(Transfer{request.requestor, request.property, 0, false, -1});
      reply.xselection.property = request.property;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
  }
}

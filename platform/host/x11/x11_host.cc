// The X11 host's connection: connecting and checking the server, the atoms and extensions in
// one round trip, bounded waits for replies (our own, and a watchdog around the libraries'),
// the screen size, and noticing a lost display.

#include "host/x11/x11_host.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
// xcb's XKB header names a member `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/term_signal.h"
#include "host/x11/x11_atoms.h"
#include "host/x11/x11_clipboard.h"
#include "host/x11/x11_ibus.h"
#include "host/x11/x11_keyboard.h"
#include "host/x11/x11_window.h"

namespace host {

// CLOCK_MONOTONIC does not jump when the wall clock is set, so deadlines built on it hold. The
// fraction is cut, not rounded: 5 s and 1,999,999 ns give 5001.
std::uint64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

namespace {

// The watchdog behind X11Host::Bounded: one timer and one signal handler for the process, set
// up the first time a call is bounded and kept. The handler does nothing unless a call is
// under way; what it reads is written before the timer is armed.
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
std::atomic<bool> g_watch_armed{false};
std::atomic<bool> g_watch_fired{false};
// Armed by InterruptAfter: the signal only interrupts the system call under way.
std::atomic<bool> g_watch_interrupts{false};
std::atomic<int> g_watch_fd{-1};  // the socket to shut down; -1 before there is a connection
char g_watch_line[256] = {};      // what the handler says itself when there is none
std::atomic<std::size_t> g_watch_line_length{0};
// SIGTERM while a bounded call waits (a library waiting on a server that has stopped): the
// watchdog comes within kTermCutMs, and its end of the connection is then the program's end in
// order, as SIGTERM asks, not a lost display. The timer, for the SIGTERM handler to shorten.
std::atomic<bool> g_watch_cut_for_term{false};
timer_t g_watch_timer{};
std::atomic<bool> g_watch_timer_ready{false};
constexpr long kTermCutMs = 500;

void OnWatchdog(int) {
  const int saved_errno = errno;
  if (g_watch_armed.load()) {
    g_watch_fired.store(true);
    if (g_watch_interrupts.load()) {
      errno = saved_errno;
      return;
    }
    const int fd = g_watch_fd.load();
    if (fd >= 0) {
      // xcb's wait sees the end of the stream, fails the reply and puts the connection in its
      // error state; the library returns its failure and the caller ends the program.
      shutdown(fd, SHUT_RDWR);
    } else {
      // Inside xcb_connect there is no descriptor to reach: the line, and the end, are ours.
      const ssize_t ignored = write(STDERR_FILENO, g_watch_line, g_watch_line_length.load());
      (void)ignored;
      _exit(255);
    }
  }
  errno = saved_errno;
}

constexpr int kWatchdogFlags = SA_RESTART;

struct WatchdogTimer {
  int signal_number = 0;  // -1: none could be had
  bool ready = false;
  timer_t timer{};
  pid_t owner = 0;  // a timer belongs to the process that made it
};

// The timer, on a real-time signal nobody else in the process has taken (looked for from the
// top, where libraries that take one rarely go). Not ready where none can be had: the calls
// then run unbounded, as they would without the watchdog.
WatchdogTimer& Watchdog() {
  static WatchdogTimer watchdog;
  for (int n = SIGRTMAX; watchdog.signal_number == 0 && n >= SIGRTMIN; --n) {
    struct sigaction current {};
    if (sigaction(n, nullptr, &current) != 0) continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = OnWatchdog;
    sigemptyset(&action.sa_mask);
    action.sa_flags = kWatchdogFlags;
    if (sigaction(n, &action, nullptr) == 0) watchdog.signal_number = n;
  }
  if (watchdog.signal_number == 0) watchdog.signal_number = -1;
  // A child forked from the process keeps the handler but not the timer: it makes its own.
  if (watchdog.signal_number > 0 && watchdog.owner != getpid()) {
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = watchdog.signal_number;
    watchdog.ready = timer_create(CLOCK_MONOTONIC, &event, &watchdog.timer) == 0;
    watchdog.owner = getpid();
    g_watch_timer = watchdog.timer;
    g_watch_timer_ready.store(watchdog.ready);
  }
  return watchdog;
}

// Inside SIGTERM's handler: a bounded call under way is given kTermCutMs more at most
// (timer_gettime and timer_settime may be called here).
void CutBoundedCallForTerm() {
  if (g_watch_armed.load() && !g_watch_interrupts.load() && g_watch_timer_ready.load()) {
    g_watch_cut_for_term.store(true);
    itimerspec left{};
    if (timer_gettime(g_watch_timer, &left) == 0 &&
        (left.it_value.tv_sec > 0 || left.it_value.tv_nsec > kTermCutMs * 1000000)) {
      itimerspec soon{};
      soon.it_value.tv_nsec = kTermCutMs * 1000000;
      timer_settime(g_watch_timer, 0, &soon, nullptr);
    }
  }
}

// Installs the watchdog's handler: with SA_RESTART (kWatchdogFlags), and without it while
// InterruptAfter runs, whose signal is there to make the call under way fail.
void InstallWatchdogHandler(int signal_number, int flags) {
  struct sigaction action {};
  action.sa_handler = OnWatchdog;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

std::string StoppedLine(const char* while_doing) {
  return std::string("the X display stopped answering ") + while_doing + "; the program ends.";
}

// Starts with a space because it is appended straight after a finished sentence.
constexpr const char* kWhatToDo =
    " Run the program in a desktop session, or set DISPLAY to a running X server (for example "
    "one started with Xvfb).";

}  // namespace

void StartInterrupting(int timeout_ms) {
  WatchdogTimer& watchdog = Watchdog();
  if (!watchdog.ready) return;
  InstallWatchdogHandler(watchdog.signal_number, 0);
  g_watch_fired.store(false);
  g_watch_interrupts.store(true);
  g_watch_armed.store(true);
  // Again and again once the time is up: a signal that comes between two system calls
  // interrupts neither.
  itimerspec limit{};
  limit.it_value.tv_sec = timeout_ms / 1000;
  limit.it_value.tv_nsec = static_cast<long>(timeout_ms % 1000) * 1000000;
  limit.it_interval.tv_nsec = 50L * 1000000;
  if (timer_settime(watchdog.timer, 0, &limit, nullptr) != 0) g_watch_armed.store(false);
}

void StopInterrupting() {
  WatchdogTimer& watchdog = Watchdog();
  if (!watchdog.ready) return;
  const itimerspec off{};
  timer_settime(watchdog.timer, 0, &off, nullptr);
  g_watch_armed.store(false);
  g_watch_interrupts.store(false);
  g_watch_fired.store(false);
  InstallWatchdogHandler(watchdog.signal_number, kWatchdogFlags);
}

// Zero is X's "no atom", so a name whose intern fails in Connect stays 0.
X11Host::X11Host() : atoms_(kAtomCount, 0) {}

std::unique_ptr<X11Host> X11Host::Create(std::string* error) {
  std::unique_ptr<X11Host> host(new X11Host());
  if (!host->Connect(error)) {
    host.reset();
    StopWatchingForTerm();
    return nullptr;
  }
  return host;
}

bool X11Host::Connect(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') {
    return fail(std::string("cannot open an X display: DISPLAY is not set.") + kWhatToDo);
  }
  int screen_number = 0;
  display_name_ = name;
  // A server that takes the connection but never sends its set-up would hold xcb here.
  connection_ = Bounded("while the program connected to it",
                        [&] { return xcb_connect(name, &screen_number); });
  if (xcb_connection_has_error(connection_)) {
    xcb_disconnect(connection_);
    connection_ = nullptr;
    return fail(std::string("cannot open the X display \"") + name +
                "\": no X server answers there." + kWhatToDo);
  }
  // Writing to a connection the server has closed must end in a lost display, not in the
  // signal's default of ending the process without a word.
  struct sigaction pipe_action {};
  if (sigaction(SIGPIPE, nullptr, &pipe_action) == 0 && pipe_action.sa_handler == SIG_DFL) {
    signal(SIGPIPE, SIG_IGN);
  }
  WatchForTerm(/*restart=*/true, CutBoundedCallForTerm);
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem <= 0 || screens.data == nullptr) {
    return fail(std::string("the X display \"") + name + "\" has no screen " +
                std::to_string(screen_number) + ". Point DISPLAY at one of its screens.");
  }
  const xcb_screen_t* screen = screens.data;
  root_ = screen->root;
  root_visual_ = screen->root_visual;
  root_depth_ = screen->root_depth;
  screen_ = Rect{0, 0, screen->width_in_pixels, screen->height_in_pixels};
  // The platform paints 32-bit 0x00RRGGBB; a visual of another layout gets the changed
  // rectangles converted as they are presented.
  X11VisualLayout layout;
  layout.depth = root_depth_;
  layout.most_significant_first = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  for (xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
       xcb_format_next(&formats)) {
    if (formats.data->depth == root_depth_) {
      layout.bits_per_pixel = formats.data->bits_per_pixel;
      layout.scanline_pad = formats.data->scanline_pad;
    }
  }
  for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0;
       xcb_depth_next(&depths)) {
    for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data);
         visuals.rem > 0; xcb_visualtype_next(&visuals)) {
      const xcb_visualtype_t* v = visuals.data;
      if (v->visual_id != root_visual_) continue;
      layout.visual_class = v->_class;
      layout.red_mask = v->red_mask;
      layout.green_mask = v->green_mask;
      layout.blue_mask = v->blue_mask;
    }
  }
  std::string layout_error;
  if (!X11PixelFormat::Make(layout, &format_, &layout_error)) {
    return fail("the X display's screen has " + layout_error +
                ", which this program does not draw in; run the X server with 16, 24 or 30-bit "
                "TrueColor (Xvfb: -screen 0 WxHx24).");
  }
  // xcb waits for BIG-REQUESTS here (and for an extension's answer below) without a bound.
  const std::uint32_t request_words = Bounded(
      "while the program started", [this] { return xcb_get_maximum_request_length(connection_); });
  max_request_bytes_ = request_words * 4;

  // One round trip: the extensions, then every atom.
  xcb_prefetch_extension_data(connection_, &xcb_shm_id);
  xcb_prefetch_extension_data(connection_, &xcb_randr_id);
  xcb_prefetch_extension_data(connection_, &xcb_xkb_id);
  xcb_intern_atom_cookie_t cookies[kAtomCount];
  for (int i = 0; i < kAtomCount; ++i) {
    cookies[i] =
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(kX11AtomNames[i])),
                        kX11AtomNames[i]);
  }
  // One deadline for the whole batch: a server that stops answering costs one wait, not one
  // per atom.
  const std::uint64_t atoms_due = MonotonicMs() + kReplyTimeoutMs;
  for (int i = 0; i < kAtomCount; ++i) {
    const std::uint64_t now = MonotonicMs();
    const int left = now < atoms_due ? static_cast<int>(atoms_due - now) : 0;
    auto* reply = static_cast<xcb_intern_atom_reply_t*>(AwaitReply(cookies[i].sequence, left));
    if (reply == nullptr && Usable()) {
      NoteLost(StoppedLine("while the program started").c_str());
    }
    if (reply != nullptr) atoms_[i] = reply->atom;
    free(reply);
  }
  if (!Usable()) return fail("the X display stopped answering while the program started.");
  auto extension = [this](xcb_extension_t* id) {
    return Bounded("while the program started",
                   [this, id] { return xcb_get_extension_data(connection_, id); });
  };
  const xcb_query_extension_reply_t* shm = extension(&xcb_shm_id);
  const xcb_query_extension_reply_t* randr = extension(&xcb_randr_id);
  const xcb_query_extension_reply_t* xkb = extension(&xcb_xkb_id);
  xcb_shm_query_version_cookie_t shm_cookie{};
  xcb_randr_query_version_cookie_t randr_cookie{};
  if (shm != nullptr && shm->present) {
    shm_cookie = xcb_shm_query_version(connection_);
    shm_event_base_ = shm->first_event;
    shm_major_opcode_ = shm->major_opcode;
  }
  if (randr != nullptr && randr->present) randr_cookie = xcb_randr_query_version(connection_, 1, 3);
  if (xkb != nullptr && xkb->present) {
    xkb_available_ = true;
    xkb_event_base_ = xkb->first_event;
  }
  if (shm_cookie.sequence != 0) {
    auto* reply = static_cast<xcb_shm_query_version_reply_t*>(AwaitReply(shm_cookie.sequence));
    if (reply != nullptr) {
      shm_available_ = true;
      shm_fd_passing_ =
          reply->major_version > 1 || (reply->major_version == 1 && reply->minor_version >= 2);
    }
    free(reply);
  }
  if (randr_cookie.sequence != 0) {
    auto* reply = static_cast<xcb_randr_query_version_reply_t*>(AwaitReply(randr_cookie.sequence));
    randr_available_ = reply != nullptr && (reply->major_version > 1 || reply->minor_version >= 3);
    free(reply);
  }
  ReadScreenSize();

  gc_ = xcb_generate_id(connection_);
  const std::uint32_t gc_values[] = {0};
  xcb_create_gc(connection_, gc_, root_, XCB_GC_GRAPHICS_EXPOSURES, gc_values);
  // Root size changes (RandR) arrive as its ConfigureNotify, a window manager's coming as a
  // change of its properties.
  const std::uint32_t root_events[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                       XCB_EVENT_MASK_PROPERTY_CHANGE};
  xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, root_events);
  char machine[256] = {};
  if (gethostname(machine, sizeof machine - 1) == 0) machine_ = machine;
  clipboard_ = std::make_unique<X11Clipboard>(*this);
  ReadDesktopScale(ScaleReport::kSilently);
  Flush();
  return true;
}

X11Host::~X11Host() {
  if (connection_ == nullptr) return;
  if (!gone_ && !xcb_connection_has_error(connection_)) {
    for (auto& [id, window] : windows_) {
      ReleaseFrame(window.get());
      xcb_destroy_window(connection_, window->xid);
    }
    Flush();
  } else {
    for (auto& [id, window] : windows_) ReleaseFrame(window.get());
  }
  windows_.clear();
  input_method_.reset();
  clipboard_.reset();
  keyboard_.reset();
  xcb_disconnect(connection_);
}

bool X11Host::TermAsked() {
  if (!TakeTerm()) return false;
  term_taken_ = true;
  return true;
}

void X11Host::NoteLost(const char* why) {
  if (gone_) return;
  gone_ = true;
  // In the form of every other line the program writes there.
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why);
  std::fflush(stderr);
  // The program cannot go on without its display or its window, and no close of its own ran:
  // it ends here, with -1, as it does when the Wayland compositor goes.
  _exit(255);
}

bool X11Host::Usable() {
  if (!gone_ && xcb_connection_has_error(connection_)) {
    NoteLost(
        "the connection to the X display was lost (the X server closed or crashed); the "
        "program ends.");
  }
  return !gone_;
}

void X11Host::ArmWatchdog(const char* while_doing, int timeout_ms) {
  WatchdogTimer& watchdog = Watchdog();
  // A connection in its error state fails every call at once: there is nothing to bound.
  const int fd = connection_ != nullptr ? xcb_get_file_descriptor(connection_) : -1;
  if (!watchdog.ready || (connection_ != nullptr && fd < 0)) return;
  watch_while_ = while_doing;
  if (connection_ == nullptr) {
    std::snprintf(g_watch_line, sizeof g_watch_line, "%s: %s\n", program_invocation_short_name,
                  StoppedLine(while_doing).c_str());
    g_watch_line_length.store(std::strlen(g_watch_line));
  }
  g_watch_fired.store(false);
  g_watch_fd.store(fd);
  // SIGTERM has come and the program is on its way to its end: the call has kTermCutMs.
  if ((TermPending() || term_taken_) && connection_ != nullptr) {
    g_watch_cut_for_term.store(true);
    timeout_ms = std::min<int>(timeout_ms, kTermCutMs);
  }
  g_watch_armed.store(true);
  itimerspec limit{};
  limit.it_value.tv_sec = timeout_ms / 1000;
  limit.it_value.tv_nsec = static_cast<long>(timeout_ms % 1000) * 1000000;
  if (timer_settime(watchdog.timer, 0, &limit, nullptr) != 0) g_watch_armed.store(false);
}

void X11Host::DisarmWatchdog() {
  WatchdogTimer& watchdog = Watchdog();
  if (!watchdog.ready) return;
  g_watch_armed.store(false);
  const itimerspec off{};
  timer_settime(watchdog.timer, 0, &off, nullptr);
  const bool for_term = g_watch_cut_for_term.exchange(false);
  if (g_watch_fired.exchange(false)) {
    // The socket is shut down: nothing more can be asked of the server. Cut for SIGTERM, the
    // program ends in order without it (the event loop reports the end next), and with 0.
    if (for_term) {
      gone_ = true;
      ended_for_term_ = true;
      return;
    }
    NoteLost(StoppedLine(watch_while_).c_str());
  }
}

void* X11Host::AwaitReply(unsigned sequence, int timeout_ms) {
  if (!Usable()) return nullptr;
  Flush();
  const std::uint64_t deadline = MonotonicMs() + static_cast<std::uint64_t>(timeout_ms);
  while (true) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(connection_, sequence, &reply, &error) != 0) {
      free(error);
      return reply;
    }
    if (!Usable()) return nullptr;
    const std::uint64_t now = MonotonicMs();
    if (now >= deadline) {
      // Nobody will collect it now; xcb drops it when it comes.
      xcb_discard_reply(connection_, sequence);
      return nullptr;
    }
    pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
    poll(&p, 1, static_cast<int>(deadline - now));
  }
}

xcb_generic_event_t* X11Host::AwaitEvent(
    const std::function<bool(const xcb_generic_event_t*)>& accept, int timeout_ms) {
  const std::uint64_t deadline = MonotonicMs() + static_cast<std::uint64_t>(timeout_ms);
  while (Usable()) {
    Flush();
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      if (accept(event)) return event;
      Handle(event);
      free(event);
    }
    if (!Usable()) return nullptr;
    const std::uint64_t now = MonotonicMs();
    if (now >= deadline) return nullptr;
    WaitReadable(static_cast<int>(deadline - now));
    // The program is to end, which the event loop says next: nothing is waited for meanwhile
    // (the pipe stays readable, so waiting on would only spin).
    if (TermPending()) return nullptr;
  }
  return nullptr;
}

bool X11Host::WaitReadable(int timeout_ms, bool with_watched) {
  std::vector<pollfd> p = {{xcb_get_file_descriptor(connection_), POLLIN, 0},
                           {TermFd(), POLLIN, 0},
                           {input_method_ ? input_method_->fd() : -1, POLLIN, 0}};
  if (with_watched) {
    for (int fd : watched_) p.push_back({fd, POLLIN, 0});
  }
  // poll passes over negative descriptors.
  int ready = poll(p.data(), p.size(), timeout_ms < 0 ? -1 : timeout_ms);
  // Interrupted or failing: the caller looks again, and a broken connection says so there.
  return ready != 0;
}

bool X11Host::WatchDescriptor(int fd) {
  if (fd < 0 || std::find(watched_.begin(), watched_.end(), fd) != watched_.end()) return false;
  watched_.push_back(fd);
  return true;
}

void X11Host::UnwatchDescriptor(int fd) {
  watched_.erase(std::remove(watched_.begin(), watched_.end(), fd), watched_.end());
}

bool X11Host::TakeReadyDescriptor(Event* event) {
  if (watched_.empty()) return false;
  std::vector<pollfd> p;
  for (int fd : watched_) p.push_back({fd, POLLIN, 0});
  if (poll(p.data(), p.size(), 0) <= 0) return false;
  for (const pollfd& one : p) {
    if (one.revents != 0) {
      *event = Event{};
      event->type = Event::Type::kDescriptorReady;
      event->x = one.fd;
      return true;
    }
  }
  return false;
}

void X11Host::ReadScreenSize() {
  // Callers put the root's size in screen_ beforehand; whichever query below fails, that size
  // stands.
  Rect size = screen_;
  if (randr_available_) {
    // The primary output's CRTC, where one is named; otherwise the whole root.
    auto* primary = static_cast<xcb_randr_get_output_primary_reply_t*>(
        AwaitReply(xcb_randr_get_output_primary(connection_, root_).sequence));
    const xcb_randr_output_t output = primary != nullptr ? primary->output : 0;
    free(primary);
    if (output != 0) {
      auto* info = static_cast<xcb_randr_get_output_info_reply_t*>(
          AwaitReply(xcb_randr_get_output_info(connection_, output, XCB_CURRENT_TIME).sequence));
      const xcb_randr_crtc_t crtc = info != nullptr ? info->crtc : 0;
      free(info);
      if (crtc != 0) {
        auto* geometry = static_cast<xcb_randr_get_crtc_info_reply_t*>(
            AwaitReply(xcb_randr_get_crtc_info(connection_, crtc, XCB_CURRENT_TIME).sequence));
        if (geometry != nullptr && geometry->width > 0 && geometry->height > 0) {
          // The origin counts too: with a 3840x1080 root whose right half is primary, this gives
          // {1920, 0, 1920, 1080}.
          size = Rect{geometry->x, geometry->y, geometry->width, geometry->height};
        }
        free(geometry);
      }
    }
  }
  screen_ = size;
}

int X11Host::ScreenWidth() const { return screen_.width; }
int X11Host::ScreenHeight() const { return screen_.height; }
std::uint64_t X11Host::NowMs() const { return MonotonicMs(); }

bool X11Host::WindowManagerRunning() {
  if (!Usable()) return false;
  const std::uint64_t now = MonotonicMs();
  // The answer holds until an event says otherwise: a manager that comes names its window on
  // the root (a change of the root's property), one that goes takes that window with it. Only
  // a name that points at no manager (one that has gone, or one still starting) is looked at
  // again, a second later. Asking is a round trip, which takes in every event the server
  // holds for the program, a whole storm of input included, at once.
  const bool told_of_changes = wm_running_ || wm_named_ == 0;
  if (wm_checked_ && (told_of_changes || now - wm_checked_at_ < 1000)) return wm_running_;
  // A window manager names a window of its own on the root and on that window itself; a
  // name left behind by one that has gone points at a window that no longer exists, or at
  // one that does not name itself.
  auto supporting = [this](std::uint32_t window) -> std::uint32_t {
    auto* reply = static_cast<xcb_get_property_reply_t*>(
        AwaitReply(xcb_get_property(connection_, 0, window, atoms_[kAtomNetSupportingWmCheck],
                                    XCB_ATOM_WINDOW, 0, 1)
                       .sequence));
    std::uint32_t named = 0;
    if (reply != nullptr && reply->type == XCB_ATOM_WINDOW && reply->format == 32 &&
        xcb_get_property_value_length(reply) >= 4 &&
        static_cast<std::size_t>(reply->length) * 4 >= 4) {
      std::memcpy(&named, xcb_get_property_value(reply), 4);
    }
    free(reply);
    return named;
  };
  const std::uint32_t check = supporting(root_);
  wm_named_ = check;
  wm_running_ = check != 0 && supporting(check) == check;
  wm_checked_ = true;
  wm_checked_at_ = now;
  if (wm_running_ && check != wm_window_) {
    // A killed manager leaves its announcement behind, but its window goes. One that went
    // since it was asked about is gone before it can be watched: the watch then fails.
    const std::uint32_t events[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    wm_running_ = AwaitVoid(
        xcb_change_window_attributes_checked(connection_, check, XCB_CW_EVENT_MASK, events)
            .sequence);
    wm_window_ = wm_running_ ? check : 0;
  }
  return wm_running_;
}

void X11Host::WindowManagerChanged() {
  wm_checked_ = false;
  Window* active = Find(activated_);
  if (active != nullptr && active->visible) RaiseWindow(activated_, true);
}

}  // namespace host

namespace host {

// These three use clipboard_ unchecked: Connect creates it before it succeeds, so a host returned
// by Create has one.
void X11Host::SetClipboardText(std::string_view utf8) { clipboard_->SetText(utf8); }
std::string X11Host::GetClipboardText() { return clipboard_->GetText(); }
bool X11Host::HasClipboardText() { return clipboard_->HasText(); }

}  // namespace host

// The Wayland host's connection: connecting and checking the compositor in bounded round
// trips, the globals it offers, the outputs (the screen's size), the one loop every wait runs
// (the connection, SIGTERM and the clipboard's pipes in one poll), and noticing a lost
// compositor.

#include "host/wayland/wayland_host.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fractional-scale-v1-client.h"
#include "host/term_signal.h"
#include "host/wayland/wayland_clipboard.h"
#include "host/wayland/wayland_input.h"
#include "host/wayland/wayland_text_input.h"
#include "host/wayland/wayland_window.h"
#include "viewporter-client.h"
#include "xdg-activation-v1-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace host {
namespace {

// libwayland writes its own lines on standard error (a protocol error, a failed send): the
// host says what happened in its one line instead, naming the last of them.
char g_library_message[256];
// The text is cut to the 255 characters the buffer holds, and a later message replaces the one
// before. CheckConnection quotes it when the display's error is EPROTO.
void KeepLibraryMessage(const char* format, va_list args) {
  std::vsnprintf(g_library_message, sizeof g_library_message, format, args);
  const std::size_t length = std::strlen(g_library_message);
  if (length > 0 && g_library_message[length - 1] == '\n') g_library_message[length - 1] = '\0';
}

constexpr const char* kWhatToDo =
    " Run the program in a Wayland session, or set DISPLAY to a running X server (for example "
    "one started with Xvfb).";

// Listener data is the host itself, as Connect registers it with this, so the cast holds while the
// registry lives.
void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
  static_cast<WaylandHost*>(data)->AddGlobal(registry, name, interface, version);
}
void OnGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  static_cast<WaylandHost*>(data)->RemoveGlobal(name);
}
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// A compositor may treat a client that leaves pings unanswered as hung. The pong is queued while
// Pump dispatches, and leaves with a later flush.
void OnPing(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener = {OnPing};

// The host the outputs' listeners tell of changes (one host a process).
WaylandHost* g_host_of_outputs = nullptr;

}  // namespace

// Milliseconds on a clock that setting the time of day does not move, so deadlines neither jump
// nor stall. The nanoseconds are cut, not rounded: 12 s and 345678901 ns give 12345.
std::uint64_t WaylandMonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

// Made before any global is announced: AddGlobal uses text_input_ without a null check, both for
// the seat and for the text input manager.
WaylandHost::WaylandHost() : text_input_(std::make_unique<WaylandTextInput>(*this)) {}

// Returns a connected host or null, with the reason in error. On failure the half-built host is
// destroyed first, which closes whatever Connect had opened, and then the SIGTERM watch ends.
std::unique_ptr<WaylandHost> WaylandHost::Create(std::string* error) {
  std::unique_ptr<WaylandHost> host(new WaylandHost());
  if (!host->Connect(error)) {
    host.reset();
    StopWatchingForTerm();
    return nullptr;
  }
  // The token a launcher gave the program is spent on its first window, and is not passed on
  // to a program it starts, which would take the keyboard with it.
  if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN"); token != nullptr) {
    // Copied before the variable is unset, because the pointer from getenv need not outlive
    // unsetenv.
    host->launch_token_ = token;
    unsetenv("XDG_ACTIVATION_TOKEN");
  }
  return host;
}

bool WaylandHost::Connect(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  // libwayland connects either by name (WAYLAND_DISPLAY) or over an already open descriptor whose
  // number is in WAYLAND_SOCKET. An empty value counts as unset here, for both.
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const char* socket_fd = std::getenv("WAYLAND_SOCKET");
  const bool named = name != nullptr && *name != '\0';
  if (!named && (socket_fd == nullptr || *socket_fd == '\0')) {
    return fail(std::string("cannot open a Wayland display: WAYLAND_DISPLAY is not set.") +
                kWhatToDo);
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A name such as "wayland-0" is looked up below XDG_RUNTIME_DIR, while one that starts with '/'
  // is a whole path and needs no directory.
  if (named && name[0] != '/' && (runtime == nullptr || *runtime == '\0')) {
    return fail(std::string("cannot open the Wayland display \"") + name +
                "\": XDG_RUNTIME_DIR, where its socket lives, is not set." + kWhatToDo);
  }
  // Set before connecting, so that what the library says about a failed connection is kept too and
  // does not reach standard error.
  wl_log_set_handler_client(KeepLibraryMessage);
  // Connecting to a socket nobody listens on fails at once; one whose compositor has stopped
  // takes the connection and answers nothing, which the round trip below bounds.
  display_ = wl_display_connect(nullptr);
  if (display_ == nullptr) {
    return fail(std::string("cannot open the Wayland display \"") + (named ? name : "") +
                "\": no compositor answers there." + kWhatToDo);
  }
  // Writing to a connection the compositor has closed must end in a lost display, not in the
  // signal's default of ending the process without a word.
  struct sigaction pipe_action {};
  // Replaces the default action and nothing else: a handler the program has already installed
  // stays in place.
  if (sigaction(SIGPIPE, nullptr, &pipe_action) == 0 && pipe_action.sa_handler == SIG_DFL) {
    signal(SIGPIPE, SIG_IGN);
  }
  // Must come before the first Roundtrip, since Pump polls TermFd and PumpUntil asks TermPending.
  WatchForTerm(/*restart=*/false);
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  // The globals, then what binding them sent (the outputs' modes, the seat's abilities).
  if (!Roundtrip(kReplyTimeoutMs) || !Roundtrip(kReplyTimeoutMs)) {
    return fail(std::string("cannot open the Wayland display \"") + (named ? name : "") +
                "\": the compositor did not answer within " +
                std::to_string(kReplyTimeoutMs / 1000) + " seconds." + kWhatToDo);
  }
  if (compositor_ == nullptr || shm_ == nullptr || wm_base_ == nullptr) {
    return fail(std::string("cannot use the Wayland display \"") + (named ? name : "") +
                "\": the compositor offers no " +
                (compositor_ == nullptr ? "wl_compositor"
                 : shm_ == nullptr      ? "wl_shm (shared memory)"
                                        : "xdg_wm_base (desktop windows)") +
                "." + kWhatToDo);
  }
  // With no output mode known, ScreenRect returns screen_ itself, so this assignment then leaves
  // the initial value as it was.
  screen_ = ScreenRect();
  // Made after the round trips, when the seat is known if the compositor announced one: the
  // clipboard needs both the seat and the manager for its data device. The manager's name was
  // noted by AddGlobal meanwhile.
  clipboard_ = std::make_unique<WaylandClipboard>(*this);
  if (data_device_manager_name_ != 0) {
    clipboard_->Bind(registry_, data_device_manager_name_, data_device_manager_version_);
  }
  return true;
}

// Runs while events are dispatched, once per announced global. The null checks keep the first of a
// kind; a second falls through the chain unbound. Each bind asks for the lower of the offered
// version and the highest one handled here: an offer of 6 with a limit of 4 binds 4, an offer of 3
// binds 3.
void WaylandHost::AddGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                            std::uint32_t version) {
  // The output listener's data is its Output, not the host, so its "done" handler finds the host
  // through this global.
  g_host_of_outputs = this;
  auto bind = [&](const wl_interface* kind, std::uint32_t most) {
    return wl_registry_bind(registry, name, kind, std::min(version, most));
  };
  if (std::strcmp(interface, wl_compositor_interface.name) == 0 && compositor_ == nullptr) {
    compositor_version_ = std::min<std::uint32_t>(version, 4);
    compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && shm_ == nullptr) {
    shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && wm_base_ == nullptr) {
    wm_base_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
    xdg_wm_base_add_listener(wm_base_, &kWmBaseListener, this);
  } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0 &&
             decorations_ == nullptr) {
    decorations_ =
        static_cast<zxdg_decoration_manager_v1*>(bind(&zxdg_decoration_manager_v1_interface, 1));
  } else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 &&
             activation_ == nullptr) {
    activation_ = static_cast<xdg_activation_v1*>(bind(&xdg_activation_v1_interface, 1));
  } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 && viewporter_ == nullptr) {
    viewporter_ = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
  } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0 &&
             fractional_ == nullptr) {
    fractional_ = static_cast<wp_fractional_scale_manager_v1*>(
        bind(&wp_fractional_scale_manager_v1_interface, 1));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && seat_ == nullptr) {
    // One seat: the first the compositor names.
    seat_name_ = name;
    seat_version_ = std::min<std::uint32_t>(version, 7);
    seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 7));
    // Both objects must exist before the seat is watched, because the watcher is handed their raw
    // pointers.
    keyboard_ = std::make_unique<WaylandKeyboard>(*this);
    pointer_ = std::make_unique<WaylandPointer>(*this);
    WaylandWatchSeat(*this, seat_, keyboard_.get(), pointer_.get());
    // Seat and text input manager may be announced in either order, so Attach is called from both
    // branches, and seat_ may still be null in the other one.
    text_input_->Attach(seat_);
  } else if (std::strcmp(interface, "zwp_text_input_manager_v3") == 0) {
    text_input_->Bind(registry, name, version);
    text_input_->Attach(seat_);
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    // Held by pointer because the listener keeps the Output's address: growing outputs_ moves the
    // unique_ptr and leaves the object where it is.
    auto output = std::make_unique<Output>();
    output->name = name;
    output->output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
    static const wl_output_listener kListener = {
        [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
           const char*, const char*, std::int32_t) {},
        [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
           std::int32_t) {
          // A compositor may list other modes the output supports; just the current one gives the
          // size.
          if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
          auto* o = static_cast<Output*>(data);
          o->width = width;
          o->height = height;
        },
        [](void* data, wl_output*) {
          auto* o = static_cast<Output*>(data);
          const bool first = !o->done;
          o->done = true;
          // Changes after the first description are news for the screen and the windows.
          if (!first) g_host_of_outputs->OutputChanged();
        },
        [](void* data, wl_output*, std::int32_t factor) {
          // Kept at 1 or more, so the scales computed from it, in units of 1/120, never come out
          // as zero or negative.
          static_cast<Output*>(data)->scale = std::max(factor, 1);
        },
        [](void*, wl_output*, const char*) {},  // name (version 4, not bound)
        [](void*, wl_output*, const char*) {},  // description (likewise)
    };
    wl_output_add_listener(output->output, &kListener, output.get());
    outputs_.push_back(std::move(output));
  } else if (std::strcmp(interface, "wl_data_device_manager") == 0 &&
             data_device_manager_name_ == 0) {
    // During Connect's round trips there is no clipboard yet, so the name and version are stored
    // for it; a manager announced later is bound directly. Zero stands for none seen.
    data_device_manager_name_ = name;
    data_device_manager_version_ = version;
    if (clipboard_) clipboard_->Bind(registry, name, version);
  }
}

// Acts on outputs alone; the removal of another global changes nothing here. The output is taken
// out of the windows' lists before it is destroyed, so OutputScale120 compares no dangling
// pointers. The loop must end after the erase, which invalidates its iterator.
void WaylandHost::RemoveGlobal(std::uint32_t name) {
  for (auto it = outputs_.begin(); it != outputs_.end(); ++it) {
    if ((*it)->name != name) continue;
    wl_output* gone = (*it)->output;
    for (auto& [id, window] : windows_) {
      window->outputs.erase(std::remove(window->outputs.begin(), window->outputs.end(), gone),
                            window->outputs.end());
    }
    wl_output_destroy(gone);
    outputs_.erase(it);
    OutputChanged();
    return;
  }
}

Rect WaylandHost::ScreenRect() const {
  // The first output that has said its mode, in its own pixels: the platform lays out at the
  // output's scale in those.
  for (const auto& output : outputs_) {
    if (output->width <= 0 || output->height <= 0) continue;
    return Rect{0, 0, output->width, output->height};
  }
  // No output has a usable mode, for instance after the last one was unplugged: the last known
  // size stands, and OutputChanged then sees no change to report.
  return screen_;
}

// The scale for a window that does not exist yet, in units of 1/120: 120 is 1x, 180 is 1.5x, 240
// is 2x. The last fractional preference a window received wins over an output's whole factor.
int WaylandHost::DefaultScale120() const {
  if (fractional_ != nullptr && preferred_scale120_ > 0) return preferred_scale120_;
  for (const auto& output : outputs_) {
    if (output->width > 0) return output->scale * 120;
  }
  return 120;
}

// The largest scale among the outputs the window is on, so one lying across a 1x and a 2x output
// gets 240. On no known output it keeps the scale it has.
int WaylandHost::OutputScale120(const Window& window) const {
  int scale = 0;
  for (const auto& output : outputs_) {
    if (std::find(window.outputs.begin(), window.outputs.end(), output->output) !=
        window.outputs.end()) {
      scale = std::max(scale, output->scale * 120);
    }
  }
  return scale > 0 ? scale : window.scale120;
}

// Ignores nonpositive and unchanged scales, so repeated notices queue no event. The new value is
// stored before the event is queued, and Dpi already returns it when the platform handles the
// event.
void WaylandHost::SetScale(Window* window, int scale120) {
  if (scale120 <= 0 || scale120 == window->scale120) return;
  window->scale120 = scale120;
  Event out;
  out.type = Event::Type::kDpiChanged;
  out.window = window->id;
  Queue(std::move(out));
}

int WaylandHost::Dpi(WindowId id) const {
  const Window* window = Find(id);
  const int scale120 = window != nullptr ? window->scale120 : DefaultScale120();
  // Adding 60, half the divisor, rounds to the nearest whole DPI: scale 136 is 108.8, and (13056 +
  // 60) / 120 gives 109.
  return (scale120 * 96 + 60) / 120;
}

void WaylandHost::SurfaceEntered(Window* window, wl_output* output) {
  if (std::find(window->outputs.begin(), window->outputs.end(), output) == window->outputs.end()) {
    window->outputs.push_back(output);
  }
  // A window with a fractional scale object takes its scale from PreferredScale alone; whole
  // output factors would overwrite it.
  if (window->fractional == nullptr) SetScale(window, OutputScale120(*window));
}

void WaylandHost::SurfaceLeft(Window* window, wl_output* output) {
  window->outputs.erase(std::remove(window->outputs.begin(), window->outputs.end(), output),
                        window->outputs.end());
  // Leaving the last output keeps the current scale, so a window that is on no output for a moment
  // causes no DPI change.
  if (window->fractional == nullptr && !window->outputs.empty()) {
    SetScale(window, OutputScale120(*window));
  }
}

void WaylandHost::PreferredScale(Window* window, int scale120) {
  // Also remembered for the host, where DefaultScale120 uses it for windows still to be made.
  preferred_scale120_ = scale120;
  SetScale(window, scale120);
}

void WaylandHost::OutputChanged() {
  // An output's scale changed: so did that of the windows on it.
  for (auto& [id, window] : windows_) {
    if (window->fractional == nullptr && !window->outputs.empty()) {
      SetScale(window.get(), OutputScale120(*window));
    }
  }
  const Rect now = ScreenRect();
  if (now.width == screen_.width && now.height == screen_.height) return;
  screen_ = now;
  Event out;
  out.type = Event::Type::kScreenChanged;
  Queue(std::move(out));
}

// Objects go before the globals they came from, and all of them before the disconnect. The helpers
// are reset by hand because members are otherwise destroyed after this body, when the display is
// gone; the clipboard's destructor, for one, still destroys its protocol objects. Without a
// display there is nothing to release.
WaylandHost::~WaylandHost() {
  if (display_ == nullptr) return;
  for (auto& [id, window] : windows_) {
    UnmapWindow(window.get());
    FreeFrame(&window->previous_frame);
    FreeFrame(&window->frame);
  }
  windows_.clear();
  clipboard_.reset();
  text_input_.reset();
  keyboard_.reset();
  pointer_.reset();
  for (auto& output : outputs_) wl_output_destroy(output->output);
  outputs_.clear();
  for (ActivationAsk& ask : activation_asks_) xdg_activation_token_v1_destroy(ask.token);
  activation_asks_.clear();
  if (activation_ != nullptr) xdg_activation_v1_destroy(activation_);
  if (fractional_ != nullptr) wp_fractional_scale_manager_v1_destroy(fractional_);
  if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
  if (decorations_ != nullptr) zxdg_decoration_manager_v1_destroy(decorations_);
  if (wm_base_ != nullptr) xdg_wm_base_destroy(wm_base_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  // What is still unsent goes if the compositor reads it now; nothing waits for it.
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

// Does not return. _exit runs neither destructors nor exit handlers, so the message is flushed by
// hand first; 255 is what remains of -1 in an eight-bit exit status.
void WaylandHost::NoteLost(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  std::fflush(stderr);
  // The program cannot go on without its windows, and no close of its own ran: it ends here,
  // with -1, as on a lost X display.
  _exit(255);
}

// The display's error is permanent once set, so this returns only while none has been recorded.
// EPROTO means the compositor rejected a request, and the library's kept message names it.
void WaylandHost::CheckConnection() {
  const int code = wl_display_get_error(display_);
  if (code == 0) return;
  if (code == EPROTO) {
    NoteLost(std::string("The Wayland compositor closed the connection for a protocol error (") +
             g_library_message + "); the program ends.");
  }
  NoteLost(
      "The connection to the Wayland display was lost (the compositor closed or crashed); the "
      "program ends.");
}

// Sends queued requests without waiting. When the socket is full, flush_blocked_ makes the next
// Pump poll for POLLOUT as well, and the rest is sent from there.
void WaylandHost::Flush() {
  if (wl_display_flush(display_) >= 0) {
    flush_blocked_ = false;
    return;
  }
  // Full: the rest goes once the compositor reads (the wait asks to be told when it can).
  flush_blocked_ = errno == EAGAIN;
  // EPIPE is left for the read in Pump: the compositor may have sent a protocol error before
  // closing, and reading it gives the real reason.
  if (!flush_blocked_ && errno != EPIPE) CheckConnection();
}

// One turn of the loop: dispatch what is queued, flush, wait at most timeout_ms (negative: no
// limit), read, dispatch again, serve the clipboard's readers. Handlers queue events for the
// platform; TakePending hands them out later.
void WaylandHost::Pump(int timeout_ms, bool with_watched) {
  CheckConnection();
  // prepare_read refuses while events are still queued, so they are dispatched until it succeeds.
  // From then on each path must either read or cancel, or the library's read lock stays held.
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) {
      CheckConnection();
      return;
    }
  }
  Flush();
  std::vector<pollfd> fds;
  // The connection must stay at index 0, where the code after the poll looks for it.
  fds.push_back({wl_display_get_fd(display_),
                 static_cast<short>(POLLIN | (flush_blocked_ ? POLLOUT : 0)), 0});
  // Polled just to wake the wait; its result is not looked at here, since TermPending and TakeTerm
  // report the signal.
  fds.push_back({TermFd(), POLLIN, 0});
  // Left out of the bounded waits in PumpUntil: nothing there consumes a ready descriptor, so
  // polling it would return at once, over and over.
  if (with_watched) {
    for (int fd : watched_) fds.push_back({fd, POLLIN, 0});
  }
  // The clipboard's pipes come last, and ServePollFds starts at this index.
  const std::size_t transfers_from = fds.size();
  int wait = timeout_ms;
  if (clipboard_) {
    clipboard_->AddPollFds(&fds);
    const int expiry = clipboard_->MsUntilExpiry();
    // The earlier limit wins, with negative meaning none: wait -1 and expiry 800 give 800, wait
    // 500 and expiry 800 stay at 500.
    if (expiry >= 0 && (wait < 0 || expiry < wait)) wait = expiry;
  }
  const int ready = poll(fds.data(), fds.size(), wait);
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
    // A failed read sets the display's error, which the check below reports.
    wl_display_read_events(display_);
  } else {
    // Also the way out after a timeout or a poll interrupted by a signal: the read prepared above
    // has to be given up.
    wl_display_cancel_read(display_);
  }
  if (ready > 0 && (fds[0].revents & POLLOUT) != 0) Flush();
  if (wl_display_dispatch_pending(display_) < 0) CheckConnection();
  // Called even when the poll timed out, because this is also where readers past their limit are
  // dropped.
  if (clipboard_) clipboard_->ServePollFds(fds, transfers_from);
  CheckConnection();
}

// The flag is set by a handler that Pump dispatches. The deadline is fixed at the start, so
// unrelated traffic cannot prolong the wait, and the time left is at least 1 ms when Pump is
// called, never the negative value that would wait without end.
bool WaylandHost::PumpUntil(const bool* done, int timeout_ms) {
  const std::uint64_t deadline = WaylandMonotonicMs() + static_cast<std::uint64_t>(timeout_ms);
  while (!*done) {
    const std::uint64_t now = WaylandMonotonicMs();
    if (now >= deadline) return false;
    // SIGTERM ends the wait: the loop reports it next.
    if (TermPending()) return false;
    Pump(static_cast<int>(deadline - now));
  }
  return true;
}

// The compositor answers a sync after the requests sent before it, so a true result means that
// their replies have been dispatched too.
bool WaylandHost::Roundtrip(int timeout_ms) {
  bool done = false;
  wl_callback* callback = wl_display_sync(display_);
  static const wl_callback_listener kListener = {
      [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
  wl_callback_add_listener(callback, &kListener, &done);
  const bool answered = PumpUntil(&done, timeout_ms);
  // Needed on a timeout as well: the listener points at done on this stack frame, and a late
  // answer would write to it after the return.
  wl_callback_destroy(callback);
  return answered;
}

int WaylandHost::ScreenWidth() const { return screen_.width; }
int WaylandHost::ScreenHeight() const { return screen_.height; }
std::uint64_t WaylandHost::NowMs() const { return WaylandMonotonicMs(); }

bool WaylandHost::TakePending(Event* event) {
  if (pending_.empty()) return false;
  *event = std::move(pending_.front());
  pending_.pop_front();
  return true;
}

// Turns what the last Pump left as state into events: a focus that went nowhere, key repeats,
// SIGTERM. It runs after the dispatch, so an enter that came along with a leave has already
// cleared keyboard_left_.
void WaylandHost::Collect() {
  if (keyboard_left_) {
    // The keyboard left the program's surfaces and entered none of the others.
    keyboard_left_ = false;
    if (focused_ != 0) {
      Event lost;
      lost.type = Event::Type::kFocusLost;
      lost.window = focused_;
      // Cleared so that the keyboard's return to the same window is reported as a gain;
      // KeyboardEntered ignores the window already in focused_.
      focused_ = 0;
      Queue(std::move(lost));
    }
  }
  if (keyboard_) keyboard_->RunRepeat();
  if (TakeTerm()) {
    Event end;
    end.type = Event::Type::kHostGone;
    Queue(std::move(end));
  }
}

// -1 means nothing is due. A pending SIGTERM gives 0, so the wait ends at once and Collect can
// report it.
int WaylandHost::MsUntilDue() const {
  if (TermPending()) return 0;
  return keyboard_ ? keyboard_->MsUntilRepeat() : -1;
}

// A negative timeout waits without limit. Queued events go first, then what the connection brings,
// then watched descriptors, so a busy descriptor cannot hold back input.
bool WaylandHost::WaitEvent(Event* event, int timeout_ms) {
  if (event == nullptr) return false;
  // Whatever comes next, the platform has done with what it handled before.
  if (clipboard_) clipboard_->NewEvent();
  if (TakePending(event)) return true;
  const bool timed = timeout_ms >= 0;
  const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(std::max(timeout_ms, 0));
  // Picks up what has already arrived before any time is spent waiting, so a timeout of 0 still
  // delivers it.
  Pump(0);
  while (true) {
    Collect();
    if (TakePending(event)) return true;
    int wait = -1;
    if (timed) {
      const std::uint64_t now = NowMs();
      if (now >= deadline) return false;
      wait = static_cast<int>(deadline - now);
    }
    const int due = MsUntilDue();
    if (due >= 0 && (wait < 0 || due < wait)) wait = due;
    if (TakeReadyDescriptor(event)) return true;
    // A watched descriptor only wakes this wait. The next turn collects the host's own events
    // first and then finds the descriptor through TakeReadyDescriptor.
    Pump(wait, true);
  }
}

bool WaylandHost::PollEvent(Event* event) {
  if (event == nullptr) return false;
  if (clipboard_) clipboard_->NewEvent();
  if (TakePending(event)) return true;
  Pump(0);
  Collect();
  return TakePending(event) || TakeReadyDescriptor(event);
}

// False for a negative descriptor or one already watched. The host polls it and never closes it;
// the caller remains its owner.
bool WaylandHost::WatchDescriptor(int fd) {
  if (fd < 0 || std::find(watched_.begin(), watched_.end(), fd) != watched_.end()) return false;
  watched_.push_back(fd);
  return true;
}

void WaylandHost::UnwatchDescriptor(int fd) {
  watched_.erase(std::remove(watched_.begin(), watched_.end(), fd), watched_.end());
}

// Polls afresh without waiting and reports the first ready descriptor in the order they were
// added, its number in x. Nothing is read from it, so it is reported again until its owner drains
// or unwatches it.
bool WaylandHost::TakeReadyDescriptor(Event* event) {
  if (watched_.empty()) return false;
  std::vector<pollfd> fds;
  for (int fd : watched_) fds.push_back({fd, POLLIN, 0});
  if (poll(fds.data(), fds.size(), 0) <= 0) return false;
  for (const pollfd& one : fds) {
    // Errors and hangups count as ready too, so the owner learns of a closed peer.
    if (one.revents == 0) continue;
    *event = Event{};
    event->type = Event::Type::kDescriptorReady;
    event->x = one.fd;
    return true;
  }
  return false;
}

// Focus is kept per toplevel: entering a popup of the focused window changes nothing, and clearing
// keyboard_left_ cancels the leave before it. On a real change the loss is queued before the gain,
// and a window that no longer exists gets no loss.
void WaylandHost::KeyboardEntered(wl_surface* surface) {
  keyboard_surface_ = surface;
  keyboard_left_ = false;
  Window* window = ToplevelOf(FindBySurface(surface));
  if (window == nullptr || window->id == focused_) return;
  if (focused_ != 0 && Find(focused_) != nullptr) {
    Event lost;
    lost.type = Event::Type::kFocusLost;
    lost.window = focused_;
    Queue(std::move(lost));
  }
  focused_ = window->id;
  Event gained;
  gained.type = Event::Type::kFocusGained;
  gained.window = window->id;
  Queue(std::move(gained));
}

void WaylandHost::KeyboardLeft(wl_surface* surface) {
  // A leave for a surface other than the current one is out of date and must not undo a newer
  // enter. A null surface is accepted as the current one.
  if (surface != nullptr && surface != keyboard_surface_) return;
  keyboard_surface_ = nullptr;
  // A popup's grab moves the keyboard from its owner to it: an enter follows at once, and the
  // owner keeps the focus the platform sees. Decided once everything that came is read.
  keyboard_left_ = true;
}

// These three rely on clipboard_, which Connect makes before Create hands out a host. Reading
// another program's text may block within the clipboard's limits, and no host events are
// dispatched meanwhile.
void WaylandHost::SetClipboardText(std::string_view utf8) { clipboard_->SetText(utf8); }
std::string WaylandHost::GetClipboardText() { return clipboard_->GetText(); }
bool WaylandHost::HasClipboardText() { return clipboard_->HasText(); }

}  // namespace host

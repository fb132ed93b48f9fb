// The X11 host's connection: connecting and checking the server, the atoms and extensions in
// one round trip, bounded waits for replies, the screen size, and noticing a lost display.

#include "host/x11/x11_host.h"

#include <poll.h>
#include <signal.h>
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

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/x11/x11_atoms.h"
#include "host/x11/x11_clipboard.h"
#include "host/x11/x11_ibus.h"
#include "host/x11/x11_keyboard.h"
#include "host/x11/x11_window.h"

namespace host {
namespace {

std::uint64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

constexpr const char* kWhatToDo =
    " Run the program in a desktop session, or set DISPLAY to a running X server (for example "
    "one started with Xvfb).";

}  // namespace

X11Host::X11Host() : atoms_(kAtomCount, 0) {}

std::unique_ptr<X11Host> X11Host::Create(std::string* error) {
  std::unique_ptr<X11Host> host(new X11Host());
  if (!host->Connect(error)) return nullptr;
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
  connection_ = xcb_connect(name, &screen_number);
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
  // The frame is 32-bit 0x00RRGGBB in this machine's byte order; the server must take that
  // as it stands.
  bool layout_fits = false;
  xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(setup);
  for (; formats.rem > 0; xcb_format_next(&formats)) {
    if (formats.data->depth == root_depth_ && formats.data->bits_per_pixel == 32) {
      layout_fits = true;
    }
  }
  // ... and the visual must keep its channels where the frame has them.
  bool channels_fit = false;
  for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0;
       xcb_depth_next(&depths)) {
    for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data);
         visuals.rem > 0; xcb_visualtype_next(&visuals)) {
      const xcb_visualtype_t* v = visuals.data;
      if (v->visual_id != root_visual_) continue;
      channels_fit = v->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v->red_mask == 0xFF0000 &&
                     v->green_mask == 0x00FF00 && v->blue_mask == 0x0000FF;
    }
  }
  const std::uint16_t probe = 1;
  const bool little_endian = *reinterpret_cast<const std::uint8_t*>(&probe) == 1;
  const bool order_fits = setup->image_byte_order ==
                          (little_endian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST);
  if ((root_depth_ != 24 && root_depth_ != 32) || !layout_fits || !order_fits || !channels_fit) {
    return fail("the X display's screen has " + std::to_string(root_depth_) +
                "-bit colour in a pixel layout this host does not draw in; run the X server "
                "with 24-bit colour (Xvfb: -screen 0 WxHx24).");
  }
  max_request_bytes_ = xcb_get_maximum_request_length(connection_) * 4;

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
  for (int i = 0; i < kAtomCount; ++i) {
    auto* reply = static_cast<xcb_intern_atom_reply_t*>(AwaitReply(cookies[i].sequence));
    if (reply != nullptr) atoms_[i] = reply->atom;
    free(reply);
  }
  if (!Usable()) return fail("the X display stopped answering while the program started.");
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection_, &xcb_shm_id);
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection_, &xcb_randr_id);
  const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection_, &xcb_xkb_id);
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
  // Root size changes (RandR) arrive as its ConfigureNotify.
  const std::uint32_t root_events[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, root_events);
  char machine[256] = {};
  if (gethostname(machine, sizeof machine - 1) == 0) machine_ = machine;
  clipboard_ = std::make_unique<X11Clipboard>(*this);
  xcb_flush(connection_);
  return true;
}

X11Host::~X11Host() {
  if (connection_ == nullptr) return;
  if (!gone_ && !xcb_connection_has_error(connection_)) {
    for (auto& [id, window] : windows_) {
      ReleaseFrame(window.get());
      xcb_destroy_window(connection_, window->xid);
    }
    xcb_flush(connection_);
  } else {
    for (auto& [id, window] : windows_) ReleaseFrame(window.get());
  }
  windows_.clear();
  input_method_.reset();
  clipboard_.reset();
  keyboard_.reset();
  xcb_disconnect(connection_);
}

void X11Host::NoteLost(const char* why) {
  if (gone_) return;
  gone_ = true;
  std::fprintf(stderr, "%s\n", why);
  std::fflush(stderr);
  // The program cannot go on without its display or its window, and no close of its own ran:
  // it ends here, as the SDL host's program does, with -1.
  _exit(255);
}

bool X11Host::Usable() {
  if (!gone_ && xcb_connection_has_error(connection_)) {
    NoteLost(
        "The connection to the X display was lost (the X server closed or crashed); the "
        "program ends.");
  }
  return !gone_;
}

void* X11Host::AwaitReply(unsigned sequence, int timeout_ms) {
  if (!Usable()) return nullptr;
  xcb_flush(connection_);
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
    xcb_flush(connection_);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      if (accept(event)) return event;
      Handle(event);
      free(event);
    }
    if (!Usable()) return nullptr;
    const std::uint64_t now = MonotonicMs();
    if (now >= deadline) return nullptr;
    WaitReadable(static_cast<int>(deadline - now));
  }
  return nullptr;
}

bool X11Host::WaitReadable(int timeout_ms) {
  pollfd p[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {-1, POLLIN, 0}};
  if (input_method_) p[1].fd = input_method_->fd();
  int ready = poll(p, p[1].fd >= 0 ? 2 : 1, timeout_ms < 0 ? -1 : timeout_ms);
  // Interrupted or failing: the caller looks again, and a broken connection says so there.
  return ready != 0;
}

void X11Host::ReadScreenSize() {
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
  if (wm_checked_ && now - wm_checked_at_ < 1000) return wm_running_;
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
  wm_running_ = check != 0 && supporting(check) == check;
  wm_checked_ = true;
  wm_checked_at_ = now;
  return wm_running_;
}

}  // namespace host

namespace host {

void X11Host::SetClipboardText(std::string_view utf8) { clipboard_->SetText(utf8); }
std::string X11Host::GetClipboardText() { return clipboard_->GetText(); }
bool X11Host::HasClipboardText() { return clipboard_->HasText(); }

}  // namespace host

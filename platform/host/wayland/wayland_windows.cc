// The Wayland host's windows: xdg toplevels and popups made as a window is shown, their
// shared-memory frames, presenting with damage and frame callbacks, activation, titles,
// cursors and the caption's drag.

#include <errno.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "fractional-scale-v1-client.h"
#include "host/pixels.h"
#include "host/utf8_text.h"
#include "host/wayland/wayland_host.h"
#include "host/wayland/wayland_input.h"
#include "host/wayland/wayland_text_input.h"
#include "host/wayland/wayland_window.h"
#include "viewporter-client.h"
#include "xdg-activation-v1-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace host {
namespace {

// The name the compositor knows the program by: its desktop entry (varnelo.desktop), from
// which it takes the icon and the name for its task switcher.
constexpr const char* kAppId = "varnelo";

// More changed rectangles than this in one commit are sent as the one that holds them all.
constexpr std::size_t kMostDamage = 32;

// Where a press is said to be when the compositor takes a menu down: outside every window of
// the program, as a click elsewhere is.
constexpr int kOutside = -30000;

void OnSurfaceConfigure(void* data, xdg_surface*, std::uint32_t serial);

// The buffer's side for a side of the surface in the compositor's logical units at a scale
// (in 120ths), as the protocols reckon it: the logical side times the scale, a half rounded
// up (at an integer scale, an exact multiple).
int BufferSide(int logical, int scale120) { return (logical * scale120 + 60) / 120; }

// A side the platform drew in the output's pixels as the compositor's logical units: the
// smallest whose buffer holds every pixel. That buffer may be a pixel or so larger than the
// platform's (the edge repeated there), never smaller: a buffer of another size than the
// logical size makes would be stretched to it, and blurred.
int Logical(int pixels, int scale120) {
  int logical = std::max(1, pixels * 120 / scale120);
  while (BufferSide(logical, scale120) < pixels) ++logical;
  return logical;
}

int Pixels(int logical, int scale120) { return logical * scale120 / 120; }

struct Listeners {
  WaylandHost* host;
};
Listeners g_listeners;

const xdg_surface_listener kShellSurfaceListener = {OnSurfaceConfigure};

void OnSurfaceConfigure(void* data, xdg_surface*, std::uint32_t serial) {
  g_listeners.host->Configured(static_cast<WaylandHost::Window*>(data), serial);
}

const xdg_toplevel_listener kToplevelListener = {
    // The compositor's idea of a size (maximised, tiled) is not taken: the form's size is
    // the window's.
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {},
    [](void* data, xdg_toplevel*) {
      Event out;
      out.type = Event::Type::kCloseRequest;
      out.window = static_cast<WaylandHost::Window*>(data)->id;
      g_listeners.host->Queue(std::move(out));
    },
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},  // configure_bounds
    [](void*, xdg_toplevel*, wl_array*) {},                   // wm_capabilities
};

const xdg_popup_listener kPopupListener = {
    [](void* data, xdg_popup*, std::int32_t x, std::int32_t y, std::int32_t width,
       std::int32_t height) {
      g_listeners.host->PopupPlaced(static_cast<WaylandHost::Window*>(data), x, y, width, height);
    },
    [](void* data, xdg_popup*) {
      g_listeners.host->PopupDismissed(static_cast<WaylandHost::Window*>(data));
    },
    [](void*, xdg_popup*, std::uint32_t) {},  // repositioned
};

const wl_surface_listener kSurfaceListener = {
    [](void* data, wl_surface*, wl_output* output) {
      g_listeners.host->SurfaceEntered(static_cast<WaylandHost::Window*>(data), output);
    },
    [](void* data, wl_surface*, wl_output* output) {
      g_listeners.host->SurfaceLeft(static_cast<WaylandHost::Window*>(data), output);
    },
};

const wp_fractional_scale_v1_listener kFractionalListener = {
    [](void* data, wp_fractional_scale_v1*, std::uint32_t scale120) {
      g_listeners.host->PreferredScale(static_cast<WaylandHost::Window*>(data),
                                       static_cast<int>(scale120));
    },
};

const wl_callback_listener kFrameListener = {
    [](void* data, wl_callback*, std::uint32_t) {
      g_listeners.host->FrameDrawn(static_cast<WaylandHost::Window*>(data));
    },
};

const xdg_activation_token_v1_listener kTokenListener = {
    [](void* data, xdg_activation_token_v1*, const char* token) {
      g_listeners.host->TokenDone(static_cast<WaylandHost::ActivationAsk*>(data), token);
    },
};

}  // namespace

WaylandHost::Window* WaylandHost::Find(WindowId id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : it->second.get();
}

WaylandHost::Window* WaylandHost::FindBySurface(const wl_surface* surface) const {
  if (surface == nullptr) return nullptr;
  for (const auto& [id, window] : windows_) {
    if (window->surface == surface) return window.get();
  }
  return nullptr;
}

WaylandHost::Window* WaylandHost::ToplevelOf(Window* window) const {
  for (int depth = 0; window != nullptr && window->popup != nullptr && depth < 16; ++depth) {
    window = Find(window->parent);
  }
  return window;
}

bool WaylandHost::Mapped(WindowId id) const {
  Window* window = Find(id);
  return window != nullptr && window->configured && window->commits > 0;
}

const std::uint32_t* WaylandHost::FramePixelsOf(WindowId id) const {
  Window* window = Find(id);
  return window == nullptr ? nullptr : window->frame.pixels;
}

bool WaylandHost::ShownAsPopup(WindowId id) const {
  Window* window = Find(id);
  return window != nullptr && window->popup != nullptr;
}

WindowId WaylandHost::ParentOf(WindowId id) const {
  Window* window = Find(id);
  return window == nullptr || window->toplevel == nullptr ? 0 : window->parent;
}

int WaylandHost::CommitsOf(WindowId id) const {
  Window* window = Find(id);
  return window == nullptr ? 0 : window->commits;
}

WindowId WaylandHost::CreateWindow(const WindowSpec& desc) {
  g_listeners.host = this;
  auto window = std::make_unique<Window>();
  window->id = next_id_++;
  window->bounds = desc.bounds;
  window->role = desc.role;
  window->owner = desc.owner;
  window->title = KeepValidUtf8(desc.title);
  // A box or menu starts at its owner's scale; a first window at the outputs'.
  const Window* owner = Find(desc.owner);
  window->scale120 = owner != nullptr ? owner->scale120 : DefaultScale120();
  const WindowId id = window->id;
  windows_.emplace(id, std::move(window));
  return id;
}

void WaylandHost::DestroyWindow(WindowId id) {
  auto it = windows_.find(id);
  if (it == windows_.end()) return;
  std::unique_ptr<Window> window = std::move(it->second);
  windows_.erase(it);
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                [id](const Event& e) { return e.window == id; }),
                 pending_.end());
  UnmapWindow(window.get());
  FreeFrame(&window->previous_frame);
  FreeFrame(&window->frame);
  for (Frame& frame : window->retired) FreeFrame(&frame);
  if (focused_ == id) focused_ = 0;
  Flush();
}

void WaylandHost::SetWindowBounds(WindowId id, const Rect& bounds) {
  Window* window = Find(id);
  if (window == nullptr) return;
  const bool resized =
      bounds.width != window->bounds.width || bounds.height != window->bounds.height;
  const bool moved = bounds.x != window->bounds.x || bounds.y != window->bounds.y;
  // A toplevel stays where the compositor put it: the platform's rectangle is what pointer
  // positions are measured from.
  window->bounds = bounds;
  if (window->popup != nullptr && (moved || resized)) {
    // A popup's place is fixed as it is made: it is made again at the new one.
    UnmapWindow(window);
    MapWindow(window);
    Flush();
    return;
  }
  if (!resized) return;
  window->geometry_due = true;
  if (window->toplevel != nullptr) {
    const int width = Logical(std::max(bounds.width, 1), window->scale120);
    const int height = Logical(std::max(bounds.height, 1), window->scale120);
    xdg_toplevel_set_min_size(window->toplevel, width, height);
    xdg_toplevel_set_max_size(window->toplevel, width, height);
  }
}

void WaylandHost::ShowWindow(WindowId id, bool visible) {
  Window* window = Find(id);
  if (window == nullptr || window->visible == visible) return;
  window->visible = visible;
  if (visible) {
    MapWindow(window);
  } else {
    UnmapWindow(window);
  }
  Flush();
}

void WaylandHost::MapWindow(Window* window) {
  window->surface = wl_compositor_create_surface(compositor_);
  wl_surface_add_listener(window->surface, &kSurfaceListener, window);
  if (fractional_ != nullptr && viewporter_ != nullptr) {
    window->fractional =
        wp_fractional_scale_manager_v1_get_fractional_scale(fractional_, window->surface);
    wp_fractional_scale_v1_add_listener(window->fractional, &kFractionalListener, window);
    window->viewport = wp_viewporter_get_viewport(viewporter_, window->surface);
  }
  window->buffer_scale = 1;
  window->viewport_width = 0;
  window->viewport_height = 0;
  window->shell_surface = xdg_wm_base_get_xdg_surface(wm_base_, window->surface);
  xdg_surface_add_listener(window->shell_surface, &kShellSurfaceListener, window);
  const int scale = window->scale120;
  const int width = Logical(std::max(window->bounds.width, 1), scale);
  const int height = Logical(std::max(window->bounds.height, 1), scale);
  // A popup stands on its owner (else on the window with the keyboard), at the platform's
  // offset from it.
  Window* parent = Find(window->owner);
  if (parent == nullptr || parent->shell_surface == nullptr) parent = Find(focused_);
  if (parent != nullptr && parent->shell_surface == nullptr) parent = nullptr;
  window->parent = 0;
  if (window->role == WindowRole::kPopup && parent != nullptr) {
    window->parent = parent->id;
    xdg_positioner* positioner = xdg_wm_base_create_positioner(wm_base_);
    xdg_positioner_set_size(positioner, width, height);
    // The anchor lies within the parent; what is beyond it is the offset. In the parent's
    // logical units.
    const int parent_scale = parent->shown_scale120;
    const int dx = (window->bounds.x - parent->bounds.x) * 120 / parent_scale;
    const int dy = (window->bounds.y - parent->bounds.y) * 120 / parent_scale;
    const int ax = std::clamp(dx, 0, std::max(Logical(parent->bounds.width, parent_scale) - 1, 0));
    const int ay = std::clamp(dy, 0, std::max(Logical(parent->bounds.height, parent_scale) - 1, 0));
    xdg_positioner_set_anchor_rect(positioner, ax, ay, 1, 1);
    xdg_positioner_set_offset(positioner, dx - ax, dy - ay);
    xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    // Slid back onto the screen by the compositor, which knows where the screen's edges are;
    // its configure says where the popup went.
    xdg_positioner_set_constraint_adjustment(positioner,
                                             XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X |
                                                 XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y);
    window->popup = xdg_surface_get_popup(window->shell_surface, parent->shell_surface, positioner);
    xdg_positioner_destroy(positioner);
    xdg_popup_add_listener(window->popup, &kPopupListener, window);
    // The menu takes the pointer and the keyboard until it closes, or until a press elsewhere
    // takes it down.
    window->grab_serial = input_serial_;
    if (seat_ != nullptr && input_serial_ != 0) xdg_popup_grab(window->popup, seat_, input_serial_);
  } else {
    window->toplevel = xdg_surface_get_toplevel(window->shell_surface);
    xdg_toplevel_add_listener(window->toplevel, &kToplevelListener, window);
    xdg_toplevel_set_app_id(window->toplevel, kAppId);
    xdg_toplevel_set_title(window->toplevel, window->title.c_str());
    // The form's size, and no other: the compositor neither resizes nor maximises it.
    xdg_toplevel_set_min_size(window->toplevel, width, height);
    xdg_toplevel_set_max_size(window->toplevel, width, height);
    // A box stays above the window it belongs to.
    Window* owner = Find(window->owner);
    if (owner != nullptr && owner->toplevel != nullptr) {
      xdg_toplevel_set_parent(window->toplevel, owner->toplevel);
      window->parent = owner->id;
    }
    if (decorations_ != nullptr) {
      window->decoration =
          zxdg_decoration_manager_v1_get_toplevel_decoration(decorations_, window->toplevel);
      zxdg_toplevel_decoration_v1_set_mode(window->decoration,
                                           ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
    }
  }
  xdg_surface_set_window_geometry(window->shell_surface, 0, 0, width, height);
  window->geometry_due = false;
  window->configured = false;
  window->dismissed = false;
  window->slow = false;
  // The first commit has no pixels: the compositor answers it with the configure that maps.
  wl_surface_commit(window->surface);
}

void WaylandHost::UnmapWindow(Window* window) {
  if (window->surface == nullptr) return;
  // Popups standing on it go first, as the protocol has it.
  for (auto& [id, other] : windows_) {
    if (other.get() != window && other->popup != nullptr && other->parent == window->id) {
      UnmapWindow(other.get());
    }
  }
  if (pointer_) pointer_->Forget(window->surface);
  if (keyboard_surface_ == window->surface) keyboard_surface_ = nullptr;
  if (window->frame_callback != nullptr) wl_callback_destroy(window->frame_callback);
  if (window->viewport != nullptr) wp_viewport_destroy(window->viewport);
  if (window->fractional != nullptr) wp_fractional_scale_v1_destroy(window->fractional);
  window->viewport = nullptr;
  window->fractional = nullptr;
  window->outputs.clear();
  if (window->decoration != nullptr) zxdg_toplevel_decoration_v1_destroy(window->decoration);
  if (window->toplevel != nullptr) xdg_toplevel_destroy(window->toplevel);
  if (window->popup != nullptr) xdg_popup_destroy(window->popup);
  xdg_surface_destroy(window->shell_surface);
  wl_surface_destroy(window->surface);
  window->frame_callback = nullptr;
  window->decoration = nullptr;
  window->toplevel = nullptr;
  window->popup = nullptr;
  window->shell_surface = nullptr;
  window->surface = nullptr;
  window->configured = false;
  window->damage.clear();
}

void WaylandHost::Configured(Window* window, std::uint32_t serial) {
  if (window->shell_surface == nullptr) return;
  xdg_surface_ack_configure(window->shell_surface, serial);
  if (!window->configured) {
    window->configured = true;
    // Mapped: everything the frame holds is shown.
    if (window->presented) {
      window->damage.assign(1, Rect{0, 0, window->frame.width, window->frame.height});
    }
  }
  if (window->frame_callback == nullptr) Commit(window);
  Flush();
}

void WaylandHost::PopupPlaced(Window* window, int x, int y, int, int) {
  Window* parent = Find(window->parent);
  if (parent == nullptr) return;
  const int sx = parent->bounds.x + Pixels(x, parent->shown_scale120);
  const int sy = parent->bounds.y + Pixels(y, parent->shown_scale120);
  if (sx == window->bounds.x && sy == window->bounds.y) return;
  // The compositor slid it (back onto the screen): the platform learns where it is.
  window->bounds.x = sx;
  window->bounds.y = sy;
  Event out;
  out.type = Event::Type::kMoved;
  out.window = window->id;
  out.x = sx;
  out.y = sy;
  Queue(std::move(out));
}

void WaylandHost::PopupDismissed(Window* window) {
  if (window->dismissed) return;
  if (!window->configured && window->grab_serial != input_serial_ && window->visible) {
    // Refused before it was ever shown: input came while the menu opened (the release of the
    // key that opened it), and the compositor grants a grab only for its latest input. The
    // menu is asked for again with that.
    UnmapWindow(window);
    MapWindow(window);
    Flush();
    return;
  }
  window->dismissed = true;
  // A press outside the program (the compositor ended the menu's grab for it): the menu ends
  // as it does for a press outside it.
  for (Event::Type type : {Event::Type::kMouseDown, Event::Type::kMouseUp}) {
    Event out;
    out.type = type;
    out.window = window->id;
    out.x = kOutside;
    out.y = kOutside;
    Queue(std::move(out));
  }
}

bool WaylandHost::AllocateFrame(Frame* frame, int width, int height, int scale120) {
  *frame = Frame{};
  const int buffer_width = BufferSide(Logical(width, scale120), scale120);
  const int buffer_height = BufferSide(Logical(height, scale120), scale120);
  const std::size_t bytes = static_cast<std::size_t>(buffer_width) * buffer_height * 4;
  const int fd = memfd_create("varnelo-frame", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return false;
  }
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(bytes));
  frame->buffer = wl_shm_pool_create_buffer(pool, 0, buffer_width, buffer_height, buffer_width * 4,
                                            WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  // The compositor has its own descriptor once the request is sent.
  close(fd);
  frame->pixels = static_cast<std::uint32_t*>(memory);
  frame->bytes = bytes;
  frame->scale120 = scale120;
  frame->width = width;
  frame->height = height;
  frame->buffer_width = buffer_width;
  frame->buffer_height = buffer_height;
  return true;
}

void WaylandHost::FreeFrame(Frame* frame) {
  if (frame->buffer != nullptr) wl_buffer_destroy(frame->buffer);
  if (frame->pixels != nullptr) munmap(frame->pixels, frame->bytes);
  *frame = Frame{};
}

FrameBuffer WaylandHost::ProvideFrame(WindowId id, int width, int height) {
  Window* window = Find(id);
  if (window == nullptr || width <= 0 || height <= 0) return {};
  // The frame lent before stays for the platform to copy from; the one before that goes
  // once a newer buffer is on the surface.
  if (window->previous_frame.buffer != nullptr) {
    window->retired.push_back(window->previous_frame);
  }
  window->previous_frame = window->frame;
  window->frame = Frame{};
  window->presented = false;
  window->geometry_due = true;
  if (!AllocateFrame(&window->frame, width, height, window->scale120)) return {};
  return FrameBuffer{window->frame.pixels, window->frame.buffer_width * 4};
}

void WaylandHost::Present(WindowId id, const PixelsView& surface, const Rect* changed,
                          int changed_count) {
  Window* window = Find(id);
  if (window == nullptr || !UsableView(surface) || changed == nullptr || changed_count <= 0) {
    return;
  }
  Frame& frame = window->frame;
  const bool drawn_in_frame = surface.pixels == frame.pixels && surface.width == frame.width &&
                              surface.height == frame.height &&
                              surface.stride_bytes == frame.buffer_width * 4;
  // The platform has left the earlier frame, unless it still draws there (it could not make
  // its surface over the new one, and kept the old).
  if (surface.pixels != window->previous_frame.pixels && window->previous_frame.buffer != nullptr) {
    window->retired.push_back(window->previous_frame);
    window->previous_frame = Frame{};
  }
  if (!drawn_in_frame &&
      (frame.pixels == nullptr || frame.width != surface.width || frame.height != surface.height)) {
    if (frame.buffer != nullptr) window->retired.push_back(frame);
    frame = Frame{};
    window->geometry_due = true;
    if (!AllocateFrame(&frame, surface.width, surface.height, window->scale120)) return;
  }
  if (!drawn_in_frame) BeginDrawing(id);
  const Rect whole{0, 0, frame.width, frame.height};
  for (int i = 0; i < changed_count; ++i) {
    const Rect r = Intersect(changed[i], whole);
    if (r.width == 0) continue;
    if (!drawn_in_frame) {
      for (int y = r.y; y < r.y + r.height; ++y) {
        std::memcpy(frame.pixels + static_cast<std::size_t>(y) * frame.buffer_width + r.x,
                    RowOf(surface, y) + r.x, static_cast<std::size_t>(r.width) * 4);
      }
    }
    window->damage.push_back(r);
  }
  if (window->damage.size() > kMostDamage) {
    Rect all = window->damage.front();
    for (const Rect& r : window->damage) {
      const int right = std::max(all.x + all.width, r.x + r.width);
      const int bottom = std::max(all.y + all.height, r.y + r.height);
      all.x = std::min(all.x, r.x);
      all.y = std::min(all.y, r.y);
      all.width = right - all.x;
      all.height = bottom - all.y;
    }
    window->damage.assign(1, all);
  }
  if (!window->presented) {
    // The first pixels of this frame: all of them are new to the compositor.
    window->presented = true;
    window->damage.assign(1, whole);
  }
  // While the compositor has not drawn the last commit, this one waits for its frame
  // callback, gathered with whatever comes meanwhile.
  if (window->frame_callback == nullptr) Commit(window);
}

void WaylandHost::Commit(Window* window) {
  if (window->surface == nullptr || !window->configured || !window->presented ||
      window->frame.buffer == nullptr || window->damage.empty()) {
    return;
  }
  Frame& frame = window->frame;
  // The buffer's margin beyond the platform's pixels repeats their edge.
  for (int y = 0; y < frame.height && frame.buffer_width > frame.width; ++y) {
    std::uint32_t* row = frame.pixels + static_cast<std::size_t>(y) * frame.buffer_width;
    std::fill(row + frame.width, row + frame.buffer_width, row[frame.width - 1]);
  }
  for (int y = frame.height; y < frame.buffer_height; ++y) {
    std::memcpy(frame.pixels + static_cast<std::size_t>(y) * frame.buffer_width,
                frame.pixels + static_cast<std::size_t>(frame.height - 1) * frame.buffer_width,
                static_cast<std::size_t>(frame.buffer_width) * 4);
  }
  if (frame.buffer_width > frame.width) {
    window->damage.push_back(
        Rect{frame.width, 0, frame.buffer_width - frame.width, frame.buffer_height});
  }
  if (frame.buffer_height > frame.height) {
    window->damage.push_back(
        Rect{0, frame.height, frame.buffer_width, frame.buffer_height - frame.height});
  }
  wl_surface_attach(window->surface, frame.buffer, 0, 0);
  for (const Rect& r : window->damage) {
    if (compositor_version_ >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
      wl_surface_damage_buffer(window->surface, r.x, r.y, r.width, r.height);
    } else {
      wl_surface_damage(window->surface, r.x, r.y, r.width, r.height);
    }
  }
  window->damage.clear();
  // The buffer as the platform drew it, shown at its scale: through the viewport at its
  // logical size, or at an integer buffer scale.
  const int scale = frame.scale120;
  const int width = Logical(frame.buffer_width, scale);
  const int height = Logical(frame.buffer_height, scale);
  if (window->viewport != nullptr) {
    if (width != window->viewport_width || height != window->viewport_height) {
      wp_viewport_set_destination(window->viewport, width, height);
      window->viewport_width = width;
      window->viewport_height = height;
    }
  } else if (std::max(scale / 120, 1) != window->buffer_scale) {
    window->buffer_scale = std::max(scale / 120, 1);
    wl_surface_set_buffer_scale(window->surface, window->buffer_scale);
  }
  if (window->geometry_due || scale != window->shown_scale120) {
    xdg_surface_set_window_geometry(window->shell_surface, 0, 0, width, height);
    if (window->toplevel != nullptr) {
      xdg_toplevel_set_min_size(window->toplevel, width, height);
      xdg_toplevel_set_max_size(window->toplevel, width, height);
    }
    window->geometry_due = false;
  }
  const bool rescaled = scale != window->shown_scale120;
  window->shown_scale120 = scale;
  // The caret given to an input method is in the surface's units, which this commit changes.
  if (rescaled && text_input_) text_input_->Refresh();
  window->frame_callback = wl_surface_frame(window->surface);
  wl_callback_add_listener(window->frame_callback, &kFrameListener, window);
  wl_surface_commit(window->surface);
  ++window->commits;
  // The surface shows the new buffer: the ones before it can go.
  for (Frame& frame : window->retired) FreeFrame(&frame);
  window->retired.clear();
  Flush();
}

void WaylandHost::FrameDrawn(Window* window) {
  if (window->frame_callback != nullptr) wl_callback_destroy(window->frame_callback);
  window->frame_callback = nullptr;
  window->slow = false;
  Commit(window);
}

void WaylandHost::BeginDrawing(WindowId id) {
  Window* window = Find(id);
  if (window == nullptr || window->frame_callback == nullptr || window->slow) return;
  const std::uint64_t deadline = NowMs() + kFrameReadTimeoutMs;
  Pump(0);
  while ((window = Find(id)) != nullptr && window->frame_callback != nullptr) {
    const std::uint64_t now = NowMs();
    if (now >= deadline) {
      // The compositor is not drawing the window (hidden, or stopped): the platform draws on,
      // and is not held up again until the compositor draws.
      window->slow = true;
      return;
    }
    if (MsUntilDue() == 0) return;  // SIGTERM: the program is to end, not to wait
    Pump(static_cast<int>(deadline - now));
  }
}

void WaylandHost::RaiseWindow(WindowId id, bool activate) {
  Window* window = Find(id);
  // Only a compositor that offers activation lets a program give itself the keyboard (and
  // only for an input of the user's); the stacking is the compositor's either way. A hidden
  // window has no toplevel to activate.
  if (window == nullptr || !activate || window->toplevel == nullptr || activation_ == nullptr) {
    return;
  }
  if (!launch_token_.empty()) {
    // The first window of a program a launcher started: the launcher's token is the input
    // that justifies it, and tells the compositor the launch is over even where the window
    // has the keyboard already.
    xdg_activation_v1_activate(activation_, launch_token_.c_str(), window->surface);
    launch_token_.clear();
    Flush();
    return;
  }
  if (focused_ == id) return;
  xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(activation_);
  if (seat_ != nullptr && input_serial_ != 0) {
    xdg_activation_token_v1_set_serial(token, input_serial_, seat_);
  }
  if (Window* current = Find(focused_); current != nullptr && current->surface != nullptr) {
    xdg_activation_token_v1_set_surface(token, current->surface);
  }
  xdg_activation_token_v1_set_app_id(token, kAppId);
  activation_asks_.push_back(ActivationAsk{token, id, window->surface});
  xdg_activation_token_v1_add_listener(token, &kTokenListener, &activation_asks_.back());
  xdg_activation_token_v1_commit(token);
  Flush();
}

void WaylandHost::TokenDone(ActivationAsk* ask, const char* token) {
  Window* window = Find(ask->window);
  if (window != nullptr && window->surface != nullptr && window->surface == ask->surface &&
      activation_ != nullptr) {
    xdg_activation_v1_activate(activation_, token, window->surface);
    Flush();
  }
  xdg_activation_token_v1_destroy(ask->token);
  activation_asks_.remove_if([ask](const ActivationAsk& a) { return &a == ask; });
}

void WaylandHost::SetStacking(const WindowId*, int) {
  // The compositor stacks toplevels; a box's parent keeps it above its owner.
}

void WaylandHost::SetWindowTitle(WindowId id, std::string_view utf8_title) {
  Window* window = Find(id);
  if (window == nullptr) return;
  window->title = KeepValidUtf8(utf8_title);
  if (window->toplevel != nullptr) {
    xdg_toplevel_set_title(window->toplevel, window->title.c_str());
    Flush();
  }
}

void WaylandHost::SetWindowIcons(WindowId, const PixelsView&, const PixelsView&) {
  // The compositor shows the desktop entry's icon, which the app id names.
}

void WaylandHost::SetMouseCapture(bool) {
  // A pressed button holds the pointer to its window (the compositor's implicit grab); beyond
  // that no program may take the pointer from others.
}

void WaylandHost::SetCursor(CursorShape shape) {
  if (pointer_) pointer_->SetShape(shape);
}

void WaylandHost::StartTextInput(const Rect& caret) {
  text_input_on_ = true;
  text_input_->Start(caret);
}

void WaylandHost::StopTextInput() {
  text_input_on_ = false;
  text_input_->Stop();
}

void WaylandHost::SetHitTest(WindowId id, HitTestFn fn, void* context) {
  Window* window = Find(id);
  if (window == nullptr) return;
  window->hit_test = fn;
  window->hit_test_context = context;
}

bool WaylandHost::StartMove(Window* window, int x, int y, std::uint32_t serial) {
  if (window->toplevel == nullptr || window->hit_test == nullptr || seat_ == nullptr) return false;
  if (window->hit_test(window->id, x, y, window->hit_test_context) != HitArea::kCaption) {
    return false;
  }
  xdg_toplevel_move(window->toplevel, seat_, serial);
  Flush();
  return true;
}

}  // namespace host

// Shared-memory frames on SDL's Wayland surfaces.

#include "host/sdl/wayland_frames.h"

#include <SDL2/SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Runs inside Attach's round trip, once for each global announced. `data` is the address of shm_,
// which stays null when no wl_shm turns up; Attach takes that as failure.
void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto** shm = static_cast<wl_shm**>(data);
  if (*shm == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0) {
    *shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  }
}
// Empty but required: libwayland aborts when an event arrives for a listener slot that is null.
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

bool WaylandInfo(SDL_Window* window, wl_display** display, wl_surface** surface) {
  SDL_SysWMinfo info;
  // SDL reads the version to learn which struct layout the caller was built with, so it is filled
  // in before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
  if (display != nullptr) *display = info.info.wl.display;
  if (surface != nullptr) *surface = info.info.wl.surface;
  return true;
}

}  // namespace

WaylandFrames::~WaylandFrames() { Detach(); }

// Proxies go before the queue they are assigned to. The display stays open, being SDL's. The nulls
// make a second call harmless, such as the destructor's after an explicit Detach.
void WaylandFrames::Detach() {
  for (auto& [window, surface] : surfaces_) {
    for (auto& buffer : surface.buffers) Destroy(buffer.get());
  }
  surfaces_.clear();
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (queue_ != nullptr) wl_event_queue_destroy(queue_);
  shm_ = nullptr;
  queue_ = nullptr;
  display_ = nullptr;
}

bool WaylandFrames::ConnectionLost() const {
  return display_ != nullptr && wl_display_get_error(display_) != 0;
}

// display_ is set only on success and queue_ is reset when wl_shm is missing, so a failed call can
// be repeated.
bool WaylandFrames::Attach(SDL_Window* window) {
  if (attached()) return true;
  wl_display* display = nullptr;
  if (!WaylandInfo(window, &display, nullptr) || display == nullptr) return false;
  queue_ = wl_display_create_queue(display);
  if (queue_ == nullptr) return false;
  // The registry and all that is made from it answer on the private queue.
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  // A new proxy inherits the queue of the one it is made from, so the queue is set before the
  // registry exists. Setting it on the display itself would move SDL's events too.
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
  wl_registry* registry = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  static const wl_registry_listener kListener = {OnGlobal, OnGlobalRemove};
  wl_registry_add_listener(registry, &kListener, &shm_);
  wl_display_roundtrip_queue(display, queue_);
  wl_registry_destroy(registry);
  if (shm_ == nullptr) {
    wl_event_queue_destroy(queue_);
    queue_ = nullptr;
    return false;
  }
  display_ = display;
  return true;
}

std::unique_ptr<WaylandFrames::Buffer> WaylandFrames::MakeBuffer(int width, int height) {
  auto buffer = std::make_unique<Buffer>();
  buffer->width = width;
  buffer->height = height;
  // The cast comes first so the product is computed in size_t: 1920 x 1080 gives 8,294,400 bytes.
  buffer->size = static_cast<size_t>(width) * height * 4;
  const int fd = memfd_create("varnelo-frame", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  // A new memfd has length zero; writing through the mapping without this would raise SIGBUS.
  if (ftruncate(fd, static_cast<off_t>(buffer->size)) != 0) {
    close(fd);
    return nullptr;
  }
  buffer->data = mmap(nullptr, buffer->size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (buffer->data == MAP_FAILED) {
    buffer->data = nullptr;
    close(fd);
    return nullptr;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(buffer->size));
  buffer->buffer =
      wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);  // the compositor has its own copy of the descriptor once the request is sent
  static const wl_buffer_listener kListener = {
      [](void* data, wl_buffer*) { static_cast<Buffer*>(data)->held = false; }};
  // The listener keeps a raw pointer, which stays valid when the vector grows because each Buffer
  // is a heap object of its own.
  wl_buffer_add_listener(buffer->buffer, &kListener, buffer.get());
  return buffer;
}

// Buffer has no destructor that does this, so it is called before a Buffer is dropped from its
// Surface. With the wl_buffer gone, no late release can write to freed memory.
void WaylandFrames::Destroy(Buffer* buffer) {
  if (buffer->buffer != nullptr) wl_buffer_destroy(buffer->buffer);
  if (buffer->data != nullptr) munmap(buffer->data, buffer->size);
  buffer->buffer = nullptr;
  buffer->data = nullptr;
}

WaylandFrames::Buffer* WaylandFrames::FreeBuffer(Surface* surface, int width, int height) {
  auto& buffers = surface->buffers;
  // Buffers of another size serve no more (the window was resized): dropped, held or not.
  buffers.erase(std::remove_if(buffers.begin(), buffers.end(),
                               [&](const std::unique_ptr<Buffer>& b) {
                                 if (b->width == width && b->height == height) return false;
                                 Destroy(b.get());
                                 return true;
                               }),
                buffers.end());
  // With three buffers held, the first pass ends in a round trip and the second looks for what
  // that released. If all are still held, the result is null and Show returns false.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Releases SDL has already read off the connection.
    if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return nullptr;
    for (auto& buffer : buffers) {
      if (!buffer->held) return buffer.get();
    }
    // Buffers are added only on demand, so a compositor that releases quickly may never need the
    // second or third.
    if (buffers.size() < kMostBuffers) {
      std::unique_ptr<Buffer> made = MakeBuffer(width, height);
      if (made == nullptr) return nullptr;
      buffers.push_back(std::move(made));
      return buffers.back().get();
    }
    // All held: the compositor releases one once it has drawn the newer frame.
    if (wl_display_roundtrip_queue(display_, queue_) < 0) return nullptr;
  }
  return nullptr;
}

bool WaylandFrames::Show(SDL_Window* window, const std::uint32_t* pixels, int width, int height,
                         const Rect* changed, int changed_count) {
  if (!attached() || width <= 0 || height <= 0) return false;
  Surface& surface = surfaces_[window];
  if (surface.surface == nullptr && !WaylandInfo(window, nullptr, &surface.surface)) return false;
  Buffer* buffer = FreeBuffer(&surface, width, height);
  if (buffer == nullptr) return false;
  // The whole frame: a buffer that was shown before may be several frames behind, and a
  // window's frame is copied in a fraction of a millisecond.
  std::memcpy(buffer->data, pixels, buffer->size);
  wl_surface* s = surface.surface;
  // Attach and damage are only pending state; the commit applies them together, so it must come
  // last.
  wl_surface_attach(s, buffer->buffer, 0, 0);
  // Sending damage_buffer to a surface bound at an older version is a protocol error, which would
  // end the connection shared with SDL.
  const bool buffer_damage = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(s)) >=
                             WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
  for (int i = 0; i < changed_count; ++i) {
    const Rect& r = changed[i];
    if (buffer_damage) {
      wl_surface_damage_buffer(s, r.x, r.y, r.width, r.height);
    } else {
      wl_surface_damage(s, r.x, r.y, r.width, r.height);
    }
  }
  wl_surface_commit(s);
  // No release can slip in before this line, since the private queue is not dispatched between the
  // commit and here.
  buffer->held = true;
  wl_display_flush(display_);
  return true;
}

// The window pointer serves only as a map key and is not dereferenced, as SDL has already
// destroyed the window.
void WaylandFrames::Forget(SDL_Window* window) {
  auto it = surfaces_.find(window);
  if (it == surfaces_.end()) return;
  for (auto& buffer : it->second.buffers) Destroy(buffer.get());
  surfaces_.erase(it);
}

}  // namespace host

// The SDL host's pixels on Wayland: shared-memory buffers (wl_shm) of the host's own on the
// wl_surface of each SDL window.
//
// SDL 2.26's Wayland driver has no window framebuffer of its own: SDL_GetWindowSurface works
// there only through an accelerated renderer (GL or GLES over EGL), which the host switches
// off (sdl_host.h), and which a compositor drawing in software (weston's pixman renderer)
// cannot serve without the GL stack's software rasteriser. So on Wayland the host fills
// XRGB8888 buffers itself and attaches them to SDL's surface, as SDL leaves a surface to an
// application that draws with its own means: the same pixels, no GL, nothing converted.
//
// Each window has up to three buffers of its size. A buffer the compositor still reads from
// (not yet released) is never written; when all three are held, the host waits for the
// compositor's answer to one round trip before it draws again. The objects live on an event
// queue of their own, so SDL's dispatching never runs this code and this code never runs
// SDL's listeners.
#pragma once

#include <SDL2/SDL_video.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "host/host.h"

struct wl_buffer;
struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_surface;

namespace host {

class WaylandFrames {
 public:
  WaylandFrames() = default;
  WaylandFrames(const WaylandFrames&) = delete;
  WaylandFrames& operator=(const WaylandFrames&) = delete;
  ~WaylandFrames();

  // Takes SDL's Wayland connection from one of its windows; false when SDL does not run on
  // Wayland or the compositor offers no shared memory. Once attached, later calls do nothing.
  bool Attach(SDL_Window* window);
  bool attached() const { return shm_ != nullptr; }

  // Shows width x height opaque 0xFFRRGGBB pixels (a row is width pixels) on the window's
  // surface; `changed` (window coordinates) is what differs from the last frame shown.
  // False when no buffer can be had (out of memory or the connection broken).
  bool Show(SDL_Window* window, const std::uint32_t* pixels, int width, int height,
            const Rect* changed, int changed_count);
  // Drops the window's buffers; called once SDL has destroyed the window.
  void Forget(SDL_Window* window);
  // Whether SDL's connection to the compositor has failed (the compositor ended or closed
  // it); false before Attach.
  bool ConnectionLost() const;
  // Frees everything made on SDL's connection; called before SDL closes it.
  void Detach();

 private:
  struct Buffer {
    wl_buffer* buffer = nullptr;
    void* data = nullptr;
    size_t size = 0;
    int width = 0;
    int height = 0;
    bool held = false;  // attached, and the compositor has not released it yet
  };
  struct Surface {
    wl_surface* surface = nullptr;
    std::vector<std::unique_ptr<Buffer>> buffers;
  };
  static constexpr size_t kMostBuffers = 3;

  // A buffer of this size the compositor does not hold, made if need be; null when none can
  // be had.
  Buffer* FreeBuffer(Surface* surface, int width, int height);
  std::unique_ptr<Buffer> MakeBuffer(int width, int height);
  static void Destroy(Buffer* buffer);

  wl_display* display_ = nullptr;
  wl_event_queue* queue_ = nullptr;
  wl_shm* shm_ = nullptr;
  std::map<SDL_Window*, Surface> surfaces_;
};

}  // namespace host

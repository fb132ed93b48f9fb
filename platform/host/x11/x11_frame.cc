// The X11 host's frame buffers: one per window, in a MIT-SHM segment the server reads
// (passed as a file descriptor where the server takes one, else a System V segment), or in
// our own memory put with PutImage in pieces the server's request size allows.

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/x11/x11_host.h"
#include "host/x11/x11_ibus.h"
#include "host/x11/x11_keyboard.h"
#include "host/x11/x11_window.h"

namespace host {
namespace {

Rect Intersect(const Rect& a, const Rect& b) {
  int left = std::max(a.x, b.x);
  int top = std::max(a.y, b.y);
  int right = std::min(a.x + a.width, b.x + b.width);
  int bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return Rect{};
  return Rect{left, top, right - left, bottom - top};
}

}  // namespace

bool X11Host::AwaitVoid(unsigned sequence) {
  // A request without a reply has succeeded once a later one is answered and no error came.
  auto* sync = AwaitReply(xcb_get_input_focus(connection_).sequence);
  if (sync == nullptr) return false;
  free(sync);
  void* reply = nullptr;
  xcb_generic_error_t* error = nullptr;
  if (xcb_poll_for_reply(connection_, sequence, &reply, &error) == 0) return false;
  free(reply);
  const bool ok = error == nullptr;
  free(error);
  return ok;
}

bool X11Host::EnsureFrame(Window* window, int width, int height) {
  Frame& frame = window->frame;
  if (frame.pixels != nullptr && frame.width == width && frame.height == height) return true;
  ReleaseFrame(window);
  const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
  if (shm_available_) {
    std::uint32_t segment = xcb_generate_id(connection_);
    void* memory = MAP_FAILED;
    bool attached = false;
    if (shm_fd_passing_) {
      // A memory file: the server maps it through the descriptor, and nothing outlives the
      // program if it dies.
      int fd = memfd_create("varnelo-frame", MFD_CLOEXEC);
      if (fd >= 0 && ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
        memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      }
      if (memory != MAP_FAILED) {
        // xcb closes the descriptor once it is sent.
        attached = AwaitVoid(xcb_shm_attach_fd_checked(connection_, segment, fd, 1).sequence);
      } else if (fd >= 0) {
        close(fd);
      }
    } else {
      int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
      if (id >= 0) {
        memory = shmat(id, nullptr, 0);
        if (memory == reinterpret_cast<void*>(-1)) memory = MAP_FAILED;
        if (memory != MAP_FAILED) {
          attached = AwaitVoid(xcb_shm_attach_checked(connection_, segment, id, 1).sequence);
        }
        // Marked for removal at once: it goes when both sides have detached.
        shmctl(id, IPC_RMID, nullptr);
      }
    }
    if (attached) {
      frame.segment = segment;
      frame.pixels = static_cast<std::uint32_t*>(memory);
    } else {
      if (memory != MAP_FAILED) {
        if (shm_fd_passing_) {
          munmap(memory, bytes);
        } else {
          shmdt(memory);
        }
      }
      // A server that offers MIT-SHM but cannot share memory with us (another machine, or
      // another container): PutImage from now on.
      shm_available_ = false;
    }
  }
  if (frame.pixels == nullptr) {
    frame.plain.assign(static_cast<std::size_t>(width) * height, 0);
    frame.pixels = frame.plain.data();
  }
  frame.width = width;
  frame.height = height;
  frame.bytes = bytes;
  return true;
}

void X11Host::ReleaseFrame(Window* window) {
  Frame& frame = window->frame;
  if (frame.segment != 0) {
    if (!gone_) xcb_shm_detach(connection_, frame.segment);
    if (shm_fd_passing_) {
      munmap(frame.pixels, frame.bytes);
    } else {
      shmdt(frame.pixels);
    }
  }
  frame = Frame{};
}

void X11Host::Present(WindowId id, const PixelsView& surface, const Rect* changed,
                      int changed_count) {
  Window* window = Find(id);
  if (window == nullptr || surface.pixels == nullptr || surface.width <= 0 || surface.height <= 0 ||
      surface.stride_bytes < surface.width * 4 || changed == nullptr || changed_count <= 0 ||
      !Usable()) {
    return;
  }
  if (!EnsureFrame(window, surface.width, surface.height)) return;
  Frame& frame = window->frame;
  const Rect whole{0, 0, frame.width, frame.height};
  std::vector<Rect> rects;
  rects.reserve(changed_count);
  for (int i = 0; i < changed_count; ++i) {
    Rect r = Intersect(changed[i], whole);
    if (r.width == 0) continue;
    for (int y = r.y; y < r.y + r.height; ++y) {
      const auto* from = reinterpret_cast<const std::uint32_t*>(
          reinterpret_cast<const unsigned char*>(surface.pixels) +
          static_cast<std::ptrdiff_t>(y) * surface.stride_bytes);
      std::memcpy(frame.pixels + static_cast<std::size_t>(y) * frame.width + r.x, from + r.x,
                  static_cast<std::size_t>(r.width) * 4);
    }
    rects.push_back(r);
  }
  // A hidden window's pixels are only kept; its exposure puts them once it shows.
  if (window->visible && !rects.empty()) {
    PutFrame(window, rects.data(), static_cast<int>(rects.size()));
    // What nobody needs before the window is visible comes right after it is.
    if (!keyboard_) SetUpKeyboard();
  }
}

void X11Host::PutFrame(Window* window, const Rect* rects, int count) {
  Frame& frame = window->frame;
  if (frame.pixels == nullptr) return;
  const Rect whole{0, 0, frame.width, frame.height};
  for (int i = 0; i < count; ++i) {
    const Rect r = Intersect(rects[i], whole);
    if (r.width == 0) continue;
    if (frame.segment != 0) {
      // The server reads the segment when it runs the request; pixels written after that
      // only show early, and their own put follows.
      xcb_shm_put_image(connection_, window->xid, gc_, static_cast<std::uint16_t>(frame.width),
                        static_cast<std::uint16_t>(frame.height), static_cast<std::uint16_t>(r.x),
                        static_cast<std::uint16_t>(r.y), static_cast<std::uint16_t>(r.width),
                        static_cast<std::uint16_t>(r.height), static_cast<std::int16_t>(r.x),
                        static_cast<std::int16_t>(r.y), root_depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                        frame.segment, 0);
      continue;
    }
    // PutImage carries its rows packed, as many rows per request as the server takes.
    const std::size_t row_bytes = static_cast<std::size_t>(r.width) * 4;
    const std::size_t room = max_request_bytes_ > 64 ? max_request_bytes_ - 64 : 0;
    const int rows_per_put = static_cast<int>(std::max<std::size_t>(1, room / row_bytes));
    std::vector<std::uint32_t> packed;
    for (int y = r.y; y < r.y + r.height; y += rows_per_put) {
      const int rows = std::min(rows_per_put, r.y + r.height - y);
      packed.resize(static_cast<std::size_t>(r.width) * rows);
      for (int k = 0; k < rows; ++k) {
        std::memcpy(packed.data() + static_cast<std::size_t>(k) * r.width,
                    frame.pixels + static_cast<std::size_t>(y + k) * frame.width + r.x, row_bytes);
      }
      xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window->xid, gc_,
                    static_cast<std::uint16_t>(r.width), static_cast<std::uint16_t>(rows),
                    static_cast<std::int16_t>(r.x), static_cast<std::int16_t>(y), 0, root_depth_,
                    static_cast<std::uint32_t>(packed.size() * 4),
                    reinterpret_cast<const std::uint8_t*>(packed.data()));
    }
  }
  xcb_flush(connection_);
}

void X11Host::SetUpKeyboard() {
  if (keyboard_ || !Usable()) return;
  keyboard_ = std::make_unique<X11Keyboard>(*this, xkb_available_);
  if (!input_method_) {
    input_method_ = X11InputMethod::Connect(display_name_);
    if (input_method_ && text_input_on_) input_method_->FocusIn(text_caret_);
  }
}

}  // namespace host

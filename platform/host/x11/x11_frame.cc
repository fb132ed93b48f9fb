// The X11 host's frame buffers: one per window, which the server shows the window from and,
// where the screen takes the platform's pixels as they are, the platform draws into; on other
// screens presenting converts the changed rectangles into it. In a MIT-SHM segment the server
// reads (passed as a file descriptor where the server takes one, else a System V segment), or
// in our own memory put with PutImage in pieces the server's request size allows. A segment
// the server stops reading (an error on a put) turns into our own memory put with PutImage,
// with the pixels where they are.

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
#include <new>

#include "host/pixels.h"
#include "host/x11/x11_host.h"
#include "host/x11/x11_ibus.h"
#include "host/x11/x11_keyboard.h"
#include "host/x11/x11_window.h"

namespace host {
namespace {

// Request sequence numbers, which wrap: whether a comes at or after b.
bool AtOrAfter(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) >= 0; }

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

void X11Host::AwaitServer() {
  free(AwaitReply(xcb_get_input_focus(connection_).sequence, kFrameReadTimeoutMs));
}

bool X11Host::AllocateFrame(Frame* frame, int width, int height) {
  *frame = Frame{};
  const int stride = format_.RowBytes(width);
  const std::size_t bytes = static_cast<std::size_t>(stride) * height;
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
      frame->segment = segment;
      frame->pixels = static_cast<std::uint32_t*>(memory);
      frame->memory = shm_fd_passing_ ? Frame::Memory::kMemoryFile : Frame::Memory::kSystemV;
    } else {
      if (memory != MAP_FAILED) {
        if (shm_fd_passing_) {
          munmap(memory, bytes);
        } else {
          shmdt(memory);
        }
      }
      // A server that offers MIT-SHM but cannot share memory with us (another machine, or
      // another container, or out of segments): PutImage from now on.
      shm_available_ = false;
    }
  }
  if (frame->pixels == nullptr) {
    try {
      frame->plain.assign((bytes + 3) / 4, 0);
    } catch (const std::bad_alloc&) {
      *frame = Frame{};
      return false;
    }
    frame->pixels = frame->plain.data();
    frame->memory = Frame::Memory::kPlain;
  }
  frame->width = width;
  frame->height = height;
  frame->stride_bytes = stride;
  frame->bytes = bytes;
  return true;
}

void X11Host::FreeFrame(Frame* frame) {
  if (frame->segment != 0 && !gone_) xcb_shm_detach(connection_, frame->segment);
  if (frame->memory == Frame::Memory::kMemoryFile) {
    munmap(frame->pixels, frame->bytes);
  } else if (frame->memory == Frame::Memory::kSystemV) {
    shmdt(frame->pixels);
  }
  *frame = Frame{};
}

void X11Host::ReleaseFrame(Window* window) {
  FreeFrame(&window->previous_frame);
  FreeFrame(&window->frame);
}

FrameBuffer X11Host::ProvideFrame(WindowId id, int width, int height) {
  Window* window = Find(id);
  // A screen of another layout than the platform's is drawn for through a conversion.
  if (window == nullptr || width <= 0 || height <= 0 || !format_.Native() || !Usable()) return {};
  // The frame lent before stays for the platform to copy from; the one before that goes.
  FreeFrame(&window->previous_frame);
  window->previous_frame = std::move(window->frame);
  window->frame = Frame{};
  if (!AllocateFrame(&window->frame, width, height)) return {};
  return FrameBuffer{window->frame.pixels, window->frame.stride_bytes};
}

const std::uint32_t* X11Host::FramePixelsOf(WindowId id) const {
  Window* window = Find(id);
  return window == nullptr ? nullptr : window->frame.pixels;
}

std::uint32_t X11Host::FrameSegmentOf(WindowId id) const {
  Window* window = Find(id);
  return window == nullptr ? 0 : window->frame.segment;
}

void X11Host::Present(WindowId id, const PixelsView& surface, const Rect* changed,
                      int changed_count) {
  Window* window = Find(id);
  if (window == nullptr || surface.pixels == nullptr || surface.width <= 0 || surface.height <= 0 ||
      surface.stride_bytes < surface.width * 4 || changed == nullptr || changed_count <= 0 ||
      !Usable()) {
    return;
  }
  Frame& frame = window->frame;
  // The platform draws in the frame: nothing to copy. Otherwise its surface is copied in, or
  // converted to the screen's layout.
  const bool drawn_in_frame = surface.pixels == frame.pixels && surface.width == frame.width &&
                              surface.height == frame.height &&
                              surface.stride_bytes == frame.stride_bytes;
  // The platform has left any earlier frame now, unless it still draws there (it could not
  // make its surface over the new frame, and kept the old one).
  if (surface.pixels != window->previous_frame.pixels) FreeFrame(&window->previous_frame);
  if (!drawn_in_frame &&
      (frame.pixels == nullptr || frame.width != surface.width || frame.height != surface.height)) {
    FreeFrame(&frame);
    if (!AllocateFrame(&frame, surface.width, surface.height)) return;
  }
  // A frame copied into may still be read from its last put.
  if (!drawn_in_frame) BeginDrawing(id);
  const Rect whole{0, 0, frame.width, frame.height};
  std::vector<Rect> rects;
  rects.reserve(changed_count);
  for (int i = 0; i < changed_count; ++i) {
    Rect r = Intersect(changed[i], whole);
    if (r.width == 0) continue;
    if (!drawn_in_frame && format_.Native()) {
      for (int y = r.y; y < r.y + r.height; ++y) {
        std::memcpy(frame.Row(y) + static_cast<std::ptrdiff_t>(r.x) * 4, RowOf(surface, y) + r.x,
                    static_cast<std::size_t>(r.width) * 4);
      }
    } else if (!drawn_in_frame) {
      format_.Convert(surface, r, frame.Row(0), frame.stride_bytes);
    }
    rects.push_back(r);
  }
  frame.presented = true;
  // A hidden window's pixels are only kept; its exposure puts them once it shows.
  if (window->visible && !rects.empty()) {
    PutFrame(window, rects.data(), static_cast<int>(rects.size()));
    // What nobody needs before the window is visible comes right after it is.
    if (!keyboard_) SetUpKeyboard();
  }
}

void X11Host::BeginDrawing(WindowId id) {
  Window* window = Find(id);
  if (window == nullptr || !window->frame.reading) return;
  // The completion usually came while the program waited for input; otherwise it is on its way.
  xcb_generic_event_t* done = AwaitEvent(
      [this, id](const xcb_generic_event_t* event) {
        const Window* w = Find(id);
        return w == nullptr || EndsFrameRead(w->frame, event);
      },
      kFrameReadTimeoutMs);
  if (done != nullptr) {
    Handle(done);
    free(done);
  }
  // Past the bound (or with the display gone) the frame is drawn into while it is shown.
  if (Window* w = Find(id)) w->frame.reading = false;
}

bool X11Host::EndsFrameRead(const Frame& frame, const xcb_generic_event_t* event) const {
  if (!frame.reading) return true;
  const std::uint8_t type = event->response_type & 0x7F;
  if (type == 0) {
    // A put that failed: the server reads nothing more for it.
    const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
    return error->major_code == shm_major_opcode_ &&
           AtOrAfter(error->full_sequence, frame.puts_from) &&
           AtOrAfter(frame.puts_to, error->full_sequence);
  }
  if (shm_event_base_ == 0 || type != shm_event_base_ + XCB_SHM_COMPLETION) return false;
  const auto* completion = reinterpret_cast<const xcb_shm_completion_event_t*>(event);
  return completion->shmseg == frame.segment && AtOrAfter(event->full_sequence, frame.puts_to);
}

void X11Host::NoteFrameRead(const xcb_generic_event_t* event) {
  const bool failed = (event->response_type & 0x7F) == 0;
  for (auto& [id, window] : windows_) {
    Frame& frame = window->frame;
    if (!frame.reading || !EndsFrameRead(frame, event)) continue;
    frame.reading = false;
    if (failed) StopSharing(window.get());
  }
}

void X11Host::StopSharing(Window* window) {
  Frame& frame = window->frame;
  if (frame.segment == 0) return;
  if (!gone_) xcb_shm_detach(connection_, frame.segment);
  // The memory stays mapped where the platform draws; only the way to the server changes.
  frame.segment = 0;
  frame.reading = false;
  shm_available_ = false;
  // What the failed puts would have shown.
  if (window->visible && frame.presented) {
    const Rect whole{0, 0, frame.width, frame.height};
    PutFrame(window, &whole, 1);
  }
}

void X11Host::PutFrame(Window* window, const Rect* rects, int count) {
  Frame& frame = window->frame;
  if (frame.pixels == nullptr) return;
  const Rect whole{0, 0, frame.width, frame.height};
  if (frame.segment != 0) {
    // The server reads the segment when it runs each request; the last one's completion
    // says it has read them all.
    int last = -1;
    for (int i = 0; i < count; ++i) {
      if (Intersect(rects[i], whole).width != 0) last = i;
    }
    for (int i = 0; i <= last; ++i) {
      const Rect r = Intersect(rects[i], whole);
      if (r.width == 0) continue;
      const xcb_void_cookie_t put = xcb_shm_put_image(
          connection_, window->xid, gc_, static_cast<std::uint16_t>(frame.width),
          static_cast<std::uint16_t>(frame.height), static_cast<std::uint16_t>(r.x),
          static_cast<std::uint16_t>(r.y), static_cast<std::uint16_t>(r.width),
          static_cast<std::uint16_t>(r.height), static_cast<std::int16_t>(r.x),
          static_cast<std::int16_t>(r.y), root_depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, i == last ? 1 : 0,
          frame.segment, 0);
      if (!frame.reading) {
        frame.puts_from = put.sequence;
        frame.reading = true;
      }
      frame.puts_to = put.sequence;
    }
    Flush();
    return;
  }
  for (int i = 0; i < count; ++i) {
    const Rect r = Intersect(rects[i], whole);
    if (r.width == 0) continue;
    // PutImage carries its rows as the server pads them, as many rows per request as the
    // server takes: rows of the whole width go straight from the frame, narrower ones are
    // packed first. xcb is done with the pixels when the call returns.
    const int pixel_bytes = format_.BytesPerPixel();
    const std::size_t row_bytes = static_cast<std::size_t>(format_.RowBytes(r.width));
    const std::size_t room = max_request_bytes_ > 64 ? max_request_bytes_ - 64 : 0;
    const int rows_per_put = static_cast<int>(std::max<std::size_t>(1, room / row_bytes));
    const bool whole_rows = r.x == 0 && r.width == frame.width;
    std::vector<unsigned char> packed;
    for (int y = r.y; y < r.y + r.height; y += rows_per_put) {
      const int rows = std::min(rows_per_put, r.y + r.height - y);
      const unsigned char* data = frame.Row(y);
      if (!whole_rows) {
        packed.assign(row_bytes * rows, 0);
        for (int k = 0; k < rows; ++k) {
          std::memcpy(packed.data() + row_bytes * k,
                      frame.Row(y + k) + static_cast<std::ptrdiff_t>(r.x) * pixel_bytes,
                      static_cast<std::size_t>(r.width) * pixel_bytes);
        }
        data = packed.data();
      }
      // A request larger than xcb's buffer is written at once, and waits while the server
      // does not read.
      Bounded(kWhileSending, [&] {
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window->xid, gc_,
                      static_cast<std::uint16_t>(r.width), static_cast<std::uint16_t>(rows),
                      static_cast<std::int16_t>(r.x), static_cast<std::int16_t>(y), 0, root_depth_,
                      static_cast<std::uint32_t>(row_bytes * rows), data);
      });
    }
  }
  Flush();
}

void X11Host::SetUpKeyboard() {
  if (keyboard_ || !Usable()) return;
  keyboard_ = std::make_unique<X11Keyboard>(*this, xkb_available_);
  ConnectInputMethod();
}

void X11Host::ConnectInputMethod() {
  // Not before the first frame, which sets up the keyboard and then comes here.
  if (!keyboard_ || (input_method_ && input_method_->Connected())) return;
  const std::uint64_t now = NowMs();
  if (input_method_looked_at_ != 0 && now - input_method_looked_at_ < kInputMethodLookMs) return;
  input_method_looked_at_ = now;
  if (input_method_) {
    // The keys the one that has gone did not answer are the program's.
    TakeInputMethodOutput();
    input_method_.reset();
  }
  input_method_ = X11InputMethod::Connect(display_name_);
  if (input_method_ && text_input_on_) input_method_->FocusIn(text_caret_);
}

}  // namespace host

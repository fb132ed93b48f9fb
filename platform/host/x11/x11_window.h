// The X11 host's record of one top-level window and its frame buffer, shared by the host's
// files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "host/x11/x11_host.h"

namespace host {

// The pixels the X server shows a window from, in the screen's layout: a shared-memory segment
// the server reads directly, or, without MIT-SHM, a buffer of ours put with PutImage. Where
// that layout is the platform's own, the platform draws into it (ProvideFrame); elsewhere
// presenting converts into it. It is also what an exposure is served from.
struct X11Host::Frame {
  enum class Memory { kNone, kPlain, kMemoryFile, kSystemV };
  int width = 0;
  int height = 0;
  // height rows of stride_bytes (the server's row of width pixels, padded as it pads them);
  // 32-bit words where the layout is the platform's
  std::uint32_t* pixels = nullptr;
  int stride_bytes = 0;
  std::size_t bytes = 0;
  Memory memory = Memory::kNone;
  std::uint32_t segment = 0;         // the server's name for the segment while puts go through it
  std::vector<std::uint32_t> plain;  // the memory when it is kPlain
  unsigned char* Row(int y) const {
    return reinterpret_cast<unsigned char*>(pixels) + static_cast<std::ptrdiff_t>(y) * stride_bytes;
  }
  bool presented = false;  // drawn and presented once: exposures may show it
  // The shared puts of the latest presentation (first and last request); while `reading`,
  // the server may not have run them yet, and the last one's completion is awaited.
  std::uint32_t puts_from = 0;
  std::uint32_t puts_to = 0;
  bool reading = false;
};

struct X11Host::Window {
  WindowId id = 0;
  std::uint32_t xid = 0;
  Rect bounds;
  WindowRole role = WindowRole::kNormal;
  bool visible = false;
  // Shown and not yet mapped: a window manager that is starting may take the map request
  // and never carry it out, so it is asked again (AskAgainForMaps).
  bool map_pending = false;
  std::uint64_t map_asked_at = 0;
  std::uint32_t parent = 0;  // the window manager's frame once it reparents us, else the root
  Frame frame;
  // The frame lent before the latest size change, kept until the platform has copied from it.
  Frame previous_frame;
  HitTestFn hit_test = nullptr;
  void* hit_test_context = nullptr;
  // Positions asked of the server and not yet confirmed: their ConfigureNotify is an echo.
  std::deque<std::pair<int, int>> asked_positions;
};

}  // namespace host

// The SDL host's record of one top-level window, shared by the host's files.
#pragma once

#include <vector>

#include "host/sdl/sdl_host.h"

namespace host {

struct SdlHost::Window {
  WindowId id = 0;
  SDL_Window* sdl = nullptr;
  Uint32 sdl_id = 0;
  unsigned long x_window = 0;  // 0 when SDL does not run on X11
  Rect bounds;
  WindowRole role = WindowRole::kNormal;
  bool visible = false;
  // Shown, and the server has not mapped it yet (SDL saw no MapNotify since): the map
  // request is repeated now and then. A window the window manager unmaps later (another
  // desktop, minimised) is its business and is left alone.
  bool map_pending = false;
  std::uint64_t map_asked_at = 0;
  // The last presented pixels (opaque 0xFFRRGGBB), kept for exposures.
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  // SDL has no surface for the window's visual: the kept pixels go through Xlib.
  bool drawn_by_x = false;
  HitTestFn hit_test = nullptr;
  void* hit_test_context = nullptr;
  SdlHost* host = nullptr;
};

}  // namespace host

// The Wayland host's record of one window and of the shared-memory frame it is shown from,
// shared by the host's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/wayland/wayland_host.h"

struct xdg_popup;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;

namespace host {

// The pixels of one window in a memory file the compositor maps (wl_shm): the platform draws
// into them, and the buffer made over them is what the surface shows.
struct WaylandHost::Frame {
  int width = 0;
  int height = 0;
  std::uint32_t* pixels = nullptr;  // width * height, rows packed
  std::size_t bytes = 0;
  wl_buffer* buffer = nullptr;
};

struct WaylandHost::Window {
  WindowId id = 0;
  Rect bounds;  // the platform's: screen coordinates as it has them
  WindowRole role = WindowRole::kNormal;
  WindowId owner = 0;
  std::string title;
  bool visible = false;  // as the platform asked
  // While visible: the surface and its xdg role, made anew each time the window is shown.
  wl_surface* surface = nullptr;
  xdg_surface* shell_surface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  xdg_popup* popup = nullptr;
  zxdg_toplevel_decoration_v1* decoration = nullptr;
  WindowId parent = 0;            // the toplevel this one was given as parent, or a popup's
  bool configured = false;        // the compositor's first configure has been acknowledged
  bool dismissed = false;         // a popup the compositor has taken down
  std::uint32_t grab_serial = 0;  // the input a popup's grab was asked for with
  Frame frame;
  // The frame lent before the latest size change, kept until the platform has copied from it.
  Frame previous_frame;
  // Frames the platform has left whose buffers the surface may still show: they go once a
  // newer buffer is committed.
  std::vector<Frame> retired;
  bool presented = false;  // the frame holds what the platform drew
  // What was presented and not yet committed (window coordinates).
  std::vector<Rect> damage;
  bool geometry_due = true;               // the window geometry goes with the next commit
  wl_callback* frame_callback = nullptr;  // the last commit's, until the compositor draws it
  // A wait for that callback ran out: the compositor is not drawing the window now (hidden,
  // or stopped); BeginDrawing waits no more until it draws again.
  bool slow = false;
  int commits = 0;
  HitTestFn hit_test = nullptr;
  void* hit_test_context = nullptr;
};

}  // namespace host

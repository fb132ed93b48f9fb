// The Wayland host's record of one window and of the shared-memory frame it is shown from,
// shared by the host's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/wayland/wayland_host.h"

struct wl_output;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct xdg_popup;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;

namespace host {

// The pixels of one window in a memory file the compositor maps (wl_shm): the platform draws
// into them, and the buffer made over them is what the surface shows.
struct WaylandHost::Frame {
  int width = 0;  // what the platform draws
  int height = 0;
  // The buffer: its sides are the logical size times the scale (at an integer buffer scale,
  // multiples of it; at a fractional one, rounded as the protocol has it), so it may be a
  // little larger, the platform's edge pixels repeated into the rest.
  int buffer_width = 0;
  int buffer_height = 0;
  std::uint32_t* pixels = nullptr;  // rows buffer_width pixels apart
  std::size_t bytes = 0;
  wl_buffer* buffer = nullptr;
  int scale120 = 120;  // the scale the platform drew it at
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
  wp_viewport* viewport = nullptr;  // where the compositor offers fractional scales
  wp_fractional_scale_v1* fractional = nullptr;
  std::vector<wl_output*> outputs;  // the outputs the surface is on
  int scale120 = 120;               // what Dpi says: the scale the platform is to draw at
  int shown_scale120 = 120;         // the scale of the frame last committed
  int buffer_scale = 1;             // as last set on the surface
  int viewport_width = 0;           // the viewport's destination as last set
  int viewport_height = 0;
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

// The tool on a display: one entry per host, each in its own file (main_wayland.cc,
// main_x11.cc), the run they share once a host holds its display (desktop_run.cc), and main
// (main.cc), which chooses between them.
#pragma once

#include <string>

#include "host/host.h"

namespace varnelo {

// What an entry returns when its host finds no display to open (*error then says why).
inline constexpr int kNoDisplay = 1000;

// Runs the tool on display, which holds its display, and gives the program's exit code.
int RunToolOnDisplay(host::Host& display);

// Runs the tool on the Wayland host (the compositor WAYLAND_DISPLAY names).
int RunOnWaylandHost(std::string* error);
// Runs the tool on the X11 host (an X server that DISPLAY names).
int RunOnX11Host(std::string* error);

}  // namespace varnelo

// Whether a Wayland compositor offers an input seat, asked before SDL starts: with a
// compositor that has none (weston's headless backend), SDL 2.26's Wayland driver crashes
// inside SDL_InitSubSystem instead of failing (a bare SDL window does the same there).
#pragma once

#include <string>

namespace host {

enum class WaylandSeat { kNoCompositor, kPresent, kMissing };

// Connects to the compositor WAYLAND_DISPLAY names (or the default one) and looks at its
// globals; bounded by the compositor's answer to one round trip.
WaylandSeat ProbeWaylandSeat();

}  // namespace host

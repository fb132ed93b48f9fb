// The Wayland seat probe: one registry round trip.

#include "host/sdl/wayland_seat.h"

#include <wayland-client.h>

#include <cstring>

namespace host {
namespace {

void OnGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

}  // namespace

WaylandSeat ProbeWaylandSeat() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return WaylandSeat::kNoCompositor;
  bool seat = false;
  static const wl_registry_listener kListener = {OnGlobal, OnGlobalRemove};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kListener, &seat);
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) return WaylandSeat::kNoCompositor;
  return seat ? WaylandSeat::kPresent : WaylandSeat::kMissing;
}

}  // namespace host

// The Wayland seat probe: one registry round trip.

#include "host/sdl/wayland_seat.h"

#include <wayland-client.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace host {
namespace {

void OnGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

}  // namespace

WaylandSeat ProbeWaylandSeat() {
  // Only where a compositor's socket is there: libwayland says on standard error what it
  // misses otherwise, and the program's one line is SDL's to give then.
  const char* name = std::getenv("WAYLAND_DISPLAY");
  std::string socket = name != nullptr && *name != '\0' ? name : "wayland-0";
  if (socket[0] != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return WaylandSeat::kNoCompositor;
    socket = std::string(runtime) + "/" + socket;
  }
  if (access(socket.c_str(), F_OK) != 0) return WaylandSeat::kNoCompositor;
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

// varnelo: the tool on a display. main chooses the host: the Wayland host when WAYLAND_DISPLAY
// names a compositor that answers (a Wayland desktop, where DISPLAY often names its Xwayland
// too), the X11 host otherwise whenever an X display is reachable (DISPLAY names a server that
// answers and draws in 24-bit colour), and the SDL host where neither can be used or an SDL
// video driver is asked for (SDL_VIDEODRIVER). Everything else is the same start routine the
// tests run on the headless host. With no display to open, one line on standard error says
// so and the process ends with exit code -1 (255 to a POSIX parent).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop_entry.h"

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

int main() {
  // SDL_VIDEODRIVER set is a choice of SDL's drivers, and so of the SDL host.
  if (!Set("SDL_VIDEODRIVER")) {
    if (Set("WAYLAND_DISPLAY") || Set("WAYLAND_SOCKET")) {
      std::string wayland_error;
      const int code = varnelo::RunOnWaylandHost(&wayland_error);
      if (code != varnelo::kNoDisplay) return code;
    }
    std::string x11_error;
    const int code = varnelo::RunOnX11Host(&x11_error);
    if (code != varnelo::kNoDisplay) return code;
  }
  std::string error;
  const int code = varnelo::RunOnSdlHost(&error);
  if (code != varnelo::kNoDisplay) return code;
  for (char& c : error) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(stderr, "varnelo: %s\n", error.c_str());
  return -1;
}

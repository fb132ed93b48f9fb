// varnelo: the tool on a display. main chooses the host: the X11 host whenever an X display
// is reachable (DISPLAY names a server that answers and draws in 24-bit colour) and no SDL
// video driver is asked for (SDL_VIDEODRIVER), the SDL host otherwise (a Wayland session
// without X). Everything else is the same start routine the
// tests run on the headless host. With no display to open, one line on standard error says
// so and the process ends with exit code -1 (255 to a POSIX parent).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop_entry.h"

int main() {
  // SDL_VIDEODRIVER set is a choice of SDL's drivers, and so of the SDL host.
  const char* sdl_driver = std::getenv("SDL_VIDEODRIVER");
  if (sdl_driver == nullptr || *sdl_driver == '\0') {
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

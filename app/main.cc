// varnelo: the tool on a display. main chooses the host: the X11 host whenever an X display
// is reachable (DISPLAY names a server that answers and draws in 24-bit colour), the SDL host
// otherwise (a Wayland session without X). Everything else is the same start routine the
// tests run on the headless host. With no display to open, one line on standard error says
// so and the process ends with exit code -1 (255 to a POSIX parent).
#include <cstdio>
#include <string>

#include "desktop_entry.h"

int main() {
  std::string x11_error;
  int code = varnelo::RunOnX11Host(&x11_error);
  if (code != varnelo::kNoDisplay) return code;
  std::string error;
  code = varnelo::RunOnSdlHost(&error);
  if (code != varnelo::kNoDisplay) return code;
  for (char& c : error) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(stderr, "varnelo: %s\n", error.c_str());
  return -1;
}

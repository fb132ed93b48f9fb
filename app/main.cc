// varnelo: the tool on a display. main chooses the host: the Wayland host when WAYLAND_DISPLAY
// (or WAYLAND_SOCKET) names a compositor that answers (a Wayland desktop, where DISPLAY often
// names its Xwayland too), the X11 host otherwise whenever an X display is reachable (DISPLAY
// names a server that answers, with a TrueColor screen). Everything else is the same start
// routine the tests run on the headless host. With no display either host can use, one line on
// standard error says what was tried and what to do, and the process ends with exit code -1
// (255 to a POSIX parent).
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
  std::string wayland_error;
  if (Set("WAYLAND_DISPLAY") || Set("WAYLAND_SOCKET")) {
    const int code = varnelo::RunOnWaylandHost(&wayland_error);
    if (code != varnelo::kNoDisplay) return code;
  }
  std::string x11_error;
  const int code = varnelo::RunOnX11Host(&x11_error);
  if (code != varnelo::kNoDisplay) return code;
  // What each host tried found, with what to do about it.
  std::string error =
      wayland_error.empty() ? x11_error : "Wayland: " + wayland_error + " X11: " + x11_error;
  for (char& c : error) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(stderr, "varnelo: cannot open a display: %s\n", error.c_str());
  return -1;
}

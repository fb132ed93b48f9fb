// varnelo_on_sdl: the tool on the SDL host even where an X display is reachable, for the
// desktop benchmark's side-by-side figures (varnelo itself chooses the X11 host there).
#include <cstdio>
#include <string>

#include "desktop_entry.h"

int main() {
  std::string error;
  const int code = varnelo::RunOnSdlHost(&error);
  if (code == varnelo::kNoDisplay) {
    std::fprintf(stderr, "varnelo_on_sdl: %s\n", error.c_str());
    return -1;
  }
  return code;
}

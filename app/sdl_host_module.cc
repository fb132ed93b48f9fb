// The SDL host as a module of its own (libvarnelo_sdl_host.so), loaded by main_sdl.cc only when
// the SDL host is chosen: Debian's SDL2 brings some sixty shared objects (audio, Wayland,
// D-Bus and more) whose loading would otherwise cost every start on X.
#include <memory>
#include <string>

#include "host/sdl/sdl_host.h"

extern "C" {

// Opens the display; null with *error saying what failed and what to do.
__attribute__((visibility("default"))) host::Host* VarneloCreateSdlHost(std::string* error) {
  return host::SdlHost::Create(error).release();
}

__attribute__((visibility("default"))) void VarneloDestroySdlHost(host::Host* h) {
  delete static_cast<host::SdlHost*>(h);
}
}

// The tool on the SDL host, for a Wayland session without X and as the fallback where the
// X11 host cannot use the X server. The host lives in a module loaded here, so SDL2 and what
// it brings are loaded only when this host is chosen. A lost display ends the process with -1
// (the SDL host does that itself).
#include <dlfcn.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "desktop_entry.h"
#include "host/host.h"
#include "start_routine.h"
#include "win32/platform.h"

namespace varnelo {
namespace {

constexpr const char* kModuleName = "libvarnelo_sdl_host.so";

// The module beside the executable; else where it is installed, VARNELO_SDL_HOST_FROM_BIN
// from the executable's folder (../libexec/varnelo), whatever the prefix; else where it was built
// (VARNELO_SDL_HOST_MODULE), for programs run from the build tree outside the executable's
// folder. Both are set by the build.
void* LoadModule(std::string* why) {
  std::string self(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  std::string tried;
  if (length > 0) {
    self.resize(static_cast<size_t>(length));
    const std::string folder = self.substr(0, self.rfind('/') + 1);
    for (const std::string& path :
         {folder + kModuleName, folder + VARNELO_SDL_HOST_FROM_BIN + "/" + kModuleName}) {
      if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
      tried = dlerror();
    }
  }
  if (void* module = dlopen(VARNELO_SDL_HOST_MODULE, RTLD_NOW | RTLD_LOCAL)) return module;
  tried = dlerror();
  *why = tried;
  return nullptr;
}

}  // namespace

int RunOnSdlHost(std::string* error) {
  std::string why;
  void* module = LoadModule(&why);
  using Create = host::Host* (*)(std::string*);
  using Destroy = void (*)(host::Host*);
  auto create = module ? reinterpret_cast<Create>(dlsym(module, "VarneloCreateSdlHost")) : nullptr;
  auto destroy =
      module ? reinterpret_cast<Destroy>(dlsym(module, "VarneloDestroySdlHost")) : nullptr;
  if (create == nullptr || destroy == nullptr) {
    *error =
        "cannot open a display: there is no X display, and the SDL host for other displays "
        "cannot be loaded (" +
        why + "). Install the program with " + kModuleName +
        " beside it, or set DISPLAY to a running X server.";
    return kNoDisplay;
  }
  host::Host* display = create(error);
  if (display == nullptr) return kNoDisplay;
  PlatformStartup(display);
  // Per-monitor aware, as varnelo.exe's manifest declares it on Windows.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  const int code = runtime::RunProgram(ToolProgram());
  PlatformShutdown();
  destroy(display);
  // The module stays loaded: SDL may have registered handlers that outlive its quit.
  return code;
}

}  // namespace varnelo

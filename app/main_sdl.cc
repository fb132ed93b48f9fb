// The tool on the SDL host, for a Wayland session without X and as the fallback where the
// X11 host cannot use the X server. The host lives in a module loaded here, so SDL2 and what
// it brings are loaded only when this host is chosen. A lost display ends the process with -1
// (the SDL host does that itself).
#include <dlfcn.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "a11y/on_demand.h"
#include "desktop_entry.h"
#include "host/host.h"
#include "module_failure.h"
#include "start_routine.h"
#include "win32/platform.h"

namespace varnelo {
namespace {

constexpr const char* kModuleName = "libvarnelo_sdl_host.so";

// The module beside the executable (as built; the build puts it beside every program that
// runs this host), else where it is installed, VARNELO_SDL_HOST_FROM_BIN from the executable's
// folder (../libexec/varnelo, set by the build), whatever the prefix. Never a path of the build
// folder: the program would carry it, and two builds in two places would differ. The first
// module there is the one loaded, and *path names it; when it fails, *why says why (a library
// it needs is missing, most often). When none is there, *path is left empty.
void* LoadModule(std::string* path, std::string* why) {
  std::vector<std::string> candidates;
  std::string self(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length > 0) {
    self.resize(static_cast<size_t>(length));
    const std::string folder = self.substr(0, self.rfind('/') + 1);
    candidates.push_back(folder + kModuleName);
    candidates.push_back(folder + VARNELO_SDL_HOST_FROM_BIN + "/" + kModuleName);
  }
  for (const std::string& candidate : candidates) {
    if (access(candidate.c_str(), F_OK) != 0) continue;
    *path = candidate;
    if (void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    const char* error = dlerror();
    *why = error != nullptr ? error : "dlopen gave no reason";
    return nullptr;
  }
  return nullptr;
}

}  // namespace

int RunOnSdlHost(std::string* error) {
  std::string path;
  std::string why;
  void* module = LoadModule(&path, &why);
  using Create = host::Host* (*)(std::string*);
  using Destroy = void (*)(host::Host*);
  auto create = module ? reinterpret_cast<Create>(dlsym(module, "VarneloCreateSdlHost")) : nullptr;
  auto destroy =
      module ? reinterpret_cast<Destroy>(dlsym(module, "VarneloDestroySdlHost")) : nullptr;
  if (module != nullptr && (create == nullptr || destroy == nullptr)) {
    const char* missing = dlerror();
    why = missing != nullptr ? missing : path + ": the module's entry points are missing";
  }
  if (create == nullptr || destroy == nullptr) {
    *error = "cannot open a display: " + SdlModuleFailure(path, why, VARNELO_SDL_HOST_LIBRARIES);
    return kNoDisplay;
  }
  host::Host* display = create(error);
  if (display == nullptr) return kNoDisplay;
  PlatformStartup(display);
  // Per-monitor aware, as varnelo.exe's manifest declares it on Windows.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  int code = 0;
  {
    // Screen readers, once the session asks for them (nothing is loaded before).
    a11y::OnDemand accessibility;
    code = runtime::RunProgram(ToolProgram());
  }
  PlatformShutdown();
  destroy(display);
  // The module stays loaded: SDL may have registered handlers that outlive its quit.
  return code;
}

}  // namespace varnelo

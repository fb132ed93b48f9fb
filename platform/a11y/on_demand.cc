// Accessibility on demand (see on_demand.h): the session's status decides when the AT-SPI2
// module is loaded and its bridge started or stopped.
//
// The module stays loaded once it was: a bridge stopped because the session stopped asking is
// started again from it when the session asks again. A module that cannot be loaded while the
// session asks for it is said once on standard error (the user asked for something the
// installation cannot give); everything else about accessibility stays silent.
#include "a11y/on_demand.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "a11y/atspi_bridge.h"
#include "a11y/session_status.h"
#include "a11y/window_tree.h"
#include "win32/platform.h"

namespace a11y {

struct OnDemand::State {
  std::unique_ptr<SessionStatus> status;
  void* module = nullptr;
  bool module_failed = false;
  StartBridgeFn start = nullptr;
  StopBridgeFn stop = nullptr;
  std::unique_ptr<WindowTree> tree;
  Bridge* bridge = nullptr;
  std::string address;

  void StopBridge() {
    if (bridge != nullptr) stop(bridge);
    bridge = nullptr;
    address.clear();
  }
};

namespace {

constexpr char kModuleName[] = "libvarnelo_a11y.so";

// The state whose start is still to come at the first idle moment; a call left for a state
// already gone finds another value here and does nothing.
OnDemand::State* g_pending = nullptr;

int Watch(int fd, void (*ready)(void* context), void* context) {
  return PlatformWatchDescriptor(fd, ready, context) ? 1 : 0;
}

void Unwatch(int fd) { PlatformUnwatchDescriptor(fd); }

void WhenIdle(void (*call)(void* context), void* context) { PlatformCallWhenIdle(call, context); }

bool LoadModule(OnDemand::State* s) {
  if (s->module != nullptr) return true;
  if (s->module_failed) return false;
  std::string why;
  for (const std::string& path : OnDemand::ModulePaths()) {
    s->module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (s->module != nullptr) break;
    why = dlerror();
  }
  if (s->module != nullptr) {
    s->start = reinterpret_cast<StartBridgeFn>(dlsym(s->module, kStartBridge));
    s->stop = reinterpret_cast<StopBridgeFn>(dlsym(s->module, kStopBridge));
    if (s->start != nullptr && s->stop != nullptr) return true;
    why = std::string(kModuleName) + " lacks its entry points";
    s->module = nullptr;
  }
  s->module_failed = true;
  std::fprintf(stderr,
               "varnelo: the session asks for accessibility, but the screen-reader module cannot "
               "be loaded (%s). Install %s with the program to be read by screen readers.\n",
               why.c_str(), kModuleName);
  return false;
}

void OnStatus(bool wanted, const std::string& bus_address, void* context) {
  auto* s = static_cast<OnDemand::State*>(context);
  if (!wanted) {
    s->StopBridge();
    return;
  }
  // The launcher started anew gives a new bus: the bridge moves to it.
  if (s->bridge != nullptr && s->address == bus_address) return;
  s->StopBridge();
  if (!LoadModule(s)) return;
  if (s->tree == nullptr) s->tree = std::make_unique<WindowTree>();
  static const BridgeServices services = {&Watch, &Unwatch, &WhenIdle, VARNELO_VERSION};
  s->bridge = s->start(s->tree.get(), bus_address.c_str(), &services);
  if (s->bridge != nullptr) s->address = bus_address;
}

void Begin(void* context) {
  if (context != g_pending) return;
  g_pending = nullptr;
  auto* s = static_cast<OnDemand::State*>(context);
  s->status = SessionStatus::Start(&OnStatus, s);
}

}  // namespace

OnDemand::OnDemand() : state_(std::make_unique<State>()) {
  g_pending = state_.get();
  PlatformCallWhenIdle(&Begin, state_.get());
}

OnDemand::~OnDemand() {
  if (g_pending == state_.get()) g_pending = nullptr;
  state_->StopBridge();
  state_->status.reset();
  // The tree goes after the bridge that observed it; the module stays (see above).
  state_->tree.reset();
}

std::vector<std::string> OnDemand::ModulePaths() {
  std::vector<std::string> paths;
  std::string self(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length > 0) {
    self.resize(static_cast<std::size_t>(length));
    const std::string folder = self.substr(0, self.rfind('/') + 1);
    paths.push_back(folder + kModuleName);
    paths.push_back(folder + VARNELO_A11Y_MODULE_FROM_BIN + "/" + kModuleName);
  }
  return paths;
}

}  // namespace a11y

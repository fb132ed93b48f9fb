// The tool on the Wayland host. A lost compositor has been reported on standard error by the
// host, which ended the process with -1 there.
#include <memory>
#include <string>

#include "desktop_entry.h"
#include "host/wayland/wayland_host.h"

namespace varnelo {

int RunOnWaylandHost(std::string* error) {
  std::unique_ptr<host::WaylandHost> display = host::WaylandHost::Create(error);
  if (!display) return kNoDisplay;
  return RunToolOnDisplay(*display);
}

}  // namespace varnelo

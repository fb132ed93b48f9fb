#include "host_kinds.h"

#include "host/sdl/sdl_host.h"
#include "host/x11/x11_host.h"
#include "xvfb/x_client.h"

namespace host {

const HostKind kHosts[2] = {
    {"Sdl", [](std::string* error) -> std::unique_ptr<Host> { return SdlHost::Create(error); },
     [](const Host* host, WindowId id) {
       return xvfb::XWindowOf(static_cast<const SdlHost*>(host)->SdlWindow(id));
     }},
    {"X11", [](std::string* error) -> std::unique_ptr<Host> { return X11Host::Create(error); },
     [](const Host* host, WindowId id) -> unsigned long {
       return static_cast<const X11Host*>(host)->XWindowOf(id);
     }},
};

}  // namespace host

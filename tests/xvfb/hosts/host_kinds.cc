/*
 * Supplies the table that parameterises the host suites.
 */
#include "host_kinds.h"

#include "host/x11/x11_host.h"

namespace host {

const HostKind kHosts[1] = {
    {"X11", [](std::string* error) -> std::unique_ptr<Host> { return X11Host::Create(error); },
     [](const Host* host, WindowId id) -> unsigned long {
       // The cast holds only for a host made by this entry's create.
       return static_cast<const X11Host*>(host)->XWindowOf(id);
     }},
};

}  // namespace host

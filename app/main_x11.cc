// The tool on the X11 host. A lost display (or the main window destroyed by another client)
// has been reported on standard error by the host; the process then ends with -1.
#include <memory>
#include <string>

#include "desktop_entry.h"
#include "host/x11/x11_host.h"

namespace varnelo {

int RunOnX11Host(std::string* error) {
  std::unique_ptr<host::X11Host> display = host::X11Host::Create(error);
  if (!display) return kNoDisplay;
  const int code = RunToolOnDisplay(*display);
  return display->Gone() ? -1 : code;
}

}  // namespace varnelo

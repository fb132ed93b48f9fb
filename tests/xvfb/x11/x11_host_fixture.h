// The X11 host on a private display, for the tests of what only the X11 host does (the
// behaviour both hosts share is tested once, in hosts/host_contract_test.cc).
#pragma once

#include <memory>
#include <string>

#include "host/x11/x11_host.h"
#include "xvfb/host_on_display.h"

namespace xvfb {

class X11HostFixture : public HostOnDisplay<host::X11Host> {
 protected:
  std::unique_ptr<host::X11Host> MakeHost(std::string* error) override {
    return host::X11Host::Create(error);
  }
  unsigned long XWindowOf(host::WindowId id) const override { return host_->XWindowOf(id); }
};

}  // namespace xvfb

// The SDL host on a private display, for the tests of what only the SDL host does (the
// behaviour both hosts share is tested once, in hosts/host_contract_test.cc).
#pragma once

#include <memory>
#include <string>

#include "host/sdl/sdl_host.h"
#include "xvfb/host_on_display.h"

namespace xvfb {

class SdlHostFixture : public HostOnDisplay<host::SdlHost> {
 protected:
  std::unique_ptr<host::SdlHost> MakeHost(std::string* error) override {
    return host::SdlHost::Create(error);
  }
  unsigned long XWindowOf(host::WindowId id) const override;
};

}  // namespace xvfb

/*
 * Finds a host window's X window by way of its SDL window.
 */
#include "xvfb/sdl_host_fixture.h"

#include "xvfb/x_client.h"

namespace xvfb {

unsigned long SdlHostFixture::XWindowOf(host::WindowId id) const {
  return xvfb::XWindowOf(host_->SdlWindow(id));
}

}  // namespace xvfb

// What the SDL host tests on a private display share: the display, the host on it, the events
// the host reported (kept, so a test can wait for one and then look back over all of them), a
// window picture of one colour, and xdotool run while the host takes its events.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/sdl/sdl_host.h"
#include "xvfb/xvfb_server.h"

namespace xvfb {

// A window's picture, all one colour.
struct Surface {
  Surface(int w, int h, std::uint32_t colour) : width(w), height(h), pixels(w * h, colour) {}
  host::PixelsView View() const {
    return host::PixelsView{pixels.data(), width, height, width * 4};
  }
  int width;
  int height;
  std::vector<std::uint32_t> pixels;
};

// Each test starts server_ and host_ in its own SetUp; TearDown stops them, the host first.
class SdlHostFixture : public ::testing::Test {
 protected:
  void TearDown() override;

  // Takes events for up to `limit`, keeping them in seen_, until one satisfies `done` (which
  // may be one seen already).
  bool PumpUntil(const std::function<bool(const host::Event&)>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(5));
  // Runs xdotool while the host takes its events, as a program would while a user types.
  void Xdotool(std::vector<std::string> args);

  Server server_;
  std::unique_ptr<host::SdlHost> host_;
  std::vector<host::Event> seen_;
};

}  // namespace xvfb

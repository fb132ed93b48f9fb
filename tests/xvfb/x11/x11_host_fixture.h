// What the X11 host tests on a private display share: the display, the host on it, the
// events the host reported (kept, so a test can wait for one and then look back over all of
// them), windows of one colour, the screen as a picture, xwininfo and xprop on a window, and
// xdotool run while the host takes its events.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/x11/x11_host.h"
#include "xvfb/sdl_host_fixture.h"
#include "xvfb/xvfb_server.h"

namespace xvfb {

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
};

class X11HostFixture : public ::testing::Test {
 protected:
  void TearDown() override;

  // Starts Xvfb (with extra arguments, e.g. to leave an extension out) and the host on it.
  void StartDisplay(int width, int height, const std::vector<std::string>& xvfb_args = {});
  // Takes events for up to `limit`, keeping them in seen_, until one satisfies `done` (which
  // may be one seen already).
  bool PumpUntil(const std::function<bool(const host::Event&)>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(5));
  void PumpFor(std::chrono::milliseconds span);
  // Runs a command while the host takes its events, as a program would while a user types;
  // asserts that it succeeded.
  void RunPumping(std::vector<std::string> argv);
  void Xdotool(std::vector<std::string> args);

  host::WindowId ShowWindow(const host::Rect& bounds, std::uint32_t colour,
                            const std::string& title = "窗口");
  host::WindowId ShowFocusedWindow(const host::Rect& bounds);
  std::vector<host::Event> Only(host::Event::Type type) const;

  Geometry GeometryOf(host::WindowId id);
  std::string Property(host::WindowId id, const std::string& name, const std::string& format = "");
  host::Image Screenshot();
  std::string Hex(host::WindowId id) const;

  Server server_;
  std::unique_ptr<host::X11Host> host_;
  std::vector<host::Event> seen_;
};

}  // namespace xvfb

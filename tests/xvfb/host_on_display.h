// What the tests of a host on a private X display share, whichever host it is: the display,
// the host on it, the events the host reported (kept, so a test can wait for one and then look
// back over all of them), windows of one colour, the screen as a picture, xwininfo and xprop on
// a window, and commands such as xdotool run while the host takes its events.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/host.h"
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

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
};

// What X says of a window, by its X id.
Geometry XGeometry(unsigned long xid);
std::string XProperty(unsigned long xid, const std::string& name, const std::string& format);
std::string XHex(unsigned long xid);
// The whole screen, read through X itself at any depth; on failure a picture of the given size
// that matches nothing, so the comparisons fail instead of reading past it.
host::Image XScreenshot(int width, int height);
// What a TrueColor screen of this depth (15, 16, 24 or 30) shows of the picture, read back as
// XScreenshot reads it: each channel at the nearest level the screen holds.
host::Image ReducedToDepth(const host::Image& picture, int depth);

// Takes events from the host for up to `limit`, adding them to `seen`, until one satisfies
// `done` (which may be one seen already).
bool PumpHost(host::Host* host, std::vector<host::Event>* seen,
              const std::function<bool(const host::Event&)>& done, std::chrono::milliseconds limit);
// Runs a command while the host takes its events, as a program would while a user types;
// asserts that it succeeded.
void RunWhilePumping(host::Host* host, std::vector<host::Event>* seen,
                     const std::vector<std::string>& argv);

// H is the host's class. A test fixture names how to start one and how to find the X window
// of one of its windows; StartDisplay starts Xvfb and the host, TearDown stops them, the host
// first.
template <class H>
class HostOnDisplay : public ::testing::Test {
 protected:
  void TearDown() override {
    host_.reset();
    server_.Stop();
  }

  // Starts Xvfb (with extra arguments, e.g. to leave an extension out) and the host on it.
  void StartDisplay(int width, int height, const std::vector<std::string>& xvfb_args = {},
                    int depth = 24) {
    if (!Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
    host_.reset();
    std::string error;
    ASSERT_TRUE(server_.Start(width, height, &error, depth, xvfb_args)) << error;
    host_ = MakeHost(&error);
    ASSERT_NE(host_, nullptr) << error;
  }

  virtual std::unique_ptr<H> MakeHost(std::string* error) = 0;
  virtual unsigned long XWindowOf(host::WindowId id) const = 0;

  bool PumpUntil(const std::function<bool(const host::Event&)>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    return PumpHost(host_.get(), &seen_, done, limit);
  }
  void PumpFor(std::chrono::milliseconds span) {
    PumpUntil([](const host::Event&) { return false; }, span);
  }
  void RunPumping(const std::vector<std::string>& argv) {
    RunWhilePumping(host_.get(), &seen_, argv);
  }
  void Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    RunPumping(args);
  }

  // Shown, then drawn in one colour.
  host::WindowId ShowWindow(const host::Rect& bounds, std::uint32_t colour,
                            const std::string& title = "窗口") {
    host::WindowId id =
        host_->CreateWindow(host::WindowSpec{bounds, title, host::WindowRole::kNormal});
    EXPECT_NE(id, 0u);
    Surface s(bounds.width, bounds.height, colour);
    host::Rect all{0, 0, bounds.width, bounds.height};
    host_->ShowWindow(id, true);
    host_->Present(id, s.View(), &all, 1);
    return id;
  }
  // Shown and given the focus; the events until then are forgotten.
  host::WindowId ShowFocusedWindow(const host::Rect& bounds) {
    host::WindowId id = ShowWindow(bounds, 0xFFD4D0C8);
    PumpFor(std::chrono::milliseconds(100));
    host_->RaiseWindow(id, true);
    EXPECT_TRUE(PumpUntil([id](const host::Event& e) {
      return e.type == host::Event::Type::kFocusGained && e.window == id;
    })) << "the window never got the focus";
    seen_.clear();
    return id;
  }
  std::vector<host::Event> Only(host::Event::Type type) const {
    std::vector<host::Event> out;
    for (const host::Event& e : seen_) {
      if (e.type == type) out.push_back(e);
    }
    return out;
  }

  Geometry GeometryOf(host::WindowId id) { return XGeometry(XWindowOf(id)); }
  std::string Property(host::WindowId id, const std::string& name, const std::string& format = "") {
    return XProperty(XWindowOf(id), name, format);
  }
  std::string Hex(host::WindowId id) const { return XHex(XWindowOf(id)); }
  host::Image Screenshot() { return XScreenshot(host_->ScreenWidth(), host_->ScreenHeight()); }

  Server server_;
  std::unique_ptr<H> host_;
  std::vector<host::Event> seen_;
};

}  // namespace xvfb

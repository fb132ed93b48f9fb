// What the tests of the Wayland host in this process share: a weston of their own with the
// tests' module (options_ says which parts), the host connected to it, and the events it has
// reported as the test pumped it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/wayland/wayland_host.h"
#include "weston_session.h"
#include "xvfb/host_on_display.h"

namespace host {

class WaylandHostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = wayland_test::WestonSession::Unavailable();
    if (!missing.empty()) GTEST_SKIP() << missing;
    std::string error;
    ASSERT_TRUE(session_.Start(1920, 1080, &error, options_)) << error;
    host_ = WaylandHost::Create(&error);
    ASSERT_NE(host_, nullptr) << error;
  }
  void TearDown() override { host_.reset(); }

  // Pumps the host's events into seen_ until `done` holds for one, or for `limit`.
  bool PumpUntil(const std::function<bool(const Event&)>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    return xvfb::PumpHost(host_.get(), &seen_, done, limit);
  }
  void PumpFor(std::chrono::milliseconds span) {
    PumpUntil([](const Event&) { return false; }, span);
  }
  // The events of one type seen so far, in order.
  std::vector<Event> Only(Event::Type type) const {
    std::vector<Event> out;
    for (const Event& e : seen_) {
      if (e.type == type) out.push_back(e);
    }
    return out;
  }

  wayland_test::WestonSession::Options options_;
  wayland_test::WestonSession session_;
  std::unique_ptr<WaylandHost> host_;
  std::vector<Event> seen_;
};

}  // namespace host

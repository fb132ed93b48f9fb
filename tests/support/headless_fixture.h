// The fixture of every behaviour test: the platform attached to a fresh headless host for
// the test's duration, and helpers to run the message loop until nothing is left to do.
#pragma once

#include <gtest/gtest.h>

#include "host/headless/headless_host.h"
#include "win32/platform.h"
#include "win32/win32.h"

namespace testing_support {

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override { PlatformStartup(&host_); }
  void TearDown() override { PlatformShutdown(); }

  // Takes and dispatches messages (translating keys, as a message loop does) until the queue
  // and the host are empty and nothing is left to paint. Returns the number dispatched.
  int Pump();
  // Pump, then move the clock by ms and pump again (timers, the caret's blink).
  int PumpFor(std::uint64_t ms);
  host::Image CaptureWindow(HWND top_level) {
    return host_.CaptureWindow(PlatformHostWindow(top_level));
  }

  host::HeadlessHost host_;
};

}  // namespace testing_support

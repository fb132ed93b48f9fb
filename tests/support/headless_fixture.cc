#include "support/headless_fixture.h"

namespace testing_support {

int HeadlessTest::Pump() {
  int count = 0;
  MSG msg;
  // A loop that never drains (a window that keeps invalidating itself) is a bug: stop it
  // so the test fails instead of hanging.
  constexpr int kLimit = 100000;
  while (count < kLimit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    ++count;
  }
  EXPECT_LT(count, kLimit) << "the message queue never drained";
  return count;
}

int HeadlessTest::PumpFor(std::uint64_t ms) {
  int count = Pump();
  host_.AdvanceClock(ms);
  return count + Pump();
}

}  // namespace testing_support

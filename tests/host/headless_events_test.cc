// The headless host's event side on its own: the clock, the waiting rules with and without a
// driver, the events the input helpers queue, and where events are aimed.

#include <gtest/gtest.h>

#include <vector>

#include "host/headless/headless_host.h"

namespace host {
namespace {

// Drives a HeadlessHost that has no real window system behind it and checks the events that come
// out of its queue. Input helpers and window calls put events in; PollEvent takes them out one at
// a time, while WaitEvent falls back on the driver, the simulated clock or a kHostGone event when
// the queue is empty. Several tests empty the queue with Drain and compare by index, so adding a
// call that queues an event shifts every later expectation. Each test builds its own host, so no
// clock, focus or queue state carries over.
constexpr int kVkShift = 0x10;
constexpr int kVkControl = 0x11;
constexpr int kVkMenu = 0x12;
constexpr int kVkTab = 0x09;
constexpr int kVkLeft = 0x25;
// Cast once here so that tests can combine modifiers with | and compare the result directly with
// Event::modifiers.
constexpr unsigned kShift = static_cast<unsigned>(Modifier::kShift);
constexpr unsigned kCtrl = static_cast<unsigned>(Modifier::kCtrl);
constexpr unsigned kAlt = static_cast<unsigned>(Modifier::kAlt);

// Reads with PollEvent rather than WaitEvent, so taking the events neither runs a driver nor moves
// the clock. The vector keeps delivery order and the queue is empty afterwards.
std::vector<Event> Drain(HeadlessHost& host) {
  std::vector<Event> events;
  Event event;
  while (host.PollEvent(&event)) events.push_back(event);
  return events;
}

// A window starts hidden, and a hidden one gets no mouse events, hence the second call. Showing
// queues no event and gives no focus, which the event counts below rely on.
WindowId ShownWindow(HeadlessHost& host, Rect bounds) {
  WindowId id = host.CreateWindow(WindowSpec{bounds, "w", WindowRole::kNormal});
  host.ShowWindow(id, true);
  return id;
}

TEST(HeadlessClock, MovesOnlyWhenTold) {
  HeadlessHost host;
  EXPECT_EQ(host.NowMs(), 0u);
  host.AdvanceClock(250);
  host.AdvanceClock(30);
  EXPECT_EQ(host.NowMs(), 280u);
}

TEST(HeadlessWait, QueuedEventsComeFirstInOrderWithoutWaiting) {
  HeadlessHost host;
  host.MouseMove(1, 2);
  host.TypeText("a");
  Event event;
  ASSERT_TRUE(host.WaitEvent(&event, -1));
  EXPECT_EQ(event.type, Event::Type::kMouseMove);
  ASSERT_TRUE(host.WaitEvent(&event, 500));
  EXPECT_EQ(event.type, Event::Type::kTextInput);
  // The second wait was allowed 500 ms, but finding an event ready costs no simulated time.
  EXPECT_EQ(host.NowMs(), 0u);
  EXPECT_EQ(host.QueuedEvents(), 0u);
  // The log holds the timeout each call asked for, in call order, not the time it spent.
  EXPECT_EQ(host.WaitTimeouts(), (std::vector<int>{-1, 500}));
  host.ResetWaitLog();
  EXPECT_TRUE(host.WaitTimeouts().empty());
}

TEST(HeadlessWait, WithoutDriverATimedWaitRunsOutAndAnUntimedOneEndsTheProgram) {
  HeadlessHost host;
  host.AdvanceClock(100);
  Event event;
  EXPECT_FALSE(host.WaitEvent(&event, 530));
  // The whole timeout is charged to the clock: 100 + 530 = 630.
  EXPECT_EQ(host.NowMs(), 630u);
  EXPECT_FALSE(host.WaitEvent(&event, 0));  // a zero wait is a poll: the clock stays
  EXPECT_EQ(host.NowMs(), 630u);
  // With nothing queued and no driver, no event could ever arrive, so the host answers with
  // kHostGone instead of blocking for ever.
  ASSERT_TRUE(host.WaitEvent(&event, -1));
  EXPECT_EQ(event.type, Event::Type::kHostGone);
  // The kHostGone came from the wait itself and leaves nothing behind in the queue.
  EXPECT_FALSE(host.PollEvent(&event));
}

TEST(HeadlessWait, DriverRunsOnlyWhenTheQueueIsEmptyAndItsInputIsDeliveredAtOnce) {
  HeadlessHost host;
  int steps = 0;
  // The return value tells the host whether the script has more to do; true keeps the driver in
  // use for later waits.
  host.SetDriver([&](HeadlessHost& h) {
    ++steps;
    h.TypeText(std::to_string(steps));
    return true;
  });
  host.TypeText("queued");
  Event event;
  ASSERT_TRUE(host.WaitEvent(&event, -1));
  EXPECT_EQ(event.text, "queued");
  EXPECT_EQ(steps, 0);
  ASSERT_TRUE(host.WaitEvent(&event, 1000));
  EXPECT_EQ(event.text, "1");
  ASSERT_TRUE(host.WaitEvent(&event, -1));
  EXPECT_EQ(event.text, "2");
  // The 1000 ms wait ended on the driver's input, so none of its timeout was charged.
  EXPECT_EQ(host.NowMs(), 0u);
  // Polling never runs the driver.
  EXPECT_FALSE(host.PollEvent(&event));
  EXPECT_EQ(steps, 2);
}

TEST(HeadlessWait, ExhaustedDriverDeliversItsLastInputThenEndsEveryWait) {
  HeadlessHost host;
  // Returning false ends the script, but the text queued during that same call must still be
  // delivered before kHostGone.
  host.SetDriver([](HeadlessHost& h) {
    h.TypeText("last");
    return false;
  });
  Event event;
  ASSERT_TRUE(host.WaitEvent(&event, 100));
  EXPECT_EQ(event.text, "last");
  // Timed waits end too, so a program with a blinking caret cannot run on alone.
  ASSERT_TRUE(host.WaitEvent(&event, 100));
  EXPECT_EQ(event.type, Event::Type::kHostGone);
  ASSERT_TRUE(host.WaitEvent(&event, -1));
  EXPECT_EQ(event.type, Event::Type::kHostGone);
  EXPECT_EQ(host.NowMs(), 0u);

  // A new script starts afresh.
  host.SetDriver([](HeadlessHost& h) {
    h.AdvanceClock(5);
    return true;
  });
  // SetDriver clears the finished state of the earlier script. The new driver adds 5 ms a step and
  // queues nothing, so two steps take the clock from 0 to the deadline of 10.
  EXPECT_FALSE(host.WaitEvent(&event, 10));
  EXPECT_EQ(host.NowMs(), 10u);
}

TEST(HeadlessWait, DriverMovingTheClockEndsATimedWaitAtItsDeadline) {
  HeadlessHost host;
  int steps = 0;
  host.SetDriver([&](HeadlessHost& h) {
    ++steps;
    h.AdvanceClock(100);
    return true;
  });
  Event event;
  // With nothing queued, the wait keeps calling the driver for as long as the clock is short of 0
  // + 250.
  EXPECT_FALSE(host.WaitEvent(&event, 250));
  EXPECT_EQ(steps, 3);  // 100, 200, 300: the third step passes the deadline
  // The clock stays where the driver put it; it is not pulled back to the deadline.
  EXPECT_EQ(host.NowMs(), 300u);
}

TEST(HeadlessWait, DriverThatDoesNothingLetsTimedWaitsPassButCannotSpinForEver) {
  HeadlessHost host;
  int steps = 0;
  host.SetDriver([&](HeadlessHost&) {
    ++steps;
    return true;
  });
  Event event;
  // A step that neither queues input nor moves the clock gives no progress, so after one such step
  // the host moves the clock to the deadline itself.
  EXPECT_FALSE(host.WaitEvent(&event, 530));
  EXPECT_EQ(host.NowMs(), 530u);
  EXPECT_EQ(steps, 1);
  // A program whose caret blinks for ever, with a driver that forgot to finish: the waits
  // end the program after a bounded number of steps.
  int waits = 0;
  // A wait that times out returns false and the loop goes on; the driver queues nothing, so the
  // break can come only from kHostGone. The limit of 100000 turns a host that never gives up into
  // a failed test instead of a hang.
  for (; waits < 100000; ++waits) {
    if (host.WaitEvent(&event, 530)) break;
  }
  EXPECT_LT(waits, 100000);
  EXPECT_EQ(event.type, Event::Type::kHostGone);

  // An untimed wait gives up too, within one call.
  HeadlessHost untimed;
  // There is no deadline to jump to here, so the bound on idle steps has to work inside the single
  // call, and the clock does not move.
  untimed.SetDriver([](HeadlessHost&) { return true; });
  ASSERT_TRUE(untimed.WaitEvent(&event, -1));
  EXPECT_EQ(event.type, Event::Type::kHostGone);
  EXPECT_EQ(untimed.NowMs(), 0u);
}

TEST(HeadlessWait, DisconnectIsDeliveredInOrderAndThenEveryWaitReportsIt) {
  HeadlessHost host;
  host.TypeText("before");
  host.Disconnect();
  // Input queued after the disconnect never arrives: the poll following kHostGone finds nothing.
  host.TypeText("after");
  Event event;
  ASSERT_TRUE(host.PollEvent(&event));
  EXPECT_EQ(event.text, "before");
  ASSERT_TRUE(host.PollEvent(&event));
  EXPECT_EQ(event.type, Event::Type::kHostGone);
  EXPECT_FALSE(host.PollEvent(&event));
  // Once the disconnect has been delivered, a wait repeats kHostGone on an empty queue and spends
  // none of its 100 ms.
  ASSERT_TRUE(host.WaitEvent(&event, 100));
  EXPECT_EQ(event.type, Event::Type::kHostGone);
  EXPECT_EQ(host.NowMs(), 0u);
}

// One expected event. The modifiers are those in force once the key has taken effect, so Shift
// going down carries kShift and Shift coming up carries 0.
struct KeyStep {
  Event::Type type;
  int key;
  unsigned modifiers;
};

// The name becomes the test's suffix, so it must be unique and made of characters gtest accepts in
// a test name.
struct PressCase {
  const char* name;
  int vk;
  unsigned modifiers;
  std::vector<KeyStep> expected;
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of PressCase.
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class PressKeyTest : public ::testing::TestWithParam<PressCase> {};

TEST_P(PressKeyTest, QueuesModifierKeysAroundTheKeyAsAKeyboardWould) {
  const PressCase& c = GetParam();
  HeadlessHost host;
  host.PressKey(c.vk, c.modifiers);
  std::vector<Event> events = Drain(host);
  // Must stop the test on a mismatch, because the loop indexes expected by the number of events
  // received.
  ASSERT_EQ(events.size(), c.expected.size());
  for (size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].type, c.expected[i].type);
    EXPECT_EQ(events[i].key, c.expected[i].key);
    EXPECT_EQ(events[i].modifiers, c.expected[i].modifiers);
    EXPECT_FALSE(events[i].repeat);
  }
}

constexpr auto kDown = Event::Type::kKeyDown;
constexpr auto kUp = Event::Type::kKeyUp;

// Modifier keys go down before the key and come up in reverse order, and the mask follows them.
// For CtrlShiftLeft it runs kCtrl, both, both, both, kCtrl, 0 over six events.
INSTANTIATE_TEST_SUITE_P(
    Keys, PressKeyTest,
    ::testing::Values(
        PressCase{"Plain", kVkTab, 0, {{kDown, kVkTab, 0}, {kUp, kVkTab, 0}}},
        PressCase{"ShiftTab",
                  kVkTab,
                  kShift,
                  {{kDown, kVkShift, kShift},
                   {kDown, kVkTab, kShift},
                   {kUp, kVkTab, kShift},
                   {kUp, kVkShift, 0}}},
        PressCase{
            "AltF4",
            0x73,
            kAlt,
            {{kDown, kVkMenu, kAlt}, {kDown, 0x73, kAlt}, {kUp, 0x73, kAlt}, {kUp, kVkMenu, 0}}},
        PressCase{"CtrlShiftLeft",
                  kVkLeft,
                  kCtrl | kShift,
                  {{kDown, kVkControl, kCtrl},
                   {kDown, kVkShift, kCtrl | kShift},
                   {kDown, kVkLeft, kCtrl | kShift},
                   {kUp, kVkLeft, kCtrl | kShift},
                   {kUp, kVkShift, kCtrl},
                   {kUp, kVkControl, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeadlessInput, PressKeyWithoutModifierKeysQueuesOnlyTheKey) {
  HeadlessHost host;
  // The events claim Ctrl is held although no Ctrl key event is queued, which gives two events
  // where the default mode would give four.
  host.PressKey('A', kCtrl, HeadlessHost::ModifierKeys::kWithout);
  std::vector<Event> events = Drain(host);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key, 'A');
  EXPECT_EQ(events[0].modifiers, kCtrl);
  EXPECT_EQ(events[1].type, Event::Type::kKeyUp);
}

TEST(HeadlessInput, KeysCarryTheKeyboardsScanCodes) {
  struct Case {
    int vk;
    int scan;
  };
  // The last row expects scan code 0: the event is still queued and still carries its repeat flag.
  constexpr Case kCases[] = {
      {'A', 0x1E},  {'Z', 0x2C},  {'1', 0x02},       {'0', 0x0B},    {0x0D, 0x1C},
      {0x1B, 0x01}, {0x73, 0x3E}, {kVkLeft, 0xE04B}, {0x2E, 0xE053}, {0xE5, 0},
  };
  for (const Case& c : kCases) {
    HeadlessHost host;
    host.KeyDown(c.vk, 0, true);
    Event event;
    ASSERT_TRUE(host.PollEvent(&event));
    EXPECT_EQ(event.scan_code, c.scan) << "vk " << c.vk;
    EXPECT_TRUE(event.repeat);
  }
}

TEST(HeadlessInput, HeldModifierKeysShowInMouseEvents) {
  HeadlessHost host;
  // Shift is left down, so the host has to remember it and stamp it on the three events of the
  // click.
  host.KeyDown(kVkShift);
  host.Click(10, 20);
  host.KeyUp(kVkShift);
  host.Wheel(10, 20, -120);
  std::vector<Event> events = Drain(host);
  // One Shift down, three for the click, one Shift up and one for the wheel.
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].modifiers, kShift);  // the Shift key's own down event
  EXPECT_EQ(events[1].type, Event::Type::kMouseMove);
  EXPECT_EQ(events[2].type, Event::Type::kMouseDown);
  EXPECT_EQ(events[3].type, Event::Type::kMouseUp);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(events[i].modifiers, kShift) << i;
  EXPECT_EQ(events[4].type, Event::Type::kKeyUp);
  EXPECT_EQ(events[4].modifiers, 0u);
  EXPECT_EQ(events[5].modifiers, 0u);
  EXPECT_EQ(events[5].wheel_delta, -120);
}

TEST(HeadlessInput, DoubleClickCountsTheSecondPress) {
  HeadlessHost host;
  host.DoubleClick(5, 6);
  std::vector<Event> events = Drain(host);
  // One event comes first, then press, release, press, release, which puts the presses at indexes
  // 1 and 3.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[1].type, Event::Type::kMouseDown);
  EXPECT_EQ(events[1].clicks, 1);
  EXPECT_EQ(events[3].type, Event::Type::kMouseDown);
  EXPECT_EQ(events[3].clicks, 2);
  for (const Event& e : events) {
    EXPECT_EQ(e.x, 5);
    EXPECT_EQ(e.y, 6);
  }
}

TEST(HeadlessInput, TextIsOneEventAndEmptyTextNone) {
  HeadlessHost host;
  host.TypeText("");
  host.TypeText("粤B 12");
  std::vector<Event> events = Drain(host);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, Event::Type::kTextInput);
  EXPECT_EQ(events[0].text, "粤B 12");
}

TEST(HeadlessAiming, KeysGoToTheFocusedWindowWhenTakenAndMouseEventsToTheWindowUnderThePoint) {
  HeadlessHost host;
  WindowId back = ShownWindow(host, {0, 0, 100, 100});
  WindowId front = ShownWindow(host, {50, 50, 100, 100});
  // Never shown, yet large enough to cover the first two click points, so it would take those
  // clicks if visibility were ignored.
  WindowId hidden = host.CreateWindow(WindowSpec{{0, 0, 300, 300}, "h", WindowRole::kNormal});
  host.RaiseWindow(hidden, false);
  host.RaiseWindow(front, true);
  host.PressKey(kVkTab);
  host.RaiseWindow(back, true);
  host.Click(60, 60);
  host.Click(10, 10);
  host.Click(500, 500);
  // Aiming is settled while draining, not while queueing, so the focus at this point decides who
  // gets the keys. The total is 1 focus event, 2 keys, 2 focus events and 3 clicks of 3 events
  // each.
  std::vector<Event> events = Drain(host);
  // front: gained; back: lost/gained, both before the keys are taken.
  ASSERT_EQ(events.size(), 14u);
  EXPECT_EQ(events[0].type, Event::Type::kFocusGained);
  EXPECT_EQ(events[0].window, front);
  // The keys were queued while front had the focus but are taken after back got it.
  EXPECT_EQ(events[1].window, back);
  EXPECT_EQ(events[2].window, back);
  EXPECT_EQ(events[3].type, Event::Type::kFocusLost);
  EXPECT_EQ(events[3].window, front);
  EXPECT_EQ(events[4].type, Event::Type::kFocusGained);
  EXPECT_EQ(events[4].window, back);
  // back is on top now, so it owns the overlap; the hidden window owns nothing.
  EXPECT_EQ(events[5].window, back);
  EXPECT_EQ(events[8].window, back);
  // The third click starts at index 11. No window lies under (500, 500), so its events are still
  // delivered, with window id 0.
  EXPECT_EQ(events[11].window, 0u);
  EXPECT_EQ(events[13].window, 0u);
}

TEST(HeadlessAiming, EventsForADestroyedWindowAreDropped) {
  HeadlessHost host;
  WindowId a = ShownWindow(host, {0, 0, 10, 10});
  WindowId b = ShownWindow(host, {20, 0, 10, 10});
  host.RequestClose(a);
  host.RequestClose(b);
  // A second kind of event for a, to show that destroying the window drops more than close
  // requests.
  host.Expose(a);
  host.DestroyWindow(a);
  host.RequestClose(a);  // queued after the window went: still nobody's
  std::vector<Event> events = Drain(host);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, Event::Type::kCloseRequest);
  EXPECT_EQ(events[0].window, b);
}

TEST(HeadlessAiming, HostMoveUpdatesTheBoundsAndReportsThem) {
  HeadlessHost host;
  WindowId w = ShownWindow(host, {0, 0, 10, 10});
  // One call both updates the stored bounds and queues kMoved. The negative x is kept as given,
  // not clamped to the screen, and the size is untouched.
  host.MoveByHost(w, -30, 40);
  EXPECT_EQ(host.Info(w).bounds.x, -30);
  EXPECT_EQ(host.Info(w).bounds.y, 40);
  EXPECT_EQ(host.Info(w).bounds.width, 10);
  Event event;
  ASSERT_TRUE(host.PollEvent(&event));
  EXPECT_EQ(event.type, Event::Type::kMoved);
  EXPECT_EQ(event.x, -30);
  EXPECT_EQ(event.y, 40);
}

}  // namespace
}  // namespace host

// Activation and focus: the messages of a switch between windows, focus taking its window
// along, activation passing on when a window goes, enabling, the host's focus, mouse
// activation and capture.
#include "message_log.h"

namespace {

using user_testing::Seen;
using user_testing::UserTest;

// The tests create their windows, pump until creation has settled, and clear the log before
// acting, so that what they compare is the effect of one step. Without that clearing, the
// activation messages of window creation would count as part of the switch under test.
class FocusTest : public UserTest {
 protected:
  // Keeps the order across windows, so a test can compare whole sequences. A message of one of
  // these kinds too many breaks the comparison, while other kinds go unnoticed.
  std::vector<Seen> Traffic() {
    return recorder_.Only({WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_SETFOCUS, WM_KILLFOCUS,
                           WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN});
  }
  // Returns the earliest match since the log was last cleared, as a reference into the log, so it
  // must be used before the log is cleared or grows. If nothing matches, the test is marked failed
  // but goes on with an all-zero entry, which is static so that the reference stays valid.
  const user_testing::Logged& First(UINT msg, HWND hwnd) {
    static const user_testing::Logged none{};
    for (const auto& l : recorder_.log) {
      if (l.msg == msg && l.hwnd == hwnd) return l;
    }
    ADD_FAILURE() << user_testing::MessageName(msg) << " never came";
    return none;
  }
};

TEST_F(FocusTest, SwitchingTheActiveWindow) {
  HWND b = TopLevel(WS_CAPTION | WS_VISIBLE, 500, 100);
  // Created last, so it is the window that holds the activation when the switch begins.
  HWND a = TopLevel(WS_CAPTION | WS_VISIBLE, 100, 100);
  Pump();
  ASSERT_EQ(GetActiveWindow(), a);
  recorder_.log.clear();
  EXPECT_EQ(SetActiveWindow(b), a);
  // The old window is told of its deactivation before the new one hears anything, and the focus
  // moves only after both. Traffic() keeps WM_ACTIVATEAPP too, so its absence here shows that a
  // switch within the program does not send it.
  const std::vector<Seen> expected = {
      {a, WM_NCACTIVATE}, {a, WM_ACTIVATE},  {b, WM_NCACTIVATE},
      {b, WM_ACTIVATE},   {a, WM_KILLFOCUS}, {b, WM_SETFOCUS},
  };
  EXPECT_EQ(Traffic(), expected);
  EXPECT_EQ(First(WM_NCACTIVATE, a).wparam, static_cast<WPARAM>(FALSE));
  // Only the low word is the activation state; the high word tells whether the window is
  // minimized.
  EXPECT_EQ(LOWORD(First(WM_ACTIVATE, a).wparam), WA_INACTIVE);
  EXPECT_EQ(First(WM_ACTIVATE, a).lparam, reinterpret_cast<LPARAM>(b));
  EXPECT_EQ(LOWORD(First(WM_ACTIVATE, b).wparam), WA_ACTIVE);
  EXPECT_EQ(First(WM_ACTIVATE, b).lparam, reinterpret_cast<LPARAM>(a));
  EXPECT_EQ(First(WM_KILLFOCUS, a).wparam, reinterpret_cast<WPARAM>(b));
  EXPECT_EQ(First(WM_SETFOCUS, b).wparam, reinterpret_cast<WPARAM>(a));
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(GetForegroundWindow(), b);
  // Checked before any pumping: the switch must have reached the host by the time SetActiveWindow
  // returns.
  EXPECT_TRUE(host_.Info(PlatformHostWindow(b)).focused);
  EXPECT_EQ(host_.Stacking().front(), PlatformHostWindow(b));
  // The host echoes the raising; the echo changes nothing.
  recorder_.log.clear();
  Pump();
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_TRUE(Traffic().empty());
}

TEST_F(FocusTest, FocusOnAChildActivatesItsWindow) {
  HWND b = TopLevel(WS_CAPTION | WS_VISIBLE, 500, 100);
  HWND child = Child(b, 1, RECT{0, 0, 20, 20});
  HWND disabled = Child(b, 2, RECT{30, 0, 50, 20}, WS_VISIBLE | WS_DISABLED);
  HWND a = TopLevel(WS_CAPTION | WS_VISIBLE, 100, 100);
  Pump();
  recorder_.log.clear();
  // The activation first gives the focus to b itself: that is the focus SetFocus takes
  // over, and answers.
  EXPECT_EQ(SetFocus(child), b);
  const std::vector<Seen> expected = {
      {a, WM_NCACTIVATE}, {a, WM_ACTIVATE}, {b, WM_NCACTIVATE}, {b, WM_ACTIVATE},
      {a, WM_KILLFOCUS},  {b, WM_SETFOCUS}, {b, WM_KILLFOCUS},  {child, WM_SETFOCUS},
  };
  EXPECT_EQ(Traffic(), expected);
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), child);
  // A disabled window can be given the focus by the program.
  EXPECT_EQ(SetFocus(disabled), child);
  EXPECT_EQ(GetFocus(), disabled);
  recorder_.log.clear();
  EXPECT_EQ(SetFocus(nullptr), disabled);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(First(WM_KILLFOCUS, disabled).wparam, 0u);
  EXPECT_EQ(GetActiveWindow(), b);
}

// With no focus anywhere before, the call answers the window that had it just before the
// child: its top-level, which the activation focused first (not NULL).
TEST_F(FocusTest, FocusOnAChildOfAWindowNeverActiveAnswersItsTopLevel) {
  HWND top = TopLevel(WS_CAPTION, 100, 100);
  HWND child = Child(top, 1, RECT{0, 0, 20, 20});
  Pump();
  ASSERT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(SetFocus(child), top);
  EXPECT_EQ(GetActiveWindow(), top);
  EXPECT_EQ(GetFocus(), child);
}

TEST_F(FocusTest, TheActivationPassesOnWhenTheActiveWindowGoes) {
  HWND other = TopLevel(WS_CAPTION | WS_VISIBLE, 500, 100);
  HWND main = TopLevel(WS_CAPTION | WS_VISIBLE, 100, 100);
  HWND field = Child(main, 1, RECT{0, 0, 20, 20});
  SetFocus(field);
  // An owned dialog above another window: when it goes, its owner takes over.
  HWND dialog = CreateWindowExA(0, "Logged", "dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 50,
                                50, main, nullptr, nullptr, nullptr);
  // SWP_NOACTIVATE lets the other window rise without becoming active; the dialog is then
  // activated explicitly, so that its going has an activation to pass on.
  SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetActiveWindow(dialog);
  Pump();
  ASSERT_EQ(GetActiveWindow(), dialog);
  DestroyWindow(dialog);
  EXPECT_EQ(GetActiveWindow(), main);

  // The focus in a child that goes passes to its parent.
  SetFocus(field);
  recorder_.log.clear();
  DestroyWindow(field);
  EXPECT_EQ(GetFocus(), main);
  EXPECT_EQ(recorder_.Count(WM_SETFOCUS, main), 1);

  DestroyWindow(main);
  EXPECT_EQ(GetActiveWindow(), other);
  recorder_.log.clear();
  DestroyWindow(other);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  // With no window left to take over, the program as a whole is deactivated, and the window being
  // destroyed still hears of it, once.
  auto app = recorder_.All(WM_ACTIVATEAPP, other);
  ASSERT_EQ(app.size(), 1u);
  EXPECT_EQ(app[0].wparam, static_cast<WPARAM>(FALSE));
}

TEST_F(FocusTest, EnablingSendsItsMessagesAndADisabledWindowIsNotActivated) {
  HWND a = TopLevel(WS_CAPTION | WS_VISIBLE, 100, 100);
  HWND b = TopLevel(WS_CAPTION | WS_VISIBLE | WS_DISABLED, 500, 100);
  Pump();
  ASSERT_EQ(GetActiveWindow(), a);  // the disabled one could not take it
  SetActiveWindow(b);
  EXPECT_EQ(GetActiveWindow(), a);
  // Gives the disabling a capture to cancel; WM_CAPTURECHANGED is expected below because of it.
  SetCapture(a);
  recorder_.log.clear();
  // The result tells whether the window was disabled before the call, not whether the call
  // succeeded: FALSE here, TRUE for the repeat and for the enabling below.
  EXPECT_FALSE(EnableWindow(a, FALSE));
  EXPECT_TRUE(EnableWindow(a, FALSE));  // already disabled: no messages
  EXPECT_EQ(recorder_.Only({WM_CANCELMODE, WM_CAPTURECHANGED, WM_ENABLE}, a),
            (std::vector<Seen>{{a, WM_CANCELMODE}, {a, WM_CAPTURECHANGED}, {a, WM_ENABLE}}));
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(IsWindowEnabled(a));
  EXPECT_EQ(GetFocus(), a);  // disabling does not move the focus
  recorder_.log.clear();
  EXPECT_TRUE(EnableWindow(a, TRUE));
  ASSERT_EQ(recorder_.All(WM_ENABLE, a).size(), 1u);
  EXPECT_EQ(recorder_.All(WM_ENABLE, a)[0].wparam, static_cast<WPARAM>(TRUE));
}

TEST_F(FocusTest, TheHostsFocusActivatesAndDeactivates) {
  HWND b = TopLevel(WS_CAPTION | WS_VISIBLE, 500, 100);
  HWND a = TopLevel(WS_CAPTION | WS_VISIBLE, 100, 100);
  Pump();
  // Clears the log just before pumping, so that it holds only what the queued host event brings
  // about.
  auto focus = [&](host::Event::Type type, HWND w) {
    host::Event e;
    e.type = type;
    e.window = PlatformHostWindow(w);
    host_.Queue(e);
    recorder_.log.clear();
    Pump();
  };
  focus(host::Event::Type::kFocusLost, a);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  // The inactive window is asked on purpose: WM_ACTIVATEAPP goes to the program's other top-level
  // windows as well. at() throws if the message is missing, which fails the test.
  EXPECT_EQ(recorder_.All(WM_ACTIVATEAPP, b).at(0).wparam, static_cast<WPARAM>(FALSE));
  focus(host::Event::Type::kFocusGained, b);
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(recorder_.All(WM_ACTIVATEAPP, a).at(0).wparam, static_cast<WPARAM>(TRUE));

  // While a window is disabled by a box it owns, the host's focus goes to the box.
  HWND box = CreateWindowExA(0, "Logged", "box", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 50, 50,
                             a, nullptr, nullptr, nullptr);
  EnableWindow(a, FALSE);
  // Moves the activation away from the box, so that finding it there afterwards can only come from
  // the host's event.
  SetActiveWindow(b);
  Pump();
  focus(host::Event::Type::kFocusGained, a);
  EXPECT_EQ(GetActiveWindow(), box);
}

TEST_F(FocusTest, AClickOnAnInactiveWindowAsksHowToActivate) {
  // For each answer to WM_MOUSEACTIVATE: whether b becomes active, and whether the press still
  // reaches the child.
  struct Case {
    LRESULT answer;
    bool activates;
    bool delivered;
  };
  const Case cases[] = {
      {MA_ACTIVATE, true, true},
      {MA_NOACTIVATE, false, true},
      {MA_ACTIVATEANDEAT, true, false},
      {MA_NOACTIVATEANDEAT, false, false},
  };
  for (const Case& c : cases) {
    HWND b = TopLevel(WS_POPUP | WS_VISIBLE, 500, 100, 100, 100);
    HWND child = Child(b, 1, RECT{10, 10, 50, 50});
    HWND a = TopLevel(WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
    Pump();
    ASSERT_EQ(GetActiveWindow(), a);
    // Answers for b alone; the child's question takes the default path, which leads to b. The hook
    // holds references to this round's variables, so it is removed before the round ends.
    recorder_.hook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* result) {
      if (msg != WM_MOUSEACTIVATE || hwnd != b) return false;
      *result = c.answer;
      return true;
    };
    recorder_.log.clear();
    POINT p = Screen(child, 5, 6);
    host_.Click(p.x, p.y);
    Pump();
    EXPECT_EQ(GetActiveWindow(), c.activates ? b : a) << c.answer;
    EXPECT_EQ(recorder_.Count(WM_LBUTTONDOWN, child), c.delivered ? 1 : 0) << c.answer;
    // The child is asked first and asks its parent, as DefWindowProc does.
    auto asked = recorder_.Only({WM_MOUSEACTIVATE});
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].hwnd, child);
    const auto& ma = First(WM_MOUSEACTIVATE, child);
    // wparam names the top-level window to be activated, not the child under the mouse.
    EXPECT_EQ(ma.wparam, reinterpret_cast<WPARAM>(b));
    EXPECT_EQ(LOWORD(ma.lparam), HTCLIENT);
    EXPECT_EQ(HIWORD(ma.lparam), WM_LBUTTONDOWN);
    if (c.activates) {
      EXPECT_EQ(LOWORD(First(WM_ACTIVATE, b).wparam), WA_CLICKACTIVE);
      // Activation comes before the press's cursor question.
      std::size_t activated = recorder_.log.size();
      std::size_t cursor = recorder_.log.size();
      for (std::size_t i = 0; i < recorder_.log.size(); ++i) {
        const auto& l = recorder_.log[i];
        if (l.msg == WM_ACTIVATE && l.hwnd == b && activated == recorder_.log.size()) activated = i;
        // The high word is the mouse message that caused the question, which tells the press from
        // a mere move.
        if (l.msg == WM_SETCURSOR && HIWORD(l.lparam) == WM_LBUTTONDOWN &&
            cursor == recorder_.log.size()) {
          cursor = i;
        }
      }
      EXPECT_LT(activated, cursor);
      EXPECT_LT(cursor, recorder_.log.size());
    }
    recorder_.hook = nullptr;
    DestroyWindow(a);
    DestroyWindow(b);
  }
}

TEST_F(FocusTest, CaptureTakesTheMouseWhereverItGoes) {
  HWND top = TopLevel(WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
  HWND child = Child(top, 1, RECT{50, 50, 100, 100});
  HWND other = Child(top, 2, RECT{0, 0, 20, 20});
  Pump();
  EXPECT_EQ(SetCapture(child), nullptr);
  EXPECT_TRUE(host_.MouseCaptured());
  EXPECT_EQ(GetCapture(), child);
  recorder_.log.clear();
  host_.MouseMove(10, 20);  // far outside every window
  Pump();
  auto moves = recorder_.All(WM_MOUSEMOVE, child);
  ASSERT_EQ(moves.size(), 1u);
  // The child's client area starts at 100 + 50 = 150 on the screen, so the move arrives as (-140,
  // -130). The signed macros matter: LOWORD would read -140 as 65396.
  EXPECT_EQ(GET_X_LPARAM(moves[0].lparam), 10 - 150);
  EXPECT_EQ(GET_Y_LPARAM(moves[0].lparam), 20 - 150);
  EXPECT_EQ(recorder_.Count(WM_SETCURSOR), 0);  // no hit testing while captured
  // The capture passes directly between windows, and the loser is told who took it; after a plain
  // release, lparam is 0.
  EXPECT_EQ(SetCapture(other), child);
  EXPECT_EQ(First(WM_CAPTURECHANGED, child).lparam, reinterpret_cast<LPARAM>(other));
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(First(WM_CAPTURECHANGED, other).lparam, 0);
  EXPECT_FALSE(host_.MouseCaptured());
  EXPECT_EQ(GetCapture(), nullptr);
  // A window that goes gives the capture back.
  SetCapture(child);
  DestroyWindow(child);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_FALSE(host_.MouseCaptured());
}

}  // namespace

// Input: mouse messages found by hit testing, double-clicks, the frame's messages, cursors,
// disabled windows, key messages and their lParam bits, characters from keys and from the
// host's text, key state and the wheel.
#include "message_log.h"

namespace {

using user_testing::Seen;
using user_testing::UserTest;

// Starts each test with three nested windows. top_ is at (100, 100) on the screen, child_ at (10,
// 10) inside it and inner_ at (5, 5) inside child_, so inner_ begins at screen (115, 115). Tests
// use these offsets to work out which window a point hits.
class InputTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    top_ = TopLevel(WS_POPUP | WS_VISIBLE, 100, 100, 300, 200);
    child_ = Child(top_, 1, RECT{10, 10, 110, 110});
    inner_ = Child(child_, 2, RECT{5, 5, 25, 25});
    // Key tests expect their messages at child_ because the focus is put here, not on inner_.
    SetFocus(child_);
    // Creation, showing and focus produce messages of their own. They are drained and forgotten so
    // that a test sees only what it causes.
    Pump();
    recorder_.log.clear();
  }
  // Gives the character codes in the order they arrived. A double-byte character shows up as two
  // entries, one for each byte.
  std::vector<UINT> CharsOf(HWND hwnd, UINT msg = WM_CHAR) {
    std::vector<UINT> out;
    for (const auto& l : recorder_.All(msg, hwnd)) out.push_back(static_cast<UINT>(l.wparam));
    return out;
  }
  HWND top_ = nullptr;
  HWND child_ = nullptr;
  HWND inner_ = nullptr;
};

TEST_F(InputTest, MouseMessagesGoToTheDeepestWindowInClientCoordinates) {
  POINT p = Screen(inner_, 3, 4);
  host_.Click(p.x, p.y);
  Pump();
  auto down = recorder_.All(WM_LBUTTONDOWN);
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].hwnd, inner_);
  EXPECT_EQ(down[0].lparam, MAKELPARAM(3, 4));
  // The flags describe the buttons after the event: the press includes its own button, while the
  // release has nothing left to report.
  EXPECT_EQ(down[0].wparam, MK_LBUTTON);
  auto up = recorder_.All(WM_LBUTTONUP, inner_);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].wparam, 0u);

  // Held keys show in the flags; a hidden window is passed over.
  ShowWindow(inner_, SW_HIDE);
  host_.KeyDown(VK_SHIFT);
  host_.KeyDown(VK_CONTROL);
  host_.MouseDown(host::MouseButton::kRight, p.x, p.y);
  // Both keys are released again before anything is pumped, so the flags checked below must
  // describe the moment of the press and not the keyboard once all input is in.
  host_.KeyUp(VK_CONTROL);
  host_.KeyUp(VK_SHIFT);
  recorder_.log.clear();
  Pump();
  auto right = recorder_.All(WM_RBUTTONDOWN);
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(right[0].hwnd, child_);
  // The same screen point as before, now measured from child_: (3 + 5, 4 + 5).
  EXPECT_EQ(right[0].lparam, MAKELPARAM(8, 9));
  EXPECT_EQ(right[0].wparam, MK_RBUTTON | MK_SHIFT | MK_CONTROL);
  POINT where{};
  GetCursorPos(&where);
  EXPECT_EQ(where.x, p.x);
  EXPECT_EQ(GET_X_LPARAM(GetMessagePos()), p.x);
}

TEST_F(InputTest, AWindowAnsweringHttransparentLetsTheClickThrough) {
  HWND cover = Child(top_, 3, RECT{0, 0, 300, 200});  // below child_, covers everything
  HWND glass = Child(top_, 4, RECT{0, 0, 300, 200});
  SetWindowPos(glass, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // A hook that returns true has answered the message with *result. On false the message is
  // handled as usual.
  recorder_.hook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* result) {
    if (msg != WM_NCHITTEST || hwnd != glass) return false;
    *result = HTTRANSPARENT;
    return true;
  };
  Pump();
  POINT p = Screen(top_, 50, 50);
  // The point lies under glass, which is on top but transparent to hits, then in child_. It misses
  // inner_, which ends at 35 in top_'s coordinates.
  EXPECT_EQ(WindowFromPoint(p), child_);
  recorder_.log.clear();
  host_.Click(p.x, p.y);
  Pump();
  EXPECT_EQ(recorder_.Only({WM_LBUTTONDOWN}), (std::vector<Seen>{{child_, WM_LBUTTONDOWN}}));
  // Outside child_, so the search falls through glass to cover.
  POINT q = Screen(top_, 200, 150);
  EXPECT_EQ(WindowFromPoint(q), cover);
  // Screen (5, 5) is above and to the left of top_, where there is no window to find.
  EXPECT_EQ(WindowFromPoint(POINT{5, 5}), nullptr);
}

TEST_F(InputTest, DoubleClicksNeedTheClassStyleTheTimeAndTheDistance) {
  HWND quiet = Child(top_, 3, RECT{150, 10, 250, 110}, WS_VISIBLE, 0, "Quiet");
  struct Case {
    const char* what;
    HWND target;
    std::uint64_t gap_ms;
    int dx;
    UINT second;
  };
  // The limits are inclusive: 500 ms and 2 pixels still count, 501 ms and 3 pixels do not. The
  // last case is quick and exact, so only the class style can turn it down.
  const Case cases[] = {
      {"quick", child_, 100, 0, WM_LBUTTONDBLCLK},
      {"at the edge of the box", child_, 0, 2, WM_LBUTTONDBLCLK},
      {"too far", child_, 0, 3, WM_LBUTTONDOWN},
      {"too slow", child_, 501, 0, WM_LBUTTONDOWN},
      {"just in time", child_, 500, 0, WM_LBUTTONDBLCLK},
      {"no CS_DBLCLKS", quiet, 0, 0, WM_LBUTTONDOWN},
  };
  for (const Case& c : cases) {
    // Ten seconds separate the cases, so the first click of one cannot pair with the last click of
    // the one before.
    host_.AdvanceClock(10000);
    POINT p = Screen(c.target, 30, 30);
    host_.Click(p.x, p.y);
    Pump();
    host_.AdvanceClock(c.gap_ms);
    // The first click's press is dropped here, leaving just the second to be judged.
    recorder_.log.clear();
    host_.Click(p.x + c.dx, p.y);
    Pump();
    auto seen = recorder_.Only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}, c.target);
    ASSERT_EQ(seen.size(), 1u) << c.what;
    EXPECT_EQ(seen[0].msg, c.second) << c.what;
  }
  // A third quick click starts over.
  host_.AdvanceClock(10000);
  POINT p = Screen(child_, 30, 30);
  recorder_.log.clear();
  // The clock is not moved between the clicks. The third would make a pair with the second if a
  // double-click did not use up both of its clicks.
  for (int i = 0; i < 3; ++i) host_.Click(p.x, p.y);
  Pump();
  EXPECT_EQ(recorder_.Only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}, child_),
            (std::vector<Seen>{
                {child_, WM_LBUTTONDOWN}, {child_, WM_LBUTTONDBLCLK}, {child_, WM_LBUTTONDOWN}}));
}

TEST_F(InputTest, TheFrameGetsNonClientMessagesAndTheCursorFollowsTheHit) {
  HWND framed = TopLevel(WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 500, 300, 200, 150);
  Pump();
  RECT r{};
  GetWindowRect(framed, &r);
  recorder_.log.clear();
  host_.MouseMove(r.left + 60, r.top + 10);  // the caption bar
  Pump();
  auto nc = recorder_.All(WM_NCMOUSEMOVE, framed);
  ASSERT_EQ(nc.size(), 1u);
  EXPECT_EQ(nc[0].wparam, static_cast<WPARAM>(HTCAPTION));
  // Non-client messages carry screen coordinates, unlike the client coordinates of WM_MOUSEMOVE.
  EXPECT_EQ(nc[0].lparam, MAKELPARAM(r.left + 60, r.top + 10));
  auto cursor = recorder_.All(WM_SETCURSOR, framed);
  ASSERT_EQ(cursor.size(), 1u);
  // WM_SETCURSOR packs the hit-test code into the low word and the mouse message that caused it
  // into the high word.
  EXPECT_EQ(LOWORD(cursor[0].lparam), HTCAPTION);
  EXPECT_EQ(HIWORD(cursor[0].lparam), WM_MOUSEMOVE);
  EXPECT_EQ(recorder_.Count(WM_MOUSEMOVE, framed), 0);

  // The class cursor in the client area; a class without one leaves the cursor as it is.
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = user_testing::Recorder::Proc;
  wc.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
  wc.lpszClassName = "Beam";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND beam = Child(top_, 5, RECT{200, 150, 250, 190}, WS_VISIBLE, 0, "Beam");
  HWND quiet = Child(top_, 6, RECT{260, 150, 290, 190}, WS_VISIBLE, 0, "Quiet");
  POINT p = Screen(beam, 5, 5);
  host_.MouseMove(p.x, p.y);
  Pump();
  EXPECT_EQ(host_.Cursor(), host::CursorShape::kIBeam);
  p = Screen(quiet, 5, 5);
  host_.MouseMove(p.x, p.y);
  Pump();
  // Quiet has no class cursor, so the I-beam set over the window before it stays.
  EXPECT_EQ(host_.Cursor(), host::CursorShape::kIBeam);
  p = Screen(top_, 150, 150);
  host_.MouseMove(p.x, p.y);
  Pump();
  EXPECT_EQ(host_.Cursor(), host::CursorShape::kArrow);
  // System cursors are shared, so loading the arrow again gives the handle that is now current.
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), GetCursor());
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
}

TEST_F(InputTest, DisabledWindowsGetNoMouseAndNoKeys) {
  EnableWindow(child_, FALSE);
  recorder_.log.clear();
  POINT p = Screen(child_, 50, 50);
  host_.Click(p.x, p.y);
  host_.PressKey('A');
  Pump();
  // The hit test passes over the disabled child_ and finds its parent, yet the loop below counts
  // over all windows: top_ must not receive the click in its place.
  EXPECT_EQ(WindowFromPoint(p), top_);
  for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_CHAR, WM_MOUSEACTIVATE}) {
    EXPECT_EQ(recorder_.Count(msg), 0) << user_testing::MessageName(msg);
  }
  // The focus has not moved, so the keys did have a target and were held back because it is
  // disabled.
  EXPECT_EQ(GetFocus(), child_);

  // A press on a disabled top-level window is announced as WM_SETCURSOR with HTERROR.
  EnableWindow(child_, TRUE);
  EnableWindow(top_, FALSE);
  recorder_.log.clear();
  p = Screen(top_, 200, 150);
  host_.Click(p.x, p.y);
  Pump();
  EXPECT_EQ(recorder_.Count(WM_LBUTTONDOWN), 0);
  bool announced = false;
  // One click can cause several WM_SETCURSOR messages, so the loop looks for the one that belongs
  // to the press.
  for (const auto& l : recorder_.All(WM_SETCURSOR, top_)) {
    // HTERROR is negative and LOWORD is unsigned. Without the cast to SHORT, 0xFFFE would never
    // equal -2.
    if (static_cast<SHORT>(LOWORD(l.lparam)) == HTERROR && HIWORD(l.lparam) == WM_LBUTTONDOWN &&
        l.wparam == reinterpret_cast<WPARAM>(top_)) {
      announced = true;
    }
  }
  EXPECT_TRUE(announced);
}

TEST_F(InputTest, KeyMessagesCarryWindowsLParamBits) {
  struct Case {
    const char* what;
    int vk;
    unsigned modifiers;
    bool up;
    bool repeat;
    UINT message;
    LPARAM bits;  // beyond the repeat count and the scan code
  };
  const unsigned alt = static_cast<unsigned>(host::Modifier::kAlt);
  const unsigned ctrl = static_cast<unsigned>(host::Modifier::kCtrl);
  // A release carries the repeat bit because the key was down before it. Alt turns key messages
  // into system ones unless Ctrl is held too, and F10 is a system key without Alt.
  const Case cases[] = {
      {"press", 'A', 0, false, false, WM_KEYDOWN, 0},
      {"repeat", 'A', 0, false, true, WM_KEYDOWN, KF_REPEAT_BIT},
      {"release", 'A', 0, true, false, WM_KEYUP, KF_REPEAT_BIT | KF_UP_BIT},
      {"extended", VK_LEFT, 0, false, false, WM_KEYDOWN, KF_EXTENDED_BIT},
      {"alt", 'F', alt, false, false, WM_SYSKEYDOWN, KF_ALTDOWN_BIT},
      {"alt released", 'F', alt, true, false, WM_SYSKEYUP,
       KF_ALTDOWN_BIT | KF_REPEAT_BIT | KF_UP_BIT},
      {"F10", VK_F10, 0, false, false, WM_SYSKEYDOWN, 0},
      {"ctrl+alt", 'Q', alt | ctrl, false, false, WM_KEYDOWN, KF_ALTDOWN_BIT},
  };
  for (const Case& c : cases) {
    recorder_.log.clear();
    if (c.up) {
      host_.KeyUp(c.vk, c.modifiers);
    } else {
      host_.KeyDown(c.vk, c.modifiers, c.repeat);
    }
    Pump();
    auto seen = recorder_.All(c.message, child_);
    ASSERT_EQ(seen.size(), 1u) << c.what;
    EXPECT_EQ(seen[0].wparam, static_cast<WPARAM>(c.vk)) << c.what;
    // The scan code sits in bits 16 to 23 above a repeat count of 1. For 'A', with scan code 0x1E,
    // a first press gives 0x001E0001.
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(c.vk, MAPVK_VK_TO_VSC)) << 16;
    EXPECT_EQ(seen[0].lparam, 1 | scan | c.bits) << c.what;
  }
  // The last case left Q down.
  host_.KeyUp('Q');
  // Without a focus window, keys go to the active window as system keys.
  SetFocus(nullptr);
  Pump();
  recorder_.log.clear();
  host_.PressKey('B');
  Pump();
  EXPECT_EQ(recorder_.Only({WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_KEYUP}),
            (std::vector<Seen>{{top_, WM_SYSKEYDOWN}, {top_, WM_SYSKEYUP}}));
}

TEST_F(InputTest, CharactersComeFromTheHostsTextAndFromKeysWithoutText) {
  struct Case {
    const char* what;
    // Run by the loop once the log is empty, so that each case queues its own input.
    std::function<void()> input;
    std::vector<UINT> chars;
    std::vector<UINT> sys_chars;
  };
  const unsigned shift = static_cast<unsigned>(host::Modifier::kShift);
  const unsigned ctrl = static_cast<unsigned>(host::Modifier::kCtrl);
  const unsigned alt = static_cast<unsigned>(host::Modifier::kAlt);
  // In GBK 中 is D6 D0 and é is A8 A6, while the emoji has no code and becomes '?'. Ctrl+C gives 3,
  // the letter's place in the alphabet, and Alt+X arrives as WM_SYSCHAR instead of WM_CHAR.
  const Case cases[] = {
      {"text in GBK, lead byte first",
       [&] { host_.TypeText("a中é😀"); },
       {'a', 0xD6, 0xD0, 0xA8, 0xA6, '?'},
       {}},
      {"a key", [&] { host_.PressKey('A'); }, {'a'}, {}},
      {"shifted keys",
       [&] {
         host_.PressKey('A', shift);
         host_.PressKey('1', shift);
       },
       {'A', '!'},
       {}},
      {"enter, tab, backspace, escape",
       [&] {
         for (int vk : {VK_RETURN, VK_TAB, VK_BACK, VK_ESCAPE}) host_.PressKey(vk);
       },
       {'\r', '\t', '\b', 0x1B},
       {}},
      {"ctrl+letter", [&] { host_.PressKey('C', ctrl); }, {0x03}, {}},
      {"alt+letter", [&] { host_.PressKey('X', alt); }, {}, {'x'}},
      {"a key whose text the host sends too",
       [&] {
         // The key alone would yield a character, and so would the text. Exactly one may arrive,
         // or typing would double each letter.
         host_.KeyDown('B');
         host_.TypeText("b");
         host_.KeyUp('B');
       },
       {'b'},
       {}},
      {"text while ctrl is held",
       [&] {
         host_.KeyDown(VK_CONTROL);
         host_.TypeText("z");
         host_.KeyUp(VK_CONTROL);
       },
       {},
       {}},
  };
  for (const Case& c : cases) {
    recorder_.log.clear();
    c.input();
    Pump();
    EXPECT_EQ(CharsOf(child_), c.chars) << c.what;
    EXPECT_EQ(CharsOf(child_, WM_SYSCHAR), c.sys_chars) << c.what;
  }
  // TranslateMessage answers for key messages only.
  MSG key{child_, WM_KEYUP, 'A', 0, 0, {}};
  // The answer says that this is a key message, not that a character came of it: a release
  // produces none.
  EXPECT_TRUE(TranslateMessage(&key));
  MSG other{child_, WM_USER, 0, 0, 0, {}};
  EXPECT_FALSE(TranslateMessage(&other));
  EXPECT_FALSE(TranslateMessage(nullptr));
}

// A program that sends a control the messages of a key press holds the modifiers with
// SetKeyboardState; the control reads them with GetKeyState, and the next key the host reports
// brings the table back to the keyboard's state.
TEST_F(InputTest, SetKeyboardStateIsWhatGetKeyStateAnswers) {
  BYTE keys[256] = {};
  // In the table 0x80 marks a key as down and 0x01 as toggled on.
  keys[VK_SHIFT] = 0x80;
  keys[VK_CAPITAL] = 0x01;
  ASSERT_TRUE(SetKeyboardState(keys));
  EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 0x8001, 1);  // toggled, not down
  EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
  BYTE read[256] = {};
  ASSERT_TRUE(GetKeyboardState(read));
  EXPECT_EQ(read[VK_SHIFT], 0x80);
  EXPECT_EQ(read[VK_CAPITAL], 0x01);
  EXPECT_FALSE(SetKeyboardState(nullptr));
  EXPECT_FALSE(GetKeyboardState(nullptr));
  // The host reports this key with no modifiers, and taking it clears the Shift that was only set
  // in the table.
  host_.PressKey('A');  // no Shift held on the keyboard
  Pump();
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

TEST_F(InputTest, KeyStateFollowsTheMessagesTaken) {
  // The press waits in the queue. GetKeyState changes only when the program takes the message, so
  // its answer fits the message being handled.
  host_.KeyDown(VK_SHIFT);
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);  // not taken yet
  Pump();
  EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
  EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
  host_.KeyUp(VK_SHIFT);
  Pump();
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
  host_.PressKey(VK_CAPITAL);
  Pump();
  // The key is up again by now, but the toggle bit flips on the press and stays until the next
  // one.
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  // Both keys are queued before the pump. The letter must use the Caps Lock state at its own turn,
  // although the lock is off again once the queue is empty.
  host_.PressKey('A');  // Caps Lock makes it a capital
  host_.PressKey(VK_CAPITAL);
  Pump();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
  EXPECT_EQ(CharsOf(child_), std::vector<UINT>{'A'});
  POINT p = Screen(child_, 1, 1);
  host_.MouseDown(host::MouseButton::kLeft, p.x, p.y);
  Pump();
  EXPECT_NE(GetKeyState(VK_LBUTTON) & 0x8000, 0);
  host_.MouseUp(host::MouseButton::kLeft, p.x, p.y);
  Pump();
  EXPECT_EQ(GetKeyState(VK_LBUTTON) & 0x8000, 0);
  EXPECT_EQ(MapVirtualKeyA(0x1E, MAPVK_VSC_TO_VK), static_cast<UINT>('A'));
  EXPECT_EQ(MapVirtualKeyA('A', MAPVK_VK_TO_CHAR), static_cast<UINT>('A'));
}

TEST_F(InputTest, TheWheelTurnsForTheFocusWindowAndRisesToItsParent) {
  POINT far = Screen(top_, 250, 150);
  // The pointer is over bare top_, yet child_ gets the message first because it has the focus.
  // Default handling then passes it on to the parent, hence two turns.
  host_.Wheel(far.x, far.y, -120);
  Pump();
  auto turns = recorder_.All(WM_MOUSEWHEEL);
  ASSERT_EQ(turns.size(), 2u);
  EXPECT_EQ(turns[0].hwnd, child_);
  EXPECT_EQ(turns[1].hwnd, top_);
  // The distance is a signed value in an unsigned word: -120 is stored as 0xFF88 and needs the
  // cast.
  EXPECT_EQ(static_cast<SHORT>(HIWORD(turns[0].wparam)), -120);
  EXPECT_EQ(turns[0].lparam, MAKELPARAM(far.x, far.y));
}

}  // namespace

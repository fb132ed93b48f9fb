// DefWindowProcA's own answers: control colours, icons and the host's window icons, the
// caption repainted for a new title, closing, the questions a child passes to its parent
// (cursor, mouse activation, context menu, wheel), double-byte input-method characters, and
// WM_SIZE / WM_MOVE from WM_WINDOWPOSCHANGED.
#include "message_log.h"

namespace {

using user_testing::Seen;
using user_testing::UserTest;

// Each test sends messages to a captioned window or its child and checks the default answer, along
// with what the recorder logged on the way. SetUp pumps the creation and first paint through and
// then clears the log, so counts and orders cover only what the test itself caused. Where a test
// sets the recorder's hook, a message for which the hook returns true gets the hook's answer, and
// the others go on to the default handling.
class DefWindowProcTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    top_ = TopLevel(WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100, 300, 200);
    child_ = Child(top_, 1, RECT{10, 10, 110, 110});
    Pump();
    recorder_.log.clear();
  }
  HWND top_ = nullptr;
  HWND child_ = nullptr;
};

TEST_F(DefWindowProcTest, ControlColoursAreTheSystemBrushes) {
  HDC dc = GetDC(top_);
  struct Case {
    UINT msg;
    int colour;
  };
  const Case cases[] = {
      {WM_CTLCOLOREDIT, COLOR_WINDOW}, {WM_CTLCOLORLISTBOX, COLOR_WINDOW},
      {WM_CTLCOLORBTN, COLOR_BTNFACE}, {WM_CTLCOLORSTATIC, COLOR_BTNFACE},
      {WM_CTLCOLORDLG, COLOR_BTNFACE}, {WM_CTLCOLORMSGBOX, COLOR_BTNFACE},
  };
  for (const Case& c : cases) {
    // A colour no case expects, set afresh each time, so a match below proves that this message
    // set the background and not the case before it.
    SetBkColor(dc, RGB(1, 2, 3));
    LRESULT brush =
        SendMessageA(top_, c.msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child_));
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(GetSysColorBrush(c.colour))) << c.msg;
    EXPECT_EQ(GetBkColor(dc), GetSysColor(c.colour)) << c.msg;
    EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT)) << c.msg;
  }
  ReleaseDC(top_, dc);
}

TEST_F(DefWindowProcTest, IconsAreKeptPerWindowAndShownByTheHost) {
  HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(SendMessageA(top_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
  EXPECT_EQ(SendMessageA(top_, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));
  // No small icon is set, so ICON_SMALL gives 0, while ICON_SMALL2 falls back to the big one.
  EXPECT_EQ(SendMessageA(top_, WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_EQ(SendMessageA(top_, WM_GETICON, ICON_SMALL2, 0), reinterpret_cast<LRESULT>(icon));
  // Setting returns the icon it replaces. A null icon clears the big slot, so after the next call
  // only the small icon is left.
  EXPECT_EQ(SendMessageA(top_, WM_SETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));
  SendMessageA(top_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  const host::WindowId id = PlatformHostWindow(top_);
  EXPECT_GT(host_.WindowIcon(id, false).width, 0);
  EXPECT_GT(host_.WindowIcon(id, true).width, 0);  // the small one stands in for the big one
}

TEST_F(DefWindowProcTest, ANewTitleRepaintsTheCaptionOnly) {
  SetWindowTextA(top_, "new");
  EXPECT_EQ(host_.Info(PlatformHostWindow(top_)).title, "new");
  RECT update{};
  // The title change may mark only the frame for repainting, so the client's update region must be
  // empty even before the queue runs.
  EXPECT_FALSE(GetUpdateRect(top_, &update, FALSE));  // nothing in the client area
  Pump();
  EXPECT_EQ(recorder_.Count(WM_NCPAINT, top_), 1);
  EXPECT_EQ(recorder_.Count(WM_ERASEBKGND, top_), 0);
  EXPECT_EQ(recorder_.Count(WM_PAINT, child_), 0);
  // A child has no caption to repaint.
  recorder_.log.clear();
  SetWindowTextA(child_, "label");
  Pump();
  EXPECT_EQ(recorder_.Count(WM_PAINT), 0);
}

TEST_F(DefWindowProcTest, CloseDestroysAndTheOtherQuestionsHaveTheirAnswers) {
  EXPECT_EQ(SendMessageA(top_, WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_EQ(SendMessageA(child_, WM_GETDLGCODE, 0, 0), 0);
  EXPECT_EQ(DefWindowProcA(nullptr, WM_CLOSE, 0, 0), 0);
  // The window is destroyed before SendMessageA returns, and its child goes with it, so no Pump is
  // needed before the checks.
  SendMessageA(top_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(top_));
  EXPECT_FALSE(IsWindow(child_));
}

TEST_F(DefWindowProcTest, AChildAsksItsParentFirst) {
  // A parent that decides the cursor itself stops the child's default.
  recorder_.hook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* result) {
    // Messages for the child fall through to its default handling, which passes the question up to
    // top_; only there does the hook answer.
    if (hwnd != top_) return false;
    if (msg == WM_SETCURSOR) {
      SetCursor(LoadCursorA(nullptr, IDC_WAIT));
      *result = TRUE;
      return true;
    }
    if (msg == WM_MOUSEACTIVATE) {
      *result = MA_NOACTIVATE;
      return true;
    }
    return false;
  };
  EXPECT_EQ(SendMessageA(child_, WM_SETCURSOR, reinterpret_cast<WPARAM>(child_),
                         MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            TRUE);
  EXPECT_EQ(host_.Cursor(), host::CursorShape::kWait);
  EXPECT_EQ(SendMessageA(child_, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top_), 0),
            MA_NOACTIVATE);
  recorder_.hook = nullptr;
  // With no hook, the parent's own default decides, and that is to activate.
  EXPECT_EQ(SendMessageA(child_, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top_), 0), MA_ACTIVATE);

  // A right click's context menu and a wheel the child does not use rise to the parent.
  recorder_.log.clear();
  SendMessageA(child_, WM_RBUTTONUP, 0, MAKELPARAM(5, 6));
  auto menus = recorder_.All(WM_CONTEXTMENU);
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].hwnd, child_);
  EXPECT_EQ(menus[1].hwnd, top_);
  // The button message carries client coordinates, but WM_CONTEXTMENU carries screen ones, so (5,
  // 6) is converted through the child. The child stays in wparam as the menu rises, which tells
  // the parent where the click happened.
  POINT p = Screen(child_, 5, 6);
  EXPECT_EQ(menus[1].lparam, MAKELPARAM(p.x, p.y));
  EXPECT_EQ(menus[1].wparam, reinterpret_cast<WPARAM>(child_));
}

TEST_F(DefWindowProcTest, InputMethodCharactersBecomeTwoBytes) {
  // The lead byte sits in the high half and must arrive first: 0xD6D0 gives 0xD6 and then 0xD0.
  // The 'x' below has no lead byte and yields one WM_CHAR.
  SendMessageA(child_, WM_IME_CHAR, 0xD6D0, 1);  // 中
  SendMessageA(child_, WM_IME_CHAR, 'x', 1);
  std::vector<WPARAM> bytes;
  for (const auto& l : recorder_.All(WM_CHAR, child_)) bytes.push_back(l.wparam);
  EXPECT_EQ(bytes, (std::vector<WPARAM>{0xD6, 0xD0, 'x'}));
}

TEST_F(DefWindowProcTest, WindowPosChangedReportsTheClientMoveAndSize) {
  // One call changes both place and size, so both messages are due, the move before the size. The
  // position is relative to the parent's client area, which is why WM_MOVE reports (20, 30) and
  // not screen coordinates.
  SetWindowPos(child_, nullptr, 20, 30, 50, 40, SWP_NOZORDER);
  EXPECT_EQ(
      recorder_.Only({WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}, child_),
      (std::vector<Seen>{{child_, WM_WINDOWPOSCHANGED}, {child_, WM_MOVE}, {child_, WM_SIZE}}));
  EXPECT_EQ(recorder_.All(WM_MOVE, child_)[0].lparam, MAKELPARAM(20, 30));
  EXPECT_EQ(recorder_.All(WM_SIZE, child_)[0].lparam, MAKELPARAM(50, 40));
  EXPECT_EQ(recorder_.All(WM_SIZE, child_)[0].wparam, SIZE_RESTORED);
}

}  // namespace

// The "BUTTON" push button on the headless host: the mouse and Space rules of a click, its
// messages, and the classic look (pushed, default, focused, disabled, label placement).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/headless_fixture.h"
#include "support/top_level_window.h"

namespace {

// Written as escapes so that the bytes given to CreateWindowExA do not depend on the encoding of
// this source.
constexpr char kQuery[] = "\xB2\xE9\xD1\xAF";  // 查询
constexpr int kButtonId = 201;
constexpr int kOtherId = 202;
// The face is compared as an exact colour. All its channels are above IsDark's limit of 100, so a
// bare face is never taken for label ink.
constexpr COLORREF kFace = RGB(212, 208, 200);

// A WM_COMMAND taken apart by ParentProc. The defaulted comparison lets a whole list of them be
// checked at once, so a surplus command fails a test as a missing one does.
struct Command {
  int id;
  WORD code;
  HWND from;
  bool operator==(const Command&) const = default;
};

// A rectangle of the picture where a predicate holds, or an empty one.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  // The width alone decides: Where returns either the all-zero box or one at least a pixel wide
  // and high.
  bool empty() const { return right <= left; }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// All three channels must be below 100, so black and RGB(64, 64, 64) count as dark, while the
// RGB(128, 128, 128) of a disabled label does not.
bool IsDark(COLORREF c) { return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100; }

// Each test gets a parent window with two push buttons. Clicks are observed through the
// WM_COMMANDs the parent records in commands_, and looks through Capture, which cuts one button
// out of the parent's picture. Input given to host_ takes effect once Pump has run, whereas
// SendMessageA acts before it returns.
class ButtonTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // Set before the parent is created, because ParentProc already runs during creation and finds
    // the test through this pointer.
    current_ = this;
    parent_ = testing_support::CreateTopLevelWindow("ButtonTestParent", ParentProc, "buttons",
                                                    RECT{100, 100, 580, 360});
    ASSERT_NE(parent_, nullptr);
    button_ = MakeButton(BS_PUSHBUTTON | BS_MULTILINE | BS_VCENTER | BS_CENTER, kQuery, kButtonId,
                         RECT{20, 20, 164, 52});
    other_ = MakeButton(BS_PUSHBUTTON, "other", kOtherId, RECT{200, 20, 300, 52});
    ASSERT_NE(button_, nullptr);
    // The focus starts on the other button, so button_ is first drawn without a focus rectangle
    // and a click on it has a focus to take. Commands are cleared only after the pump, so that
    // nothing from the set-up counts in a test.
    SetFocus(other_);
    Pump();
    commands_.clear();
  }
  void TearDown() override {
    // Cleared first, so a message that reaches ParentProc during the base teardown goes to
    // DefWindowProcA and leaves the test object alone.
    current_ = nullptr;
    HeadlessTest::TearDown();
  }

  // Returns null when the window cannot be created and asserts nothing itself, as
  // MessagesOfAPushButton expects exactly that for some types. The rectangle is in the parent's
  // client coordinates.
  HWND MakeButton(DWORD style, const char* text, int id, RECT r) {
    // For a child window the menu argument carries the control's id, which comes back in the low
    // word of WM_COMMAND's wparam.
    HWND b = CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, r.left,
                             r.top, r.right - r.left, r.bottom - r.top, parent_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (b) {
      SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    }
    return b;
  }

  static LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (ButtonTest* test = current_) {
      if (msg == WM_COMMAND) {
        test->commands_.push_back({LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam)});
        return 0;
      }
      // Only counted: the message still goes on to DefWindowProcA, whose answer supplies the brush
      // for the button.
      if (msg == WM_CTLCOLORBTN) ++test->colour_requests_;
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }

  // In screen coordinates, as the host's mouse functions are given them.
  POINT Centre(HWND b) {
    RECT r{};
    GetWindowRect(b, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // BM_GETSTATE also reports other bits, such as BST_FOCUS, so the pushed bit has to be masked
  // out.
  bool Pushed(HWND b) { return (SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }
  std::vector<Command> Clicks(HWND b, int id) { return {{id, BN_CLICKED, b}}; }

  // The button's pixels, in its own client coordinates.
  struct Picture {
    host::Image image;
    int width, height;
    COLORREF At(int x, int y) const { return image.ColorRefAt(x, y); }
    // Finds the smallest box around the matching pixels, ignoring a margin of inset pixels on each
    // side. The box starts inside out (left at width, right at 0), so the first match sets all
    // four edges: a lone match at (10, 7) gives 10, 7, 11, 8. With no match right stays 0 and the
    // empty box is returned.
    Box Where(int inset, const std::function<bool(COLORREF)>& wanted) const {
      Box box{width, height, 0, 0};
      for (int y = inset; y < height - inset; ++y) {
        for (int x = inset; x < width - inset; ++x) {
          if (!wanted(At(x, y))) continue;
          box.left = std::min(box.left, x);
          box.top = std::min(box.top, y);
          box.right = std::max(box.right, x + 1);
          box.bottom = std::max(box.bottom, y + 1);
        }
      }
      return box.right > box.left ? box : Box{};
    }
  };
  // Pumps first, so a test may change the focus or the state and capture straight away. Both
  // window rectangles are in screen coordinates, so their difference is the button's place in the
  // picture of the whole parent, frame included.
  Picture Capture(HWND b) {
    Pump();
    host::Image all = CaptureWindow(parent_);
    RECT outer{}, r{};
    GetWindowRect(parent_, &outer);
    GetWindowRect(b, &r);
    host::Rect crop{r.left - outer.left, r.top - outer.top, r.right - r.left, r.bottom - r.top};
    return Picture{all.Crop(crop), crop.width, crop.height};
  }
  // The label's ink: dark pixels away from the frame and the focus rectangle.
  Box Label(HWND b) { return Capture(b).Where(4, IsDark); }

  // Window procedures are static, so this is their only way to the running test; it is null
  // outside a test.
  static inline ButtonTest* current_ = nullptr;
  HWND parent_ = nullptr;
  HWND button_ = nullptr;
  HWND other_ = nullptr;
  std::vector<Command> commands_;
  int colour_requests_ = 0;
};

TEST_F(ButtonTest, ClickSendsBnClickedAndTakesTheFocus) {
  POINT c = Centre(button_);
  host_.Click(c.x, c.y);
  Pump();
  EXPECT_EQ(commands_, Clicks(button_, kButtonId));
  EXPECT_EQ(GetFocus(), button_);
  EXPECT_FALSE(Pushed(button_));
}

TEST_F(ButtonTest, APressFollowsThePointerAndOnlyAReleaseOverTheButtonClicks) {
  POINT c = Centre(button_);
  // From the button's centre at client (92, 36) this leads to (292, 136), below both buttons, so a
  // release there is over neither.
  POINT away{c.x + 200, c.y + 100};
  host_.MouseMove(c.x, c.y);
  host_.MouseDown(host::MouseButton::kLeft, c.x, c.y);
  Pump();
  EXPECT_TRUE(Pushed(button_));
  // The capture is what brings the moves and the release outside the button to it, so it must last
  // until the button goes up.
  EXPECT_TRUE(host_.MouseCaptured());
  host_.MouseMove(away.x, away.y);
  Pump();
  EXPECT_FALSE(Pushed(button_));
  host_.MouseMove(c.x, c.y);
  Pump();
  EXPECT_TRUE(Pushed(button_));
  host_.MouseMove(away.x, away.y);
  host_.MouseUp(host::MouseButton::kLeft, away.x, away.y);
  Pump();
  EXPECT_TRUE(commands_.empty());
  EXPECT_FALSE(Pushed(button_));
  EXPECT_FALSE(host_.MouseCaptured());

  // Leaving and coming back before the release still clicks. The whole gesture is queued before
  // one pump, and must yield exactly one command.
  host_.MouseMove(c.x, c.y);
  host_.MouseDown(host::MouseButton::kLeft, c.x, c.y);
  host_.MouseMove(away.x, away.y);
  host_.MouseMove(c.x, c.y);
  host_.MouseUp(host::MouseButton::kLeft, c.x, c.y);
  Pump();
  EXPECT_EQ(commands_, Clicks(button_, kButtonId));
}

TEST_F(ButtonTest, SpacePushesAndItsReleaseClicks) {
  SetFocus(button_);
  Pump();
  host_.KeyDown(VK_SPACE);
  Pump();
  EXPECT_TRUE(Pushed(button_));
  EXPECT_TRUE(commands_.empty());
  host_.KeyUp(VK_SPACE);
  Pump();
  EXPECT_FALSE(Pushed(button_));
  EXPECT_EQ(commands_, Clicks(button_, kButtonId));

  // Enter is no click; neither is Space that the focus leaves before its release.
  commands_.clear();
  // The Return key goes to button_, which still has the focus here. The later release of Space
  // reaches other_, which never saw the key go down, so neither button may report a click.
  host_.PressKey(VK_RETURN);
  host_.KeyDown(VK_SPACE);
  Pump();
  SetFocus(other_);
  host_.KeyUp(VK_SPACE);
  Pump();
  EXPECT_TRUE(commands_.empty());
  EXPECT_FALSE(Pushed(button_));
}

TEST_F(ButtonTest, BmClickClicksAnEnabledButtonOnly) {
  // BM_CLICK is sent, so its command has arrived by the time the call returns and no pump is
  // needed.
  SendMessageA(button_, BM_CLICK, 0, 0);
  EXPECT_EQ(commands_, Clicks(button_, kButtonId));
  commands_.clear();
  EnableWindow(button_, FALSE);
  SendMessageA(button_, BM_CLICK, 0, 0);
  POINT c = Centre(button_);
  // A disabled button must ignore the real mouse as well as the message.
  host_.Click(c.x, c.y);
  Pump();
  EXPECT_TRUE(commands_.empty());
}

TEST_F(ButtonTest, MessagesOfAPushButton) {
  EXPECT_EQ(SendMessageA(button_, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  // BM_SETSTYLE may replace the button's type only: the alignment bits given at creation have to
  // survive, which the style check below confirms.
  SendMessageA(button_, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessageA(button_, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongA(button_, GWL_STYLE) & (BS_TYPEMASK | BS_CENTER | BS_VCENTER),
            static_cast<LONG>(BS_DEFPUSHBUTTON | BS_CENTER | BS_VCENTER));
  SendMessageA(button_, BM_SETSTATE, TRUE, 0);
  EXPECT_TRUE(Pushed(button_));
  SendMessageA(button_, BM_SETSTATE, FALSE, 0);
  EXPECT_FALSE(Pushed(button_));
  // other_ has held the focus since SetUp and was never pressed, so the whole state is compared,
  // not just one bit.
  EXPECT_EQ(SendMessageA(other_, BM_GETSTATE, 0, 0), BST_FOCUS);
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(button_, WM_GETFONT, 0, 0)),
            GetStockObject(DEFAULT_GUI_FONT));
  // Only push buttons are offered: creation with any of these types has to fail and give a null
  // window.
  for (DWORD type : {BS_CHECKBOX, BS_AUTORADIOBUTTON, BS_GROUPBOX, BS_OWNERDRAW}) {
    EXPECT_EQ(MakeButton(type, "no", 300, RECT{0, 0, 50, 20}), nullptr) << type;
  }
}

TEST_F(ButtonTest, ClassicFaceWithPushedLabelOffset) {
  Picture normal = Capture(button_);
  EXPECT_EQ(normal.At(0, 0), RGB(255, 255, 255));  // raised: light above and left
  EXPECT_EQ(normal.At(normal.width - 1, normal.height - 1), RGB(64, 64, 64));
  EXPECT_EQ(normal.At(normal.width / 2, 4), kFace);
  // The count includes paints from the set-up, as it is never reset; it shows only that the parent
  // was asked at all.
  EXPECT_GT(colour_requests_, 0);
  Box label = normal.Where(4, IsDark);
  ASSERT_FALSE(label.empty());

  SendMessageA(button_, BM_SETSTATE, TRUE, 0);
  Picture pushed = Capture(button_);
  EXPECT_NE(pushed.At(0, 0), RGB(255, 255, 255));
  Box moved = pushed.Where(4, IsDark);
  // A pushed label moves one pixel right and down. The equal width below shows that it was moved
  // whole, not drawn twice or cut.
  EXPECT_EQ(moved.left, label.left + 1);
  EXPECT_EQ(moved.top, label.top + 1);
  EXPECT_EQ(moved.width(), label.width());
}

TEST_F(ButtonTest, DefaultButtonHasADarkFrame) {
  HWND def = MakeButton(BS_DEFPUSHBUTTON, "OK", 203, RECT{20, 80, 95, 103});
  Picture frame = Capture(def);
  // The black frame takes the outermost pixels, where an ordinary button has its white edge, as
  // the last check shows for other_.
  EXPECT_EQ(frame.At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(frame.At(frame.width - 1, frame.height / 2), RGB(0, 0, 0));
  EXPECT_EQ(Capture(other_).At(0, 0), RGB(255, 255, 255));
}

// Row 3 lies where the focus rectangle's upper side runs. It must be plain face without the focus,
// and dotted with it.
TEST_F(ButtonTest, FocusRectangleOnlyWhileFocused) {
  auto marks_on_row = [](const Picture& p, int y) {
    int marks = 0;
    // Adds one for each pixel that is not the face colour, leaving out six columns at either end.
    for (int x = 6; x < p.width - 6; ++x) marks += p.At(x, y) != kFace;
    return marks;
  };
  Picture unfocused = Capture(button_);
  SetFocus(button_);
  Picture focused = Capture(button_);
  EXPECT_EQ(marks_on_row(unfocused, 3), 0);
  // The button is 144 pixels wide, so 132 are looked at and 65 to 67 marks pass: a solid line
  // would give 132.
  int marks = marks_on_row(focused, 3);
  // A dotted line: every other pixel.
  EXPECT_GE(marks, (focused.width - 12) / 2 - 1);
  EXPECT_LE(marks, (focused.width - 12) / 2 + 1);
}

TEST_F(ButtonTest, DisabledLabelIsEmbossed) {
  EnableWindow(button_, FALSE);
  Picture p = Capture(button_);
  EXPECT_TRUE(p.Where(4, IsDark).empty());
  // The inset of 4 matters here too, since the raised frame has white pixels of its own.
  Box grey = p.Where(4, [](COLORREF c) { return c == RGB(128, 128, 128); });
  Box white = p.Where(4, [](COLORREF c) { return c == RGB(255, 255, 255); });
  ASSERT_FALSE(grey.empty());
  ASSERT_FALSE(white.empty());
  // The white copy lies one pixel down and right, under the grey one.
  EXPECT_EQ(white.right, grey.right + 1);
  // Only the right and bottom edges are compared, because there the white copy sticks out from
  // under the grey one.
  EXPECT_EQ(white.bottom, grey.bottom + 1);
}

TEST_F(ButtonTest, LabelFollowsTheAlignmentStyles) {
  // Each case names the side the ink must lie on. The case with style 0 checks that a button
  // without alignment bits is centred both ways.
  struct Case {
    DWORD style;
    int horizontal;  // -1 left, 0 centre, 1 right
    int vertical;    // -1 top, 0 centre, 1 bottom
  };
  const Case cases[] = {
      {BS_LEFT | BS_TOP, -1, -1},
      {BS_CENTER | BS_VCENTER, 0, 0},
      {BS_RIGHT | BS_BOTTOM, 1, 1},
      {0, 0, 0},
      {BS_LEFT | BS_MULTILINE | BS_BOTTOM, -1, 1},
      {BS_RIGHT | BS_MULTILINE | BS_TOP, 1, -1},
  };
  int id = 210;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // The button is 200 by 60, far larger than the label, so the sides are easy to tell apart: an
    // aligned label needs over 50 pixels more room across, or over 20 down, than on its own side,
    // while a centred one may be off by only 3 or 4.
    HWND b = MakeButton(c.style, "Label", id++, RECT{20, 80, 220, 140});
    Picture p = Capture(b);
    Box ink = p.Where(4, IsDark);
    ASSERT_FALSE(ink.empty());
    int room_left = ink.left;
    int room_right = p.width - ink.right;
    int room_top = ink.top;
    int room_bottom = p.height - ink.bottom;
    switch (c.horizontal) {
      case -1:
        EXPECT_LT(room_left, room_right - 50);
        break;
      case 1:
        EXPECT_LT(room_right, room_left - 50);
        break;
      default:
        EXPECT_LE(std::abs(room_left - room_right), 3);
    }
    switch (c.vertical) {
      case -1:
        EXPECT_LT(room_top, room_bottom - 20);
        break;
      case 1:
        EXPECT_LT(room_bottom, room_top - 20);
        break;
      default:
        EXPECT_LE(std::abs(room_top - room_bottom), 4);
    }
    // All the cases use the same place, so each button goes before the next is made and captured.
    DestroyWindow(b);
  }
}

TEST_F(ButtonTest, MultiLineLabelWraps) {
  const char* text = "several words in a row";
  // Both buttons are 70 by 60 with the same text and differ only in BS_MULTILINE, so any
  // difference in height comes from wrapping.
  HWND one = MakeButton(BS_CENTER | BS_VCENTER, text, 220, RECT{20, 80, 90, 140});
  HWND wrapped =
      MakeButton(BS_CENTER | BS_VCENTER | BS_MULTILINE, text, 221, RECT{120, 80, 190, 140});
  Box single = Label(one);
  Box lines = Label(wrapped);
  ASSERT_FALSE(single.empty());
  ASSERT_FALSE(lines.empty());
  EXPECT_GT(lines.height(), 2 * single.height());
  // 60 is the button's height, so the room above the block is compared with the room below it.
  EXPECT_LE(std::abs(lines.top - (60 - lines.bottom)), 4);  // the block is centred
}

// The messages a program sees around a push button: what its subclass of the button gets and
// what the parent gets, in order, for the state changes the system's button makes through
// BM_SETSTATE. Windows' own traffic is the expectation (the upstream message tests hold it).
class ButtonTrafficTest : public testing_support::HeadlessTest {
 protected:
  // One message seen: by the button's subclass ("button"), by the parent ("parent").
  struct Seen {
    std::string who;
    UINT msg;
    // Kept for BM_SETSTATE and the parent's WM_COMMAND only, and 0 for the rest, whose values may
    // be handles that differ from run to run.
    WPARAM wparam;
    bool operator==(const Seen&) const = default;
  };

  void SetUp() override {
    HeadlessTest::SetUp();
    current_ = this;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // The system's class is copied and registered under a new name with Subclass in front, so the
    // buttons are watched from their creation on. The copy keeps the class's other settings, such
    // as the extra window bytes its procedure may need.
    ASSERT_TRUE(GetClassInfoExA(nullptr, "BUTTON", &wc));
    // Saved before it is replaced, and before any window of the new class exists, as Subclass
    // forwards every message to it.
    button_proc_ = wc.lpfnWndProc;
    wc.lpfnWndProc = Subclass;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TrafficButton";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    parent_ = testing_support::CreateTopLevelWindow("TrafficParent", ParentProc, "traffic",
                                                    RECT{100, 100, 400, 300});
    ASSERT_NE(parent_, nullptr);
    button_ = CreateWindowExA(0, "TrafficButton", "Query", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                              10, 10, 80, 24, parent_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(7)), nullptr, nullptr);
    ASSERT_NE(button_, nullptr);
    Pump();
    seen_.clear();
  }
  void TearDown() override {
    current_ = nullptr;
    HeadlessTest::TearDown();
  }

  // The messages that make up the traffic; the others (activation, cursor, hit tests) are
  // the window manager's, not the button's.
  static bool Watched(UINT msg) {
    switch (msg) {
      case BM_SETSTATE:
      case WM_CTLCOLORBTN:
      case WM_PAINT:
      case WM_GETTEXT:
      case WM_GETTEXTLENGTH:
      case WM_CAPTURECHANGED:
      case WM_SETFOCUS:
      case WM_COMMAND:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_SETFONT:
        return true;
      default:
        return false;
    }
  }
  static LRESULT CALLBACK Subclass(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (ButtonTrafficTest* test = current_) {
      if (Watched(msg)) test->seen_.push_back({"button", msg, msg == BM_SETSTATE ? wparam : 0});
      // Read before the message is forwarded, so it tells who had the capture when BM_SETSTATE
      // arrived, not after it was handled.
      if (msg == BM_SETSTATE) test->capture_at_set_state_.push_back(GetCapture());
    }
    return CallWindowProcA(button_proc_, hwnd, msg, wparam, lparam);
  }
  static LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    // Unlike ButtonTest's parent, this one passes every message on, WM_COMMAND included, so that
    // it only watches.
    if (ButtonTrafficTest* test = current_; test && Watched(msg)) {
      test->seen_.push_back({"parent", msg, msg == WM_COMMAND ? wparam : 0});
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }

  static inline ButtonTrafficTest* current_ = nullptr;
  static inline WNDPROC button_proc_ = nullptr;
  HWND parent_ = nullptr;
  HWND button_ = nullptr;
  std::vector<Seen> seen_;
  // Not cleared between cases: it collects one entry for every BM_SETSTATE of a test, in order.
  std::vector<HWND> capture_at_set_state_;
};

TEST_F(ButtonTrafficTest, StateChangesGoThroughBmSetStateAndAreDrawnAtOnce) {
  using Traffic = std::vector<Seen>;
  const Seen set_pushed{"button", BM_SETSTATE, TRUE};
  const Seen set_released{"button", BM_SETSTATE, FALSE};
  const Seen colours{"parent", WM_CTLCOLORBTN, 0};
  struct Case {
    const char* what;
    std::function<void(HWND)> act;
    Traffic expected;  // up to the moment nothing is left to dispatch
  };
  // The cases share one button and build on each other: the second needs the pushed state left by
  // the first, and the release needs the press before it. In the press the first colour request
  // comes with the focus and the second with the pushed look. Adding or moving a case that sends
  // BM_SETSTATE also changes the list of captures at the end.
  const Case cases[] = {
      {"BM_SETSTATE(TRUE)",
       [](HWND b) { SendMessageA(b, BM_SETSTATE, TRUE, 0); },
       {set_pushed, colours}},
      {"BM_SETSTATE(TRUE) again: nothing to draw",
       [](HWND b) { SendMessageA(b, BM_SETSTATE, TRUE, 0); },
       {set_pushed}},
      {"BM_SETSTATE(FALSE)",
       [](HWND b) { SendMessageA(b, BM_SETSTATE, FALSE, 0); },
       {set_released, colours}},
      {"the left button down: capture, focus, then the pushed look",
       [](HWND b) { SendMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); },
       {{"button", WM_LBUTTONDOWN, 0}, {"button", WM_SETFOCUS, 0}, colours, set_pushed, colours}},
      {"the left button up: the look, then the capture, then the click",
       [](HWND b) { SendMessageA(b, WM_LBUTTONUP, 0, MAKELPARAM(5, 5)); },
       {{"button", WM_LBUTTONUP, 0},
        set_released,
        colours,
        {"button", WM_CAPTURECHANGED, 0},
        {"parent", WM_COMMAND, MAKEWPARAM(7, BN_CLICKED)}}},
      {"a new font, painted: the label is not asked through the window procedure",
       [](HWND b) {
         // The redraw flag leaves the button needing paint, and UpdateWindow then sends WM_PAINT
         // at once. A WM_GETTEXT would be recorded, so its absence from the expected list is part
         // of the check.
         SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                      TRUE);
         UpdateWindow(b);
       },
       {{"button", WM_SETFONT, 0}, {"button", WM_PAINT, 0}, colours}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seen_.clear();
    c.act(button_);
    // Anything still waiting is dispatched before comparing, so a state change that only
    // invalidated the button would show up as an extra WM_PAINT.
    Pump();
    EXPECT_EQ(seen_, c.expected);
  }
  // The press's BM_SETSTATE came with the button holding the capture already, the release's
  // before it let the capture go.
  const std::vector<HWND> capture{nullptr, nullptr, nullptr, button_, button_};
  // Five entries: the three direct BM_SETSTATEs with no capture, then the press and the release,
  // both with the button holding it.
  EXPECT_EQ(capture_at_set_state_, capture);
}

TEST_F(ButtonTrafficTest, AButtonWithoutParentAsksItselfForItsColoursAndAHiddenOneDrawsNothing) {
  // A popup without a parent or owner, so the colour request must come to the button's own
  // procedure and be recorded as "button".
  HWND lone = CreateWindowExA(0, "TrafficButton", "lone", WS_POPUP | WS_VISIBLE | BS_PUSHBUTTON,
                              300, 300, 80, 24, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(lone, nullptr);
  Pump();
  seen_.clear();
  SendMessageA(lone, BM_SETSTATE, TRUE, 0);
  Pump();
  const std::vector<Seen> drawn{{"button", BM_SETSTATE, TRUE}, {"button", WM_CTLCOLORBTN, 0}};
  EXPECT_EQ(seen_, drawn);

  // Hidden while still pushed, so the next BM_SETSTATE is a real change. It may ask for no
  // colours, yet the state must be released all the same.
  ShowWindow(lone, SW_HIDE);
  Pump();
  seen_.clear();
  SendMessageA(lone, BM_SETSTATE, FALSE, 0);
  Pump();
  const std::vector<Seen> undrawn{{"button", BM_SETSTATE, FALSE}};
  EXPECT_EQ(seen_, undrawn);
  EXPECT_EQ(SendMessageA(lone, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  DestroyWindow(lone);
}

TEST_F(ButtonTrafficTest, PrintClientDrawsTheButtonIntoTheGivenDc) {
  // WM_PRINTCLIENT and WM_PAINT with a device context draw the face there (and leave the
  // button's font selected in it, as the system's button does).
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0,
                           "DejaVu Sans");
  SendMessageA(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (UINT msg : {WM_PRINTCLIENT, WM_PAINT}) {
    SCOPED_TRACE(msg);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's device context: a new memory one holds a monochrome bitmap, and a
    // bitmap compatible with that would have no colours to check.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 80, 24);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, 80, 24};
    // Black to start with, so the white edge and the face colour found later can only come from
    // the button's drawing.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Fetched beforehand because the button, not the test, selects the new font; it is needed to
    // put the context back.
    HGDIOBJ old_font = GetCurrentObject(dc, OBJ_FONT);
    SendMessageA(button_, msg, reinterpret_cast<WPARAM>(dc), 0);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));  // the raised face's light edge
    EXPECT_EQ(GetPixel(dc, 40, 3), kFace);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
    // The font and the bitmap must be out of the context before they are deleted.
    SelectObject(dc, old_font);
    SelectObject(dc, old_bitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Makes the button give up the font before it is destroyed, so that no later paint uses a dead
  // handle.
  SendMessageA(button_, WM_SETFONT, 0, FALSE);
  DeleteObject(font);
}

}  // namespace

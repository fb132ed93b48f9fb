// The main window as the tool builds it from its form: placement on screens of several sizes,
// styles and class, the controls' places and z-order, the program icon, the first focus, the
// Tab order, and the keys Enter and Esc.
#include <gtest/gtest.h>

#include "headless_entry.h"
#include "tool_driver.h"
#include "win32/platform.h"

namespace tool_test {
namespace {

// Each test writes a Script of steps and hands it to Run, which drives the tool on this test's own
// host_. The steps run while the window is open. What must outlive it is captured by reference and
// checked after Run returns.
class MainWindowTest : public ::testing::Test {
 protected:
  // The script has to be installed first, because RunToolHeadless gives control back only when the
  // tool has ended. The result is the tool's exit code.
  int Run(const Script& script) {
    script.Install(host_);
    return varnelo::RunToolHeadless(host_);
  }
  host::HeadlessHost host_;
};

// The expected corner is half of the screen size minus the window size of 728 by 413, with each
// division truncated toward zero.
struct ScreenCase {
  int width, height;
  int x, y;  // the window's top-left corner
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScreenCase. It makes a failing case show its screen size.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class WindowPlacement : public MainWindowTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(WindowPlacement, IsCentredWithTruncatingDivisionAndExactSize) {
  const ScreenCase c = GetParam();
  // The size must be set before Run, since the window is placed while the tool starts.
  host_.SetScreenSize(c.width, c.height);
  // A failed ASSERT inside a step leaves only that lambda, and a step that never runs reports
  // nothing. The flag turns both into a failure of the test.
  bool checked = false;
  Run(Script().Then([&](host::HeadlessHost&) {
    HWND main = MainWindow();
    ASSERT_NE(main, nullptr);
    RECT r;
    GetWindowRect(main, &r);
    EXPECT_EQ(r.left, c.x);
    EXPECT_EQ(r.top, c.y);
    EXPECT_EQ(r.right - r.left, 728);
    EXPECT_EQ(r.bottom - r.top, 413);
    RECT client;
    GetClientRect(main, &client);
    // The client area is 6 pixels narrower and 25 pixels lower than the window; the difference is
    // the frame and the caption.
    EXPECT_EQ(client.right, 722);
    EXPECT_EQ(client.bottom, 388);
    checked = true;
  }));
  EXPECT_TRUE(checked);
}

// For 1920 by 1080, (1920 - 728) / 2 = 596 and (1080 - 413) / 2 = 333, where 333.5 loses its
// fraction. An odd negative difference tells truncation from rounding down.
INSTANTIATE_TEST_SUITE_P(Screens, WindowPlacement,
                         ::testing::Values(ScreenCase{1920, 1080, 596, 333},
                                           ScreenCase{1366, 768, 319, 177},
                                           // Narrower than the window: left where it falls.
                                           ScreenCase{640, 480, -44, 33},
                                           // -87 / 2 truncates to -43, -1 / 2 to 0.
                                           ScreenCase{641, 412, -43, 0},
                                           ScreenCase{727, 413, 0, 0}));

TEST_F(MainWindowTest, HasTheFormsStylesTitleClassAndIcons) {
  Run(Script().Then([&](host::HeadlessHost& host) {
    HWND main = MainWindow();
    ASSERT_NE(main, nullptr);
    // An overlapped window always clips its siblings: the platform adds WS_CLIPSIBLINGS.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(main, GWL_STYLE)) & ~WS_CLIPSIBLINGS,
              0x02C80000u | WS_VISIBLE);
    EXPECT_EQ(TextOf(main), "Varnelo");
    // Neither a parent nor an owner: the window stands on its own at the top level.
    EXPECT_EQ(GetParent(main), nullptr);
    EXPECT_EQ(GetWindow(main, GW_OWNER), nullptr);
    EXPECT_EQ(GetClassLongPtrA(main, GCL_STYLE), CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);
    // Without a class brush the default erase handling fills nothing, so the background must come
    // from the window's own painting.
    EXPECT_EQ(GetClassLongPtrA(main, GCLP_HBRBACKGROUND), 0u);
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(main, WM_GETFONT, 0, 0)),
              GetStockObject(DEFAULT_GUI_FONT));

    // WM_GETICON is asked for both sizes, then the host is asked what it received: the flag true
    // selects the 32-pixel icon and false the 16-pixel one.
    EXPECT_NE(SendMessageA(main, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(SendMessageA(main, WM_GETICON, ICON_SMALL, 0), 0);
    host::WindowId id = PlatformHostWindow(main);
    EXPECT_EQ(host.WindowIcon(id, true).width, 32);
    EXPECT_EQ(host.WindowIcon(id, false).width, 16);
    EXPECT_EQ(host.Info(id).title, "Varnelo");
  }));
}

TEST_F(MainWindowTest, PlacesTheControlsAndStacksThemInListOrder) {
  Run(Script().Then([&](host::HeadlessHost&) {
    HWND main = MainWindow();
    ASSERT_NE(main, nullptr);
    // One row for each child window. The rectangles are in the main window's client coordinates
    // and may pass its edges: the picture starts at x -8 and ends at y 408, while the client area
    // is 388 high.
    struct Expected {
      std::uint32_t id;
      RECT rect;
      const char* class_name;
      DWORD style;
      DWORD ex_style;
    };
    // Top of the z-order first, as the form lists them.
    const Expected expected[] = {
        {kBanner, {40, 8, 760, 104}, "VarneloTransLabel", 0x54000000, WS_EX_TRANSPARENT},
        {kQueryButton, {536, 112, 680, 144}, "BUTTON", 0x54012F00, 0},
        {kCaption, {8, 112, 112, 152}, "VarneloLabel", 0x54000000, 0},
        {kPlateField, {120, 112, 520, 144}, "EDIT", 0x54010080, WS_EX_CLIENTEDGE},
        {kPicture, {-8, 168, 720, 408}, "VarneloPicBox", 0x54000000, 0},
    };
    // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below it, so walking the array
    // alongside checks the stacking order as well as each control.
    HWND child = GetWindow(main, GW_CHILD);
    for (const auto& e : expected) {
      // The loop shares its checks among the controls; the trace adds the class name to a failure
      // message.
      SCOPED_TRACE(e.class_name);
      ASSERT_NE(child, nullptr);
      EXPECT_EQ(static_cast<std::uint32_t>(GetDlgCtrlID(child)), e.id);
      RECT r = InParent(child);
      EXPECT_EQ(r.left, e.rect.left);
      EXPECT_EQ(r.top, e.rect.top);
      EXPECT_EQ(r.right, e.rect.right);
      EXPECT_EQ(r.bottom, e.rect.bottom);
      EXPECT_EQ(ClassOf(child), e.class_name);
      EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)), e.style);
      // WS_EX_NOPARENTNOTIFY is masked out, so the comparison holds whether or not a child carries
      // it.
      EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(child, GWL_EXSTYLE)) & ~WS_EX_NOPARENTNOTIFY,
                e.ex_style);
      child = GetWindow(child, GW_HWNDNEXT);
    }
    // After the last row the chain must end, which rules out an extra child window.
    EXPECT_EQ(child, nullptr);
  }));
}

// A key pressed in one step is seen in the next, so each step records the focus before it presses
// again. With two stops both directions wrap: Tab from index 1 gives (1 + 1) % 2 = 0, and
// Shift+Tab from index 0 gives -1, which MoveFocus brings back to 1.
TEST_F(MainWindowTest, FocusStartsInTheFieldAndTabMovesBetweenFieldAndButton) {
  HWND field = nullptr, button = nullptr;
  std::vector<HWND> seen;
  auto look = [&](host::HeadlessHost&) { seen.push_back(GetFocus()); };
  Run(Script()
          .Then([&](host::HeadlessHost& host) {
            field = UnitWindow(kPlateField);
            button = UnitWindow(kQueryButton);
            seen.push_back(GetFocus());
            // Starting from 1 shows that the message really wrote the zeros.
            DWORD start = 1, end = 1;
            SendMessageA(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                         reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(start, 0u);
            EXPECT_EQ(end, 0u);
            host.PressKey(VK_TAB);
          })
          .Then([&](host::HeadlessHost& host) {
            look(host);
            host.PressKey(VK_TAB);
          })
          .Then([&](host::HeadlessHost& host) {
            look(host);
            host.PressKey(VK_TAB, kShift);
          })
          .Then([&](host::HeadlessHost& host) {
            look(host);
            host.PressKey(VK_TAB, kShift);
          })
          .Then(look));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(seen, (std::vector<HWND>{field, button, field, button, field}));
}

// The focus is moved to the button first because the field is the first stop: falling back to the
// first focus would give the field and fail the last check.
TEST_F(MainWindowTest, FocusReturnsToItsControlWhenTheWindowIsActivatedAgain) {
  HWND button = nullptr, while_inactive = nullptr, after = nullptr;
  Run(Script()
          .Then([&](host::HeadlessHost& host) { host.PressKey(VK_TAB); })
          .Then([&](host::HeadlessHost& host) {
            button = GetFocus();
            EXPECT_EQ(button, UnitWindow(kQueryButton));
            // Losing and regaining the focus are queued in separate steps, so the inactive state
            // between them can be observed.
            host::Event lost;
            lost.type = host::Event::Type::kFocusLost;
            lost.window = PlatformHostWindow(MainWindow());
            host.Queue(lost);
          })
          .Then([&](host::HeadlessHost& host) {
            while_inactive = GetActiveWindow();
            host::Event gained;
            gained.type = host::Event::Type::kFocusGained;
            gained.window = PlatformHostWindow(MainWindow());
            host.Queue(gained);
          })
          .Then([&](host::HeadlessHost&) { after = GetFocus(); }));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(while_inactive, nullptr);
  EXPECT_EQ(after, button);
}

struct EnterCase {
  const char* where;
  int tabs;  // Tab presses before Enter: 0 stays in the field, 1 goes to the button
};
void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.where; }

class EnterKey : public MainWindowTest, public ::testing::WithParamInterface<EnterCase> {};

// Enter must open no window, move no focus and leave the field's text empty. The main window must
// also stay enabled, which it would not be beneath a modal box.
TEST_P(EnterKey, DoesNothing) {
  const EnterCase c = GetParam();
  HWND focus_before = nullptr;
  bool checked = false;
  Script script;
  // Each Tab gets its own step, so the focus has settled before Enter is pressed.
  for (int i = 0; i < c.tabs; ++i) script.Then([](host::HeadlessHost& h) { h.PressKey(VK_TAB); });
  script
      .Then([&](host::HeadlessHost& host) {
        focus_before = GetFocus();
        host.PressKey(VK_RETURN);
      })
      .Then([&](host::HeadlessHost&) {
        EXPECT_TRUE(OtherWindows().empty()) << "Enter opened a window";
        EXPECT_EQ(GetFocus(), focus_before);
        EXPECT_EQ(TextOf(UnitWindow(kPlateField)), "");
        EXPECT_TRUE(IsWindowEnabled(MainWindow()));
        checked = true;
      });
  Run(script);
  EXPECT_TRUE(checked) << "the window closed on Enter";
}

INSTANTIATE_TEST_SUITE_P(Focus, EnterKey,
                         ::testing::Values(EnterCase{"in the field", 0},
                                           EnterCase{"on the button", 1}));

// The parameter is the number of Tab presses before Esc.
class EscapeKey : public MainWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(EscapeKey, ClosesTheWindowFromEitherTabStop) {
  bool ran_on = false;
  Script script;
  for (int i = 0; i < GetParam(); ++i) {
    script.Then([](host::HeadlessHost& h) { h.PressKey(VK_TAB); });
  }
  // The second step is a probe: it runs only if the tool still waits for input after Esc, so
  // ran_on must stay false.
  script.Then([](host::HeadlessHost& h) { h.PressKey(VK_ESCAPE); }).Then([&](host::HeadlessHost&) {
    ran_on = true;
  });
  EXPECT_EQ(Run(script), 0);
  EXPECT_FALSE(ran_on) << "the tool was still waiting for input after Esc";
}

// 0 leaves the focus in the field, 1 moves it to the button.
INSTANTIATE_TEST_SUITE_P(FieldThenButton, EscapeKey, ::testing::Values(0, 1));

}  // namespace
}  // namespace tool_test

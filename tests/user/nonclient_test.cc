// The non-client area in use: hit tests around the main window, a sizable one and a client
// area that WM_NCCALCSIZE narrowed, the close box with its pushed look, closing by Alt+F4 and
// by a double-click on the caption icon, moving by the caption (and Esc putting it back),
// and a fixed frame that does not resize when its edge is dragged.
#include "frame_test_support.h"

namespace {

using frame_testing::FrameTest;
using frame_testing::kMainHeight;
using frame_testing::kMainWidth;
using frame_testing::Seen;
using frame_testing::Traffic;

LRESULT HitAt(HWND hwnd, POINT window_point) {
  const POINT p = FrameTest::OnScreen(hwnd, window_point.x, window_point.y);
  return SendMessageA(hwnd, WM_NCHITTEST, 0,
                      MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

struct HitCase {
  int x, y;  // window coordinates
  LRESULT hit;
};

TEST_F(FrameTest, HitTestsAroundTheFixedFrameMainWindow) {
  HWND hwnd = MakeMainWindow();
  const int r = kMainWidth - 1;
  const int b = kMainHeight - 1;
  const HitCase cases[] = {
      {0, 0, HTBORDER},
      {1, 200, HTBORDER},
      {2, 200, HTBORDER},
      {r, 200, HTBORDER},
      {r, b, HTBORDER},
      {364, 0, HTBORDER},
      {364, b, HTBORDER},
      {0, b, HTBORDER},
      {364, 2, HTBORDER},
      {364, 3, HTCAPTION},
      {364, 12, HTCAPTION},
      {364, 21, HTCAPTION},
      {3, 10, HTSYSMENU},
      {12, 12, HTSYSMENU},
      {21, 12, HTSYSMENU},
      {23, 12, HTCAPTION},
      {707, 5, HTCLOSE},
      {715, 12, HTCLOSE},
      {722, 18, HTCLOSE},
      {723, 12, HTCAPTION},
      {706, 12, HTCAPTION},  // left of the close box: no maximize box here
      {690, 12, HTCAPTION},
      {675, 12, HTCAPTION},
      {3, 22, HTCLIENT},
      {364, 200, HTCLIENT},
      {724, 409, HTCLIENT},
      {725, 409, HTBORDER},
      {-1, 200, HTNOWHERE},
      {364, -1, HTNOWHERE},
      {kMainWidth, 200, HTNOWHERE},
  };
  for (const HitCase& c : cases) {
    EXPECT_EQ(HitAt(hwnd, POINT{c.x, c.y}), c.hit) << "at (" << c.x << ", " << c.y << ")";
  }
}

TEST_F(FrameTest, HitTestsAroundASizableWindowWithAllButtons) {
  HWND hwnd = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 300, 200);
  Pump();
  const HitCase cases[] = {
      {0, 0, HTTOPLEFT},      {150, 0, HTTOP},           {299, 0, HTTOPRIGHT},
      {0, 100, HTLEFT},       {299, 100, HTRIGHT},       {0, 199, HTBOTTOMLEFT},
      {150, 199, HTBOTTOM},   {299, 199, HTBOTTOMRIGHT}, {3, 100, HTLEFT},
      {0, 15, HTTOPLEFT},     {15, 0, HTTOPLEFT},        {299, 190, HTBOTTOMRIGHT},
      {150, 4, HTCAPTION},    {285, 12, HTCLOSE},        {268, 12, HTMAXBUTTON},
      {250, 12, HTMINBUTTON}, {8, 12, HTSYSMENU},        {150, 100, HTCLIENT},
  };
  for (const HitCase& c : cases) {
    EXPECT_EQ(HitAt(hwnd, POINT{c.x, c.y}), c.hit) << "at (" << c.x << ", " << c.y << ")";
  }
}

WNDPROC narrowed_base = nullptr;

// Takes a band off the client area's left, top and bottom, as a one-line edit field does to
// centre its line: those bands become frame.
LRESULT CALLBACK NarrowedClientProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  LRESULT result = CallWindowProcA(narrowed_base, hwnd, msg, wparam, lparam);
  if (msg == WM_NCCALCSIZE && wparam) {
    RECT& client = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0];
    client.left += 20;
    client.top += 8;
    client.bottom -= 8;
  }
  return result;
}

TEST_F(FrameTest, HitTestsFollowTheClientAreaThatNcCalcSizeLeft) {
  HWND hwnd = MakeWindow(WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 100, 100, 300, 200);
  narrowed_base = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NarrowedClientProc)));
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  RECT client{};
  GetClientRect(hwnd, &client);
  ASSERT_EQ(client.right, 300 - 3 - 3 - 20);  // the subclass's band is really gone
  // Fixed frame 3, caption 19: the styles' client area is (3, 22)-(297, 197).
  const HitCase cases[] = {
      {10, 100, HTBORDER},                         // the left band
      {150, 25, HTBORDER},                         // the top band
      {150, 192, HTBORDER},                        // the bottom band
      {23, 30, HTCLIENT},                          // what is left
      {296, 188, HTCLIENT}, {150, 12, HTCAPTION},  // the frame itself keeps its answers
      {285, 12, HTCLOSE},   {150, 198, HTBORDER},
  };
  for (const HitCase& c : cases) {
    EXPECT_EQ(HitAt(hwnd, POINT{c.x, c.y}), c.hit) << "at (" << c.x << ", " << c.y << ")";
  }
  SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(narrowed_base));
}

TEST_F(FrameTest, MinimizeAndMaximizeHitOnlyWhereTheStylesAskForThem) {
  // Only the maximize box asked for: the pair is drawn, the minimize half is caption.
  HWND hwnd = MakeWindow(WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX | WS_VISIBLE, 0, 0, 0, 300, 200);
  Pump();
  // Fixed frame 3: close 281..297, maximize 263..279, minimize 247..263.
  EXPECT_EQ(HitAt(hwnd, POINT{270, 12}), HTMAXBUTTON);
  EXPECT_EQ(HitAt(hwnd, POINT{255, 12}), HTCAPTION);
}

TEST_F(FrameTest, DraggingTheFixedFrameDoesNotResizeIt) {
  HWND hwnd = MakeMainWindow();
  const RECT before = WindowRect(hwnd);
  struct Drag {
    POINT from;
    POINT to;
  };
  const Drag drags[] = {
      {{1, 200}, {-60, 200}},                                                    // left edge
      {{kMainWidth - 1, 200}, {kMainWidth + 60, 230}},                           // right edge
      {{364, kMainHeight - 1}, {364, kMainHeight + 60}},                         // bottom edge
      {{kMainWidth - 1, kMainHeight - 1}, {kMainWidth + 50, kMainHeight + 50}},  // corner
      {{364, 1}, {364, -40}},                                                    // top edge
  };
  for (const Drag& d : drags) {
    Press(hwnd, d.from.x, d.from.y);
    MoveTo(hwnd, d.to.x, d.to.y);
    Release(hwnd, d.to.x, d.to.y);
    Pump();
    const RECT after = WindowRect(hwnd);
    EXPECT_TRUE(EqualRect(&after, &before))
        << "dragged from (" << d.from.x << ", " << d.from.y << ")";
  }
  EXPECT_EQ(WindowRect(hwnd).right - WindowRect(hwnd).left, kMainWidth);
  EXPECT_EQ(WindowRect(hwnd).bottom - WindowRect(hwnd).top, kMainHeight);
  EXPECT_TRUE(TrafficOf({WM_ENTERSIZEMOVE, WM_SYSCOMMAND}).empty());
}

TEST_F(FrameTest, DraggingTheCaptionMovesTheWindow) {
  HWND hwnd = MakeMainWindow();
  const RECT before = WindowRect(hwnd);
  Press(hwnd, 300, 10);
  host_.MouseMove(before.left + 320, before.top + 15);
  host_.MouseMove(before.left + 340, before.top + 40);
  host_.MouseUp(host::MouseButton::kLeft, before.left + 340, before.top + 40);
  Pump();
  const RECT after = WindowRect(hwnd);
  EXPECT_EQ(after.left, before.left + 40);
  EXPECT_EQ(after.top, before.top + 30);
  EXPECT_EQ(after.right - after.left, kMainWidth);
  EXPECT_EQ(after.bottom - after.top, kMainHeight);
  EXPECT_EQ(host_.Info(PlatformHostWindow(hwnd)).bounds.x, after.left);

  const std::vector<Seen> expected = {
      {WM_SYSCOMMAND, SC_MOVE},
      {WM_ENTERSIZEMOVE, 0},
      {WM_EXITSIZEMOVE, 0},
  };
  EXPECT_EQ(TrafficOf({WM_SYSCOMMAND, WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}), expected);
  EXPECT_FALSE(host_.MouseCaptured());
}

TEST_F(FrameTest, EscapeDuringACaptionDragPutsTheWindowBack) {
  HWND hwnd = MakeMainWindow();
  const RECT before = WindowRect(hwnd);
  Press(hwnd, 300, 10);
  host_.MouseMove(before.left + 400, before.top + 110);
  host_.PressKey(VK_ESCAPE);
  host_.MouseUp(host::MouseButton::kLeft, before.left + 400, before.top + 110);
  Pump();
  const RECT after = WindowRect(hwnd);
  EXPECT_TRUE(EqualRect(&after, &before));
  EXPECT_TRUE(IsWindow(hwnd));  // the Esc went to the drag, not to the window
}

TEST_F(FrameTest, DraggingASizingFrameResizesWithinTheMinimumTrackSize) {
  HWND hwnd = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 300, 200);
  Pump();
  Press(hwnd, 299, 100);
  MoveTo(hwnd, 349, 100);
  Release(hwnd, 349, 100);
  Pump();
  RECT r = WindowRect(hwnd);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right - r.left, 350);
  EXPECT_EQ(r.bottom - r.top, 200);

  // The top-left corner dragged far in: the window stops at the minimum track size.
  Press(hwnd, 0, 0);
  MoveTo(hwnd, 1000, 1000);
  Release(hwnd, 1000, 1000);
  Pump();
  r = WindowRect(hwnd);
  EXPECT_EQ(r.right, 450);
  EXPECT_EQ(r.bottom, 300);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXMINTRACK));
  EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYMINTRACK));
}

TEST_F(FrameTest, SizeCommandNeedsASizingFrameAndTakesArrowKeys) {
  HWND fixed = MakeMainWindow();
  const RECT before = WindowRect(fixed);
  host_.PressKey(VK_RIGHT);
  host_.PressKey(VK_RIGHT);
  host_.PressKey(VK_RETURN);
  SendMessageA(fixed, WM_SYSCOMMAND, SC_SIZE, 0);
  Pump();
  RECT after = WindowRect(fixed);
  EXPECT_TRUE(EqualRect(&after, &before));
  EXPECT_TRUE(TrafficOf({WM_ENTERSIZEMOVE}).empty());

  HWND sizable = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 100, 100, 300, 200);
  Pump();
  // The first Right picks the right edge, the next two move it; Down picks the bottom edge,
  // the next Up moves it back up.
  for (int vk : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_UP, VK_RETURN}) host_.PressKey(vk);
  SendMessageA(sizable, WM_SYSCOMMAND, SC_SIZE, 0);
  after = WindowRect(sizable);
  EXPECT_EQ(after.left, 100);
  EXPECT_EQ(after.top, 100);
  EXPECT_EQ(after.right - after.left, 316);
  EXPECT_EQ(after.bottom - after.top, 192);
}

// The close box's pixels (window coordinates 707..723 x 5..19 on the main window).
std::vector<std::uint32_t> CloseBoxPixels(const host::Image& image) {
  std::vector<std::uint32_t> px;
  for (int y = 5; y < 19; ++y) {
    for (int x = 707; x < 723; ++x) px.push_back(image.At(x, y));
  }
  return px;
}

TEST_F(FrameTest, CloseBoxPushesReleasesAndClosesOnlyWhenReleasedOverIt) {
  HWND hwnd = MakeMainWindow();
  const auto normal = CloseBoxPixels(CaptureWindow(hwnd));

  // Press, move off, come back, move off again and let go there.
  std::vector<std::vector<std::uint32_t>> looks;
  int step = 0;
  host_.SetDriver([&](host::HeadlessHost& h) {
    looks.push_back(CloseBoxPixels(h.CaptureWindow(PlatformHostWindow(hwnd))));
    switch (step++) {
      case 0:
        MoveTo(hwnd, 600, 12);
        return true;
      case 1:
        MoveTo(hwnd, 715, 12);
        return true;
      case 2:
        MoveTo(hwnd, 600, 12);
        Release(hwnd, 600, 12);
        return true;
      default:
        return false;
    }
  });
  Press(hwnd, 715, 12);
  Pump();
  host_.SetDriver(nullptr);
  ASSERT_EQ(looks.size(), 3u);
  EXPECT_NE(looks[0], normal) << "pressed: the box looks pushed";
  EXPECT_EQ(looks[1], normal) << "pointer moved off: the box looks released";
  EXPECT_NE(looks[2], normal) << "pointer back: pushed again";
  EXPECT_TRUE(IsWindow(hwnd)) << "released away from the box: nothing happens";
  EXPECT_EQ(CloseBoxPixels(CaptureWindow(hwnd)), normal);
  EXPECT_TRUE(TrafficOf({WM_SYSCOMMAND, WM_CLOSE}).empty());

  Click(hwnd, 715, 12);
  Pump();
  EXPECT_FALSE(IsWindow(hwnd));
  const std::vector<Seen> expected = {
      {WM_SYSCOMMAND, SC_CLOSE},
      {WM_CLOSE, 0},
      {WM_DESTROY, 0},
  };
  EXPECT_EQ(TrafficOf({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}), expected);
  EXPECT_FALSE(host_.MouseCaptured());
}

TEST_F(FrameTest, AltF4ClosesTheWindowEvenFromAChild) {
  HWND hwnd = MakeMainWindow();
  HWND child = CreateWindowExA(0, frame_testing::kClassName, "", WS_CHILD | WS_VISIBLE, 10, 10, 50,
                               20, hwnd, nullptr, nullptr, nullptr);
  SetFocus(child);
  Pump();
  Traffic().clear();
  host_.PressKey(VK_F4, static_cast<unsigned>(host::Modifier::kAlt));
  Pump();
  EXPECT_FALSE(IsWindow(hwnd));
  const std::vector<Seen> expected = {
      {WM_SYSCOMMAND, SC_CLOSE},
      {WM_CLOSE, 0},
      {WM_DESTROY, 0},  // the main window
      {WM_DESTROY, 0},  // the child
  };
  EXPECT_EQ(TrafficOf({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}), expected);
}

TEST_F(FrameTest, AltAloneAndF10AreEatenWithoutAMenuBar) {
  HWND hwnd = MakeMainWindow();
  host_.PressKey(VK_MENU);
  host_.PressKey(VK_F10);
  Pump();
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_TRUE(frame_testing::MenuWindows().empty());
  for (const Seen& s : TrafficOf({WM_SYSCOMMAND})) EXPECT_EQ(s.wparam, SC_KEYMENU);
  EXPECT_TRUE(TrafficOf({WM_ENTERMENULOOP, WM_CLOSE}).empty());
}

TEST_F(FrameTest, DoubleClickOnTheCaptionIconCloses) {
  HWND hwnd = MakeMainWindow();
  const POINT icon = OnScreen(hwnd, 12, 12);
  host_.DoubleClick(icon.x, icon.y);
  Pump();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(TrafficOf({WM_CLOSE}).empty());
}

TEST_F(FrameTest, CloseRefusedByTheClassStyle) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_NOCLOSE;
  wc.lpfnWndProc = frame_testing::RecordingProc;
  wc.lpszClassName = "NoCloseWindow";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  HWND hwnd = MakeMainWindow("NoCloseWindow");
  Click(hwnd, 715, 12);
  host_.PressKey(VK_F4, static_cast<unsigned>(host::Modifier::kAlt));
  Pump();
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_TRUE(TrafficOf({WM_CLOSE}).empty());
}

}  // namespace

// Scaling: MulDiv's rounding, the classic metrics at each DPI, AdjustWindowRectExForDpi, the
// program's DPI awareness, each window's DPI as the host says it, the frame laid out at it,
// and WM_DPICHANGED when the host's scale changes.
#include <vector>

#include "support/headless_fixture.h"

namespace {

using testing_support::HeadlessTest;

// Without WS_THICKFRAME the frame is the fixed one, 3 pixels at each DPI, so only the caption's
// height changes the sums below. Without WS_VISIBLE a window starts hidden, and a test that
// captures its pixels must show it first.
constexpr DWORD kMainStyle = 0x02C80000;  // WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU

struct MulDivCase {
  int number, numerator, denominator, expected;
};

TEST(MulDiv, RoundsHalvesAwayFromZeroAndFailsWithMinusOne) {
  // The last rows separate the product from the quotient. 0x7FFFFFFF * 2 / 2 passes through a
  // product too big for 32 bits, yet its result fits and is returned. 0x40000000 * 4 / 2 is
  // 0x80000000, one more than an int holds, so it gives -1.
  constexpr MulDivCase kCases[] = {
      {722, 192, 96, 1444},   {722, 120, 96, 903},  // 902.5 rounds up
      {-12, 144, 96, -18},    {1, 144, 96, 2},      // 1.5
      {-1, 144, 96, -2},      {5, 1, 2, 3},
      {-5, 1, 2, -3},         {5, -1, 2, -3},
      {-5, -1, -2, -3},       {7, 3, -2, -11},  // -10.5
      {0, 5, 7, 0},           {1, 1, 0, -1},    // no denominator
      {0x7FFFFFFF, 2, 1, -1},                   // does not fit
      {0x40000000, 4, 2, -1}, {0x7FFFFFFF, 2, 2, 0x7FFFFFFF},
  };
  for (const MulDivCase& c : kCases) {
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
        << c.number << " * " << c.numerator << " / " << c.denominator;
  }
  // The lowest int is spelled as a subtraction because 0x80000000 is an unsigned literal. It must
  // come through whole, although its magnitude has no positive int.
  EXPECT_EQ(MulDiv(-0x7FFFFFFF - 1, 1, 1), -0x7FFFFFFF - 1);
}

struct MetricRow {
  const char* name;
  int index;
  int at[5];  // at 96, 120, 144, 192 and 288 DPI
};
// The order is tied to the columns of MetricRow::at: entry i here belongs to at[i]. The loops
// below run to a literal 5, so a new DPI needs a new column in each row and new loop bounds.
constexpr UINT kDpis[] = {96, 120, 144, 192, 288};

// What Windows (and Wine) answer: what grows with the caption font and the icons scales,
// the border, the edge and the fixed frame do not.
constexpr MetricRow kMetricRows[] = {
    {"border", SM_CXBORDER, {1, 1, 1, 1, 1}},
    {"edge", SM_CYEDGE, {2, 2, 2, 2, 2}},
    {"fixed frame", SM_CXFIXEDFRAME, {3, 3, 3, 3, 3}},
    {"sizing frame", SM_CYSIZEFRAME, {4, 4, 5, 5, 6}},
    {"caption", SM_CYCAPTION, {19, 24, 28, 37, 55}},
    {"caption button", SM_CXSIZE, {18, 23, 27, 36, 54}},
    {"caption button height", SM_CYSIZE, {18, 23, 27, 36, 54}},
    {"icon", SM_CXICON, {32, 40, 48, 64, 96}},
    {"small icon", SM_CYSMICON, {16, 20, 24, 32, 48}},
    {"small caption", SM_CYSMCAPTION, {16, 20, 24, 31, 46}},
    {"menu bar", SM_CYMENU, {19, 24, 28, 37, 55}},
    {"cursor", SM_CXCURSOR, {32, 32, 48, 64, 64}},
    {"focus border", SM_CXFOCUSBORDER, {1, 1, 1, 1, 1}},
    {"double-click box", SM_CXDOUBLECLK, {4, 4, 4, 4, 4}},
};

// Registers a window class whose procedure logs each WM_DPICHANGED. A test sets the host's scale,
// creates windows, changes the scale, pumps the messages and then reads the log. The procedure is
// a static callback with no fixture to reach, so the log and the switch for its behaviour are
// function-local statics. They outlive a test, which is why SetUp resets both.
class DpiTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DpiTest::Proc;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = "DpiTestWindow";
    RegisterClassExA(&wc);
    seen().clear();
    apply_suggested() = true;
  }

  struct DpiChange {
    HWND hwnd;
    WPARAM wparam;
    RECT suggested;
    // Shows that the window already has its new DPI when the message arrives, not just after it
    // returns.
    UINT dpi_inside;  // GetDpiForWindow while the message is handled
  };
  static std::vector<DpiChange>& seen() {
    static std::vector<DpiChange> changes;
    return changes;
  }
  static bool& apply_suggested() {
    static bool apply = true;
    return apply;
  }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_DPICHANGED) {
      // Copied at once: the rectangle belongs to the sender and is good only while the message is
      // handled, but the tests look at it later.
      const RECT r = *reinterpret_cast<const RECT*>(lparam);
      // Logged before SetWindowPos, so the DPI read here cannot be a result of the resize.
      seen().push_back({hwnd, wparam, r, GetDpiForWindow(hwnd)});
      if (apply_suggested()) {
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }

  // Width and height are those of the whole window. At 96 DPI 728x413 leaves a client area of
  // 722x388: 6 off each way for the frame and 19 more off the height for the caption.
  HWND MakeMain(int x, int y, int width, int height) {
    return CreateWindowExA(0, "DpiTestWindow", "Varnelo", kMainStyle, x, y, width, height, nullptr,
                           nullptr, nullptr, nullptr);
  }
  static RECT WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
  }
  static SIZE ClientSize(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return SIZE{r.right, r.bottom};
  }
};

TEST_F(DpiTest, MetricsScaleAsWindowsScalesThem) {
  for (const MetricRow& row : kMetricRows) {
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(GetSystemMetricsForDpi(row.index, kDpis[i]), row.at[i])
          << row.name << " at " << kDpis[i] << " DPI";
    }
    // An unaware program's system DPI is 96: the plain metrics are those of 96.
    EXPECT_EQ(GetSystemMetrics(row.index), row.at[0]) << row.name;
  }
  EXPECT_EQ(GetSystemMetricsForDpi(SM_CXSCREEN, 192), 1920);
  // A DPI of zero gives 0, not the 19 of 96 DPI.
  EXPECT_EQ(GetSystemMetricsForDpi(SM_CYCAPTION, 0), 0);
}

TEST_F(DpiTest, AdjustWindowRectExForDpiAddsTheFrameOfThatDpi) {
  // The main window's client area of 722x388 at 96 DPI, scaled, in the frame of each DPI.
  for (int i = 0; i < 5; ++i) {
    const int dpi = static_cast<int>(kDpis[i]);
    // At 120 DPI the client area is 903x485, and with a caption of 24 the result is left -3, top
    // -27, right 906, bottom 488.
    RECT r{0, 0, MulDiv(722, dpi, 96), MulDiv(388, dpi, 96)};
    ASSERT_TRUE(AdjustWindowRectExForDpi(&r, kMainStyle, FALSE, 0, kDpis[i]));
    // Row 4 is "caption". The row is found by position, so inserting or moving rows above it in
    // kMetricRows breaks this test.
    const int caption = kMetricRows[4].at[i];
    EXPECT_EQ(r.left, -3) << dpi;
    EXPECT_EQ(r.top, -3 - caption) << dpi;
    EXPECT_EQ(r.right, MulDiv(722, dpi, 96) + 3) << dpi;
    EXPECT_EQ(r.bottom, MulDiv(388, dpi, 96) + 3) << dpi;
    RECT edged{0, 0, 100, 30};
    // A plain child has no caption or border, which leaves the client edge alone: 2 pixels on each
    // side at every DPI tested.
    ASSERT_TRUE(AdjustWindowRectExForDpi(&edged, WS_CHILD, FALSE, WS_EX_CLIENTEDGE, kDpis[i]));
    EXPECT_EQ(edged.left, -2) << dpi;
    EXPECT_EQ(edged.bottom, 32) << dpi;
  }
  RECT r{0, 0, 10, 10};
  EXPECT_FALSE(AdjustWindowRectExForDpi(&r, kMainStyle, FALSE, 0, 0));
  EXPECT_FALSE(AdjustWindowRectExForDpi(nullptr, kMainStyle, FALSE, 0, 96));
}

TEST_F(DpiTest, AwarenessIsDeclaredOnceAndAnUnknownValueIsRefused) {
  SetLastError(0);
  // The refused value must not use up the one declaration allowed: the valid call after it still
  // succeeds, and the next one is denied.
  EXPECT_FALSE(SetProcessDpiAwarenessContext(HandleFromValue<DPI_AWARENESS_CONTEXT>(-7)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));
  // Cleared so that the code checked below can come only from the second declaration.
  SetLastError(0);
  EXPECT_FALSE(SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(DpiTest, AnUnawareProgramSeesNinetySixOnAScaledScreen) {
  host_.SetDpi(192);
  HWND main = MakeMain(10, 10, 728, 413);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(GetDpiForSystem(), 96u);
  EXPECT_EQ(GetDpiForWindow(main), 96u);
  // 413 - 6 - 19: the caption is that of 96 DPI, not the 37 of the host's 192.
  EXPECT_EQ(ClientSize(main).cy, 388);
  host_.SetWindowDpi(PlatformHostWindow(main), 288);
  // Gives a WM_DPICHANGED the chance to arrive; without pumping, an empty log would prove little.
  Pump();
  EXPECT_TRUE(seen().empty());
  EXPECT_EQ(GetDpiForWindow(main), 96u);
}

TEST_F(DpiTest, ASystemAwareProgramSeesTheSystemDpiEverywhere) {
  host_.SetDpi(144);
  ASSERT_TRUE(SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_SYSTEM_AWARE));
  EXPECT_EQ(GetDpiForSystem(), 144u);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 28);
  HWND main = MakeMain(10, 10, 728, 413);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(GetDpiForWindow(main), 144u);
  // The window's own scale moves away from the system's, and the program must go on seeing 144
  // with no message.
  host_.SetWindowDpi(PlatformHostWindow(main), 192);
  Pump();
  EXPECT_TRUE(seen().empty());
  EXPECT_EQ(GetDpiForWindow(main), 144u);
}

TEST_F(DpiTest, APerMonitorAwareWindowHasItsHostsScaleAndItsChildrenToo) {
  host_.SetDpi(192);
  ASSERT_TRUE(SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));
  EXPECT_EQ(GetDpiForSystem(), 192u);
  HWND main = MakeMain(10, 10, 1462, 819);
  ASSERT_NE(main, nullptr);
  HWND child = CreateWindowExA(0, "DpiTestWindow", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, main,
                               nullptr, nullptr, nullptr);
  EXPECT_EQ(GetDpiForWindow(main), 192u);
  EXPECT_EQ(GetDpiForWindow(child), 192u);
  EXPECT_EQ(GetDpiForWindow(GetDesktopWindow()), 192u);
  // A handle that names no window gives 0, not the system's DPI.
  EXPECT_EQ(GetDpiForWindow(HandleFromValue<HWND>(0x4321)), 0u);
  // The frame is that of 192 DPI: caption 37, fixed frame 3.
  RECT client{};
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, 1462 - 6);
  EXPECT_EQ(client.bottom, 819 - 6 - 37);
  POINT origin{0, 0};
  ClientToScreen(main, &origin);
  EXPECT_EQ(origin.x, 13);
  EXPECT_EQ(origin.y, 10 + 3 + 37);
}

TEST_F(DpiTest, HostScalesBeyondWhatWindowsOffersAreTakenAtItsBounds) {
  ASSERT_TRUE(SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));
  host_.SetDpi(72);
  HWND small = MakeMain(0, 0, 200, 100);
  host_.SetDpi(960);
  HWND large = MakeMain(0, 0, 200, 100);
  Pump();
  EXPECT_EQ(GetDpiForWindow(small), 480u);  // the desktop's change reached it too
  EXPECT_EQ(GetDpiForWindow(large), 480u);
  // 50 is raised to 96, as 960 was lowered to 480 above.
  host_.SetWindowDpi(PlatformHostWindow(small), 50);
  Pump();
  EXPECT_EQ(GetDpiForWindow(small), 96u);
}

TEST_F(DpiTest, AWindowMovedToAnotherScaleHearsWmDpiChangedWithTheRectangleForIt) {
  ASSERT_TRUE(SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));
  HWND main = MakeMain(100, 50, 728, 413);
  HWND other = MakeMain(0, 0, 300, 200);
  ASSERT_NE(main, nullptr);
  host_.SetWindowDpi(PlatformHostWindow(main), 192);
  Pump();
  ASSERT_EQ(seen().size(), 1u);  // the other window stays at its scale
  // A reference into the log, so it must not be used after the clear() further down.
  const DpiChange& change = seen()[0];
  EXPECT_EQ(change.hwnd, main);
  // The low and high words carry the horizontal and vertical DPI, which are equal.
  EXPECT_EQ(change.wparam, MAKEWPARAM(192, 192));
  EXPECT_EQ(change.dpi_inside, 192u);
  // The same corner; the client area of 722x388 doubled, in the frame of 192 DPI.
  EXPECT_EQ(change.suggested.left, 100);
  EXPECT_EQ(change.suggested.top, 50);
  // The client area is scaled and the frame added afterwards. Doubling the window itself would
  // give 1456x826 instead of 1450x819.
  EXPECT_EQ(change.suggested.right - change.suggested.left, 1444 + 6);
  EXPECT_EQ(change.suggested.bottom - change.suggested.top, 776 + 6 + 37);
  EXPECT_EQ(ClientSize(main).cx, 1444);
  EXPECT_EQ(ClientSize(main).cy, 776);
  EXPECT_EQ(GetDpiForWindow(other), 96u);

  // Back at 1x, the same way round.
  seen().clear();
  host_.SetWindowDpi(PlatformHostWindow(main), 96);
  Pump();
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(ClientSize(main).cx, 722);
  EXPECT_EQ(ClientSize(main).cy, 388);
  RECT r = WindowRect(main);
  EXPECT_EQ(r.right - r.left, 728);
  EXPECT_EQ(r.bottom - r.top, 413);
}

TEST_F(DpiTest, AWindowThatKeepsItsRectangleGetsTheNewFrameAllTheSame) {
  ASSERT_TRUE(SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));
  // The procedure now logs the message but ignores the suggested rectangle.
  apply_suggested() = false;
  HWND main = MakeMain(100, 50, 728, 413);
  host_.SetDpi(144);
  Pump();
  ASSERT_EQ(seen().size(), 1u);
  const RECT r = WindowRect(main);
  EXPECT_EQ(r.right - r.left, 728);
  EXPECT_EQ(r.bottom - r.top, 413);
  // The window keeps its 413 pixels while the caption grows from 19 to 28, so the client area
  // shrinks from 388 to 379.
  EXPECT_EQ(ClientSize(main).cy, 413 - 6 - 28);
  // The same scale again changes nothing.
  seen().clear();
  host_.SetWindowDpi(PlatformHostWindow(main), 144);
  Pump();
  EXPECT_TRUE(seen().empty());
}

TEST_F(DpiTest, TheFrameIsDrawnAtTheWindowsDpi) {
  ASSERT_TRUE(SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));
  host_.SetDpi(192);
  // The width is 1444 + 6 and the height 776 + 6 + 37.
  HWND main = MakeMain(10, 10, 1450, 819);
  ShowWindow(main, SW_SHOW);
  Pump();
  const host::Image image = CaptureWindow(main);
  ASSERT_EQ(image.width, 1450);
  // The caption bar's gradient runs the whole bar, 36 pixels high beneath the frame, and the
  // line beneath it keeps the frame's colour.
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Column 40 lies to the right of the system menu's icon, which covers columns 5 to 36. The bar
  // fills rows 3 to 38; row 39 is the line beneath it and completes the caption's 37 pixels.
  EXPECT_NE(image.ColorRefAt(40, 3), face);
  EXPECT_NE(image.ColorRefAt(40, 3 + 35), face);
  EXPECT_EQ(image.ColorRefAt(40, 3 + 36), face);
  // The close box: 34x32 at 2 pixels from the bar's right and top, a raised button face.
  const int close_right = 1450 - 3 - 2;
  // WM_NCHITTEST takes screen coordinates, hence the window's origin of 10 added to each point,
  // whereas the image above is read from the window's own corner. close_right is 1445 and lies
  // just outside the box, whose columns are 1411 to 1444. The points test both end columns, then
  // column 1410, one too far left, and row 37, one below the box's rows 5 to 36.
  EXPECT_EQ(SendMessageA(main, WM_NCHITTEST, 0, MAKELPARAM(10 + close_right - 1, 10 + 3 + 2)),
            HTCLOSE);
  EXPECT_EQ(SendMessageA(main, WM_NCHITTEST, 0, MAKELPARAM(10 + close_right - 34, 10 + 3 + 2)),
            HTCLOSE);
  EXPECT_EQ(SendMessageA(main, WM_NCHITTEST, 0, MAKELPARAM(10 + close_right - 35, 10 + 3 + 2)),
            HTCAPTION);
  EXPECT_EQ(SendMessageA(main, WM_NCHITTEST, 0, MAKELPARAM(10 + close_right - 1, 10 + 3 + 2 + 32)),
            HTCAPTION);
  // The system menu's icon is 32x32.
  EXPECT_EQ(SendMessageA(main, WM_NCHITTEST, 0, MAKELPARAM(10 + 3 + 2 + 31, 10 + 3 + 5)),
            HTSYSMENU);
}

}  // namespace

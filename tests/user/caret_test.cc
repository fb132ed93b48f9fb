// The caret: its counted hiding, its blink on the headless clock (the only timer of a window
// at rest), moving it, painting around it, its grey and default-width forms, and its end
// with DestroyCaret or its window.
#include "user/caret.h"
#include "frame_test_support.h"

namespace {

// Each test makes a caret in a white window on the headless host, lets messages and simulated time
// run through Pump and PumpFor, and judges the result from the pixels of a window capture.
// BlackPixels is the shared probe: its count tells whether the caret is on, and its bounds tell
// where. A caret starts hidden, so a test that wants pixels must call ShowCaret after CreateCaret
// and pump before it captures. The blink time is a setting apart from any one caret, so the
// fixture restores it after each test.
constexpr char kWhiteClass[] = "CaretTestWindow";
constexpr UINT kBlink = 530;

class CaretTest : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcA;
    // DefWindowProcA erases with the class brush. On pure white a caret drawn by inverting comes
    // out pure black, the one colour BlackPixels counts.
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kWhiteClass;
    ASSERT_NE(RegisterClassExA(&wc), 0);
    // A frameless window: window and client coordinates are the same.
    hwnd_ = CreateWindowExA(0, kWhiteClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
    Pump();
  }
  void TearDown() override {
    // BlinkTimeCanBeChanged leaves 200 ms behind; a later test in the same process could then see
    // the caret change before kBlink has passed.
    SetCaretBlinkTime(kBlink);
    HeadlessTest::TearDown();
  }

  // The black pixels of the window (white where no caret is).
  int BlackPixels(RECT* bounds = nullptr) {
    const host::Image image = CaptureWindow(hwnd_);
    int n = 0;
    // An inside-out box, so the first black pixel sets all four sides. Right and bottom are
    // exclusive: a lone pixel at (10, 10) gives {10, 10, 11, 11}. With no black pixel the caller
    // gets these starting values back.
    RECT b{10000, 10000, -1, -1};
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (image.ColorRefAt(x, y) != RGB(0, 0, 0)) continue;
        ++n;
        b = RECT{std::min<LONG>(b.left, x), std::min<LONG>(b.top, y),
                 std::max<LONG>(b.right, x + 1), std::max<LONG>(b.bottom, y + 1)};
      }
    }
    if (bounds != nullptr) *bounds = b;
    return n;
  }

  HWND hwnd_ = nullptr;
};

constexpr int kCaretPixels = 2 * 16;

TEST_F(CaretTest, StartsHiddenAndBlinksOnceShown) {
  ASSERT_TRUE(CreateCaret(hwnd_, nullptr, 2, 16));
  SetCaretPos(10, 10);
  Pump();
  EXPECT_EQ(BlackPixels(), 0) << "a new caret is hidden";
  ASSERT_TRUE(ShowCaret(hwnd_));
  Pump();
  RECT where{};
  EXPECT_EQ(BlackPixels(&where), kCaretPixels);
  EXPECT_EQ(where.left, 10);
  EXPECT_EQ(where.top, 10);
  EXPECT_EQ(where.right, 12);
  EXPECT_EQ(where.bottom, 26);

  struct Step {
    std::uint64_t advance;
    bool on;
  };
  // The advances add up to 529, 530, 1059, 1060, 1590 and 2120 ms after the caret was shown, so
  // both edges of the first two changes are checked to the millisecond.
  const Step steps[] = {{kBlink - 1, true}, {1, false},      {kBlink - 1, false},
                        {1, true},          {kBlink, false}, {kBlink, true}};
  for (const Step& s : steps) {
    PumpFor(s.advance);
    EXPECT_EQ(BlackPixels(), s.on ? kCaretPixels : 0) << "at " << host_.NowMs() << " ms";
  }
}

TEST_F(CaretTest, BlinkIsTheOnlyTimerAndAHiddenCaretHasNone) {
  CreateCaret(hwnd_, nullptr, 2, 16);
  ShowCaret(hwnd_);
  Pump();
  // Drops the waits Pump may have logged. The queue is now empty, so GetMessageA has to wait, and
  // the log then holds just its own timeout: a full blink, as no time has passed since the caret
  // was shown.
  host_.ResetWaitLog();
  MSG msg{};
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(host_.WaitTimeouts(), (std::vector<int>{static_cast<int>(kBlink)}));
  // The timer message belongs to no window, yet dispatching it is what turns the caret off.
  DispatchMessageA(&msg);
  Pump();
  EXPECT_EQ(BlackPixels(), 0);

  HideCaret(hwnd_);
  host_.ResetWaitLog();
  // With the blink timer gone the wait has no limit, logged as -1. A driver that returns false
  // ends it, and GetMessageA then returns FALSE.
  host_.SetDriver([](host::HeadlessHost&) { return false; });
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));  // the host went away: nothing to wait for
  EXPECT_EQ(host_.WaitTimeouts(), (std::vector<int>{-1}));
}

TEST_F(CaretTest, HidingIsCounted) {
  CreateCaret(hwnd_, nullptr, 2, 16);
  // A new caret already counts as hidden once. This call and the next raise that to three, so it
  // takes three ShowCaret calls to bring it back.
  HideCaret(hwnd_);
  EXPECT_TRUE(HideCaret(nullptr));  // NULL speaks for the caret's owner
  EXPECT_TRUE(ShowCaret(hwnd_));
  EXPECT_TRUE(ShowCaret(hwnd_));
  Pump();
  EXPECT_EQ(BlackPixels(), 0) << "hidden three times, shown twice";
  EXPECT_TRUE(ShowCaret(hwnd_));
  Pump();
  EXPECT_EQ(BlackPixels(), kCaretPixels);
  EXPECT_TRUE(ShowCaret(hwnd_)) << "showing a shown caret changes nothing";
  // One hide is enough here, which proves that the extra ShowCaret above was not saved up as
  // credit.
  HideCaret(hwnd_);
  Pump();
  EXPECT_EQ(BlackPixels(), 0);

  HWND other = CreateWindowExA(0, kWhiteClass, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
  EXPECT_FALSE(ShowCaret(other));
  EXPECT_FALSE(HideCaret(other));
}

TEST_F(CaretTest, MovingShowsItAtOnceAndStartsTheBlinkOver) {
  CreateCaret(hwnd_, nullptr, 2, 16);
  ShowCaret(hwnd_);
  PumpFor(kBlink);
  EXPECT_EQ(BlackPixels(), 0) << "in the off half of the blink";
  // The move comes in the off half, so pixels after the next Pump can only mean that moving turned
  // the caret on. The full 530 ms then count from the move.
  ASSERT_TRUE(SetCaretPos(50, 20));
  Pump();
  RECT where{};
  EXPECT_EQ(BlackPixels(&where), kCaretPixels);
  EXPECT_EQ(where.left, 50);
  EXPECT_EQ(where.top, 20);
  PumpFor(kBlink - 1);
  EXPECT_EQ(BlackPixels(), kCaretPixels);
  PumpFor(1);
  EXPECT_EQ(BlackPixels(), 0);
  POINT p{};
  ASSERT_TRUE(GetCaretPos(&p));
  EXPECT_EQ(p.x, 50);
  EXPECT_EQ(p.y, 20);
}

TEST_F(CaretTest, PaintingKeepsTheCaretPixelsRight) {
  CreateCaret(hwnd_, nullptr, 2, 16);
  SetCaretPos(10, 10);
  ShowCaret(hwnd_);
  Pump();
  const RECT elsewhere{100, 50, 150, 90};
  const RECT* regions[] = {nullptr, &elsewhere};  // the whole window, then a part away from it
  for (const RECT* r : regions) {
    // An inverted caret must stay in step with the pixels beneath it. If erasing wiped a shown
    // caret and it were not drawn again, the next blink would turn it black instead of removing
    // it. The second rectangle misses the caret at (10, 10)-(12, 26), which must then not be
    // inverted twice.
    InvalidateRect(hwnd_, r, TRUE);
    UpdateWindow(hwnd_);
    Pump();
    EXPECT_EQ(BlackPixels(), kCaretPixels) << "after painting, the caret is still on";
    PumpFor(kBlink);
    EXPECT_EQ(BlackPixels(), 0) << "and it goes off cleanly";
    PumpFor(kBlink);
    EXPECT_EQ(BlackPixels(), kCaretPixels);
  }
}

TEST_F(CaretTest, GreyCaretAndDefaultWidth) {
  // The value 1 in place of a bitmap asks for a grey caret. Inverting white with grey 128 gives
  // 255 - 128 = 127, so BlackPixels finds nothing.
  CreateCaret(hwnd_, HandleFromValue<HBITMAP>(1), 2, 16);
  SetCaretPos(10, 10);
  ShowCaret(hwnd_);
  Pump();
  EXPECT_EQ(CaptureWindow(hwnd_).ColorRefAt(10, 10), RGB(127, 127, 127));
  EXPECT_EQ(BlackPixels(), 0);

  CreateCaret(hwnd_, nullptr, 0, 0);  // replaces the grey one, whose pixels come back
  SetCaretPos(30, 30);
  ShowCaret(hwnd_);
  Pump();
  EXPECT_EQ(CaptureWindow(hwnd_).ColorRefAt(10, 10), RGB(255, 255, 255));
  EXPECT_EQ(BlackPixels(), GetSystemMetrics(SM_CXBORDER) * GetSystemMetrics(SM_CYBORDER));
}

TEST_F(CaretTest, DestroyCaretAndDestroyingItsWindowEndIt) {
  CreateCaret(hwnd_, nullptr, 2, 16);
  ShowCaret(hwnd_);
  Pump();
  ASSERT_TRUE(DestroyCaret());
  Pump();
  EXPECT_EQ(BlackPixels(), 0);
  POINT p{};
  EXPECT_FALSE(GetCaretPos(&p));
  EXPECT_FALSE(DestroyCaret());
  EXPECT_FALSE(SetCaretPos(1, 1));

  HWND child = CreateWindowExA(0, kWhiteClass, "", WS_CHILD | WS_VISIBLE, 20, 20, 50, 30, hwnd_,
                               nullptr, nullptr, nullptr);
  CreateCaret(child, nullptr, 2, 16);
  ShowCaret(child);
  Pump();
  DestroyWindow(child);
  Pump();
  EXPECT_FALSE(GetCaretPos(&p));
  // NULL stands for the caret's owner, and no caret is left after its window was destroyed.
  EXPECT_FALSE(ShowCaret(nullptr));
}

TEST_F(CaretTest, ScreenRectFollowsTheWindowForTheInputMethod) {
  RECT r{};
  EXPECT_FALSE(user::caret::CaretScreenRect(&r));
  SetWindowPos(hwnd_, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  CreateCaret(hwnd_, nullptr, 2, 16);
  SetCaretPos(10, 5);
  ASSERT_TRUE(user::caret::CaretScreenRect(&r));
  // The window's origin (300, 200) plus the caret position (10, 5), then plus its size of 2 by 16.
  // The caret was never shown, so the rectangle does not depend on visibility.
  EXPECT_EQ(r.left, 310);
  EXPECT_EQ(r.top, 205);
  EXPECT_EQ(r.right, 312);
  EXPECT_EQ(r.bottom, 221);
}

TEST_F(CaretTest, BlinkTimeCanBeChanged) {
  EXPECT_EQ(GetCaretBlinkTime(), kBlink);
  EXPECT_TRUE(SetCaretBlinkTime(200));
  EXPECT_EQ(GetCaretBlinkTime(), 200u);
  CreateCaret(hwnd_, nullptr, 2, 16);
  ShowCaret(hwnd_);
  PumpFor(199);
  EXPECT_EQ(BlackPixels(), kCaretPixels);
  PumpFor(1);
  EXPECT_EQ(BlackPixels(), 0);
  EXPECT_FALSE(SetCaretBlinkTime(0));
}

TEST_F(CaretTest, BadArgumentsFail) {
  SetLastError(0);
  EXPECT_FALSE(CreateCaret(nullptr, nullptr, 2, 16));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  HDC dc = GetDC(hwnd_);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
  ReleaseDC(hwnd_, dc);
  // A real bitmap handle is refused, unlike NULL and the grey value 1.
  EXPECT_FALSE(CreateCaret(hwnd_, bitmap, 0, 0));
  DeleteObject(bitmap);
  EXPECT_FALSE(GetCaretPos(nullptr));
}

}  // namespace

// Clipping and paint order, in pixels: WS_CLIPCHILDREN, WS_CLIPSIBLINGS, the client areas of
// ancestors, the DCX_ flags of GetDCEx, and the transparent window that is never cut out of
// what lies beneath it and paints after it.
#include <map>

#include "message_log.h"

namespace {

using user_testing::Seen;
using user_testing::UserTest;

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Windows that paint their whole client area in one colour; a transparent "mark" window
// paints only a 4x4 square in its middle.
class ClipTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    recorder_.hook = [this](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT* result) {
      if (msg == WM_ERASEBKGND) {
        *result = 1;  // every window here paints all it shows in WM_PAINT
        return true;
      }
      if (msg != WM_PAINT) return false;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      if (marks_.count(hwnd)) {
        int cx = r.right / 2;
        int cy = r.bottom / 2;
        r = RECT{cx - 2, cy - 2, cx + 2, cy + 2};
        Fill(dc, r, kBlack);
      } else if (colours_.count(hwnd)) {
        Fill(dc, r, colours_[hwnd]);
      }
      EndPaint(hwnd, &ps);
      return true;
    };
  }
  static void Fill(HDC dc, RECT r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  HWND Parent(DWORD clip) {
    HWND w = CreateWindowExA(0, "Quiet", "", WS_POPUP | WS_VISIBLE | clip, 0, 0, 200, 150, nullptr,
                             nullptr, nullptr, nullptr);
    colours_[w] = kGrey;
    return w;
  }
  HWND Painted(HWND parent, int id, RECT r, COLORREF c, DWORD style = WS_VISIBLE, DWORD ex = 0) {
    HWND w = Child(parent, id, r, style, ex, "Quiet");
    colours_[w] = c;
    return w;
  }
  COLORREF At(HWND top, int x, int y) { return CaptureWindow(top).ColorRefAt(x, y); }
  std::vector<Seen> Paints() { return recorder_.Only({WM_PAINT}); }

  std::map<HWND, COLORREF> colours_;
  std::map<HWND, bool> marks_;
};

TEST_F(ClipTest, ClipChildrenKeepsTheParentsDrawingOffItsChildren) {
  for (DWORD clip : {DWORD{0}, DWORD{WS_CLIPCHILDREN}}) {
    HWND top = Parent(clip);
    HWND child = Painted(top, 1, RECT{20, 20, 60, 60}, kBlue);
    Pump();
    EXPECT_EQ(At(top, 30, 30), kBlue);
    HDC dc = GetDC(top);
    Fill(dc, RECT{0, 0, 200, 150}, kRed);
    ReleaseDC(top, dc);
    recorder_.log.clear();
    Pump();
    EXPECT_EQ(At(top, 10, 10), kRed);
    EXPECT_EQ(At(top, 30, 30), clip ? kBlue : kRed) << clip;
    // Repainting the parent repaints the child only when the parent painted over it.
    InvalidateRect(top, nullptr, TRUE);
    Pump();
    if (clip) {
      EXPECT_EQ(Paints(), (std::vector<Seen>{{top, WM_PAINT}}));
    } else {
      EXPECT_EQ(Paints(), (std::vector<Seen>{{top, WM_PAINT}, {child, WM_PAINT}}));
    }
    EXPECT_EQ(At(top, 30, 30), kBlue);
    EXPECT_EQ(At(top, 10, 10), kGrey);
    DestroyWindow(top);
  }
}

TEST_F(ClipTest, ClipSiblingsKeepsAWindowOffTheSiblingsAboveIt) {
  for (DWORD clip : {DWORD{0}, DWORD{WS_CLIPSIBLINGS}}) {
    HWND top = Parent(WS_CLIPCHILDREN);
    HWND above = Painted(top, 1, RECT{10, 10, 60, 60}, kGreen);
    HWND below = Painted(top, 2, RECT{40, 40, 100, 100}, kBlue, WS_VISIBLE | clip);
    ASSERT_EQ(GetWindow(above, GW_HWNDNEXT), below);
    Pump();
    HDC dc = GetDC(below);
    Fill(dc, RECT{0, 0, 60, 60}, kRed);
    ReleaseDC(below, dc);
    Pump();
    EXPECT_EQ(At(top, 50, 50), clip ? kGreen : kRed) << clip;
    EXPECT_EQ(At(top, 70, 70), kRed);
    // DCX_PARENTCLIP takes the parent's visible region and ignores the siblings.
    HDC parent_clip = GetDCEx(below, nullptr, DCX_PARENTCLIP);
    Fill(parent_clip, RECT{0, 0, 60, 60}, kBlack);
    ReleaseDC(below, parent_clip);
    Pump();
    EXPECT_EQ(At(top, 50, 50), kBlack);
    EXPECT_EQ(At(top, 30, 30), kGreen);  // still only where the window is
    DestroyWindow(top);
  }
}

TEST_F(ClipTest, AncestorsClientAreasClipTheirDescendants) {
  HWND top = CreateWindowExA(0, "Quiet", "", WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 100, 100,
                             nullptr, nullptr, nullptr, nullptr);
  colours_[top] = kGrey;
  // Reaching past the left and top edges, like a picture placed at a negative position.
  HWND child = Painted(top, 1, RECT{-8, -8, 40, 40}, kBlue);
  HWND grandchild = Painted(child, 2, RECT{30, 30, 90, 90}, kGreen);
  Pump();
  host::Image image = CaptureWindow(top);
  EXPECT_NE(image.ColorRefAt(0, 0), kBlue);  // the border stays the frame's
  EXPECT_EQ(image.ColorRefAt(1, 1), kBlue);
  EXPECT_EQ(image.ColorRefAt(20, 20), kBlue);
  EXPECT_EQ(image.ColorRefAt(25, 25), kGreen);
  EXPECT_EQ(image.ColorRefAt(40, 40), kGreen);
  EXPECT_EQ(image.ColorRefAt(42, 42), kGrey);  // the grandchild ends where its parent does
  (void)grandchild;
}

// A child placed past its parent's left and bottom edges, as the form's picture is, covers
// only the client area: the frame beside and below it is drawn whether or not the parent
// clips its children.
TEST_F(ClipTest, AChildReachingUnderTheFrameLeavesTheFrameDrawn) {
  constexpr RECT kFrame{0, 0, 100, 100};
  const auto frame_of = [&](DWORD clip, bool with_child) {
    // Shown with its child in place, as a form is.
    HWND top = CreateWindowExA(0, "Quiet", "", WS_POPUP | WS_DLGFRAME | clip, 0, 0, kFrame.right,
                               kFrame.bottom, nullptr, nullptr, nullptr, nullptr);
    colours_[top] = kGrey;
    if (with_child) Painted(top, 1, RECT{-8, 40, 60, 200}, kBlue);
    ShowWindow(top, SW_SHOW);
    Pump();
    const host::Image image = CaptureWindow(top);
    DestroyWindow(top);
    return image;
  };
  const host::Image bare = frame_of(0, false);
  for (DWORD clip : {DWORD{0}, DWORD{WS_CLIPCHILDREN}}) {
    SCOPED_TRACE(clip ? "WS_CLIPCHILDREN" : "no clipping style");
    const host::Image image = frame_of(clip, true);
    EXPECT_EQ(image.ColorRefAt(10, 60), kBlue);
    for (int y = 0; y < kFrame.bottom; ++y) {
      for (int x = 0; x < kFrame.right; ++x) {
        const bool in_frame = x < 3 || y < 3 || x >= kFrame.right - 3 || y >= kFrame.bottom - 3;
        if (!in_frame) continue;
        ASSERT_EQ(image.ColorRefAt(x, y), bare.ColorRefAt(x, y)) << "at (" << x << ", " << y << ")";
      }
    }
  }
}

TEST_F(ClipTest, DcxRegionsInScreenCoordinatesAndTheWindowOrigin) {
  HWND top = CreateWindowExA(0, "Quiet", "", WS_POPUP | WS_BORDER | WS_VISIBLE, 40, 30, 100, 100,
                             nullptr, nullptr, nullptr, nullptr);
  colours_[top] = kGrey;
  Pump();
  // Screen (51, 41) is the client area's (10, 10).
  HRGN only = CreateRectRgn(51, 41, 61, 51);
  HDC dc = GetDCEx(top, only, DCX_INTERSECTRGN);
  Fill(dc, RECT{0, 0, 100, 100}, kRed);
  ReleaseDC(top, dc);
  HRGN hole = CreateRectRgn(71, 41, 81, 51);
  dc = GetDCEx(top, hole, DCX_EXCLUDERGN);
  Fill(dc, RECT{25, 5, 45, 25}, kBlue);
  ReleaseDC(top, dc);
  dc = GetDCEx(top, nullptr, DCX_WINDOW);
  Fill(dc, RECT{0, 0, 1, 1}, kGreen);  // the frame's corner
  ReleaseDC(top, dc);
  Pump();
  host::Image image = CaptureWindow(top);
  EXPECT_EQ(image.ColorRefAt(11, 11), kRed);
  EXPECT_EQ(image.ColorRefAt(9, 9), kGrey);
  EXPECT_EQ(image.ColorRefAt(27, 7), kBlue);
  EXPECT_EQ(image.ColorRefAt(32, 12), kGrey);  // excluded
  EXPECT_EQ(image.ColorRefAt(0, 0), kGreen);
  DeleteObject(only);
  DeleteObject(hole);
}

TEST_F(ClipTest, ATransparentWindowShowsWhatIsBeneathAndPaintsAfterIt) {
  HWND top = Parent(WS_CLIPCHILDREN);
  // The banner is first in z-order, as the form's transparent label is, and lies partly over
  // a sibling and partly over the parent.
  HWND banner = Child(top, 1, RECT{10, 10, 110, 50}, WS_VISIBLE, WS_EX_TRANSPARENT, "Quiet");
  marks_[banner] = true;
  HWND below = Painted(top, 2, RECT{60, 0, 160, 80}, kBlue);
  ASSERT_EQ(GetWindow(top, GW_CHILD), banner);
  recorder_.log.clear();
  Pump();
  EXPECT_EQ(Paints(), (std::vector<Seen>{{top, WM_PAINT}, {below, WM_PAINT}, {banner, WM_PAINT}}));
  host::Image image = CaptureWindow(top);
  EXPECT_EQ(image.ColorRefAt(20, 20), kGrey);   // the parent shows through the banner
  EXPECT_EQ(image.ColorRefAt(100, 20), kBlue);  // and so does the sibling beneath it
  EXPECT_EQ(image.ColorRefAt(60, 30), kBlack);  // the banner's own ink is on top
  EXPECT_EQ(image.ColorRefAt(150, 70), kBlue);

  struct Case {
    const char* what;
    HWND invalidated;
    std::vector<Seen> expected;
  };
  const Case cases[] = {
      {"the sibling beneath", below, {{below, WM_PAINT}, {banner, WM_PAINT}}},
      {"the parent", top, {{top, WM_PAINT}, {banner, WM_PAINT}}},
      {"the banner itself", banner, {{banner, WM_PAINT}}},
  };
  for (const Case& c : cases) {
    recorder_.log.clear();
    InvalidateRect(c.invalidated, nullptr, TRUE);
    Pump();
    EXPECT_EQ(Paints(), c.expected) << c.what;
    EXPECT_EQ(CaptureWindow(top).ColorRefAt(60, 30), kBlack) << c.what;
    EXPECT_EQ(CaptureWindow(top).ColorRefAt(100, 20), kBlue) << c.what;
  }
  // Where nothing beneath it changed, the banner is left alone.
  recorder_.log.clear();
  RECT away{150, 100, 190, 140};
  InvalidateRect(top, &away, TRUE);
  Pump();
  EXPECT_EQ(Paints(), (std::vector<Seen>{{top, WM_PAINT}}));
}

}  // namespace

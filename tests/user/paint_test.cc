// Painting: update regions, BeginPaint with WM_NCPAINT and WM_ERASEBKGND, the RDW_ flags of
// RedrawWindow, UpdateWindow, what moving and sizing invalidate, window DCs, and presenting
// only what changed, once the loop is at rest.
#include "message_log.h"

namespace {

using user_testing::UserTest;

constexpr COLORREF kFace = RGB(212, 208, 200);
constexpr COLORREF kRed = RGB(255, 0, 0);

class PaintTest : public UserTest {
 protected:
  // Hands a test a window at rest: the pump lets the first paint happen, so the update region is
  // empty, and clearing the log drops the messages of creation. A child added afterwards brings
  // its own invalidation, so tests that add one pump again before they measure. Without a border
  // the client area is the whole 200 by 100 window.
  HWND Popup(DWORD style = WS_POPUP | WS_VISIBLE, int w = 200, int h = 100,
             const char* cls = "Logged") {
    HWND hwnd =
        CreateWindowExA(0, cls, "", style, 50, 50, w, h, nullptr, nullptr, nullptr, nullptr);
    Pump();
    recorder_.log.clear();
    return hwnd;
  }
  // The bounding box of the update region in client coordinates, all zeros when there is none.
  // FALSE keeps the query from sending WM_ERASEBKGND, which would disturb both the log and the
  // erase state.
  RECT Update(HWND hwnd) {
    RECT r{};
    GetUpdateRect(hwnd, &r, FALSE);
    return r;
  }
  // Asks the exact region, where Update gives only its bounding box and so cannot show holes.
  // GetUpdateRgn fills an existing region, hence the empty one made first; the caller of
  // CreateRectRgn owns it and deletes it.
  bool InUpdate(HWND hwnd, int x, int y) {
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(hwnd, rgn, FALSE);
    bool in = PtInRegion(rgn, x, y);
    DeleteObject(rgn);
    return in;
  }
  // FillRect leaves out the right and bottom edges, so {5, 6, 15, 16} colours 10 by 10 pixels, the
  // last at (15 - 1, 16 - 1).
  void Fill(HDC dc, RECT r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
};

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

TEST_F(PaintTest, UpdateRegionsAccumulateClipToTheClientAndValidate) {
  HWND w = Popup();
  RECT a{10, 10, 20, 20};
  RECT b{50, 30, 60, 40};
  EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, FALSE);
  // The box spans both rectangles: left and top from a, right and bottom from b. The point (30,
  // 25) below lies in this box but in neither rectangle, which shows that the region itself was
  // not rounded up to it.
  EXPECT_TRUE(Same(Update(w), RECT{10, 10, 60, 40}));
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetUpdateRgn(w, rgn, FALSE), COMPLEXREGION);
  EXPECT_FALSE(PtInRegion(rgn, 30, 25));
  ValidateRect(w, &a);
  EXPECT_TRUE(Same(Update(w), b));
  EXPECT_EQ(GetUpdateRgn(w, rgn, FALSE), SIMPLEREGION);
  ValidateRect(w, nullptr);
  EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
  EXPECT_EQ(GetUpdateRgn(w, rgn, FALSE), NULLREGION);
  RECT huge{-50, -50, 500, 500};
  InvalidateRect(w, &huge, FALSE);
  EXPECT_TRUE(Same(Update(w), RECT{0, 0, 200, 100}));
  HRGN part = CreateRectRgn(0, 0, 5, 5);
  // Clears what the huge rectangle left. Otherwise the small region would join a region that
  // already covers the client area, and the box would stay 200 by 100.
  ValidateRgn(w, nullptr);
  InvalidateRgn(w, part, FALSE);
  EXPECT_TRUE(Same(Update(w), RECT{0, 0, 5, 5}));
  DeleteObject(part);
  DeleteObject(rgn);

  // A hidden window has nothing to paint, and showing it asks for all of it.
  ShowWindow(w, SW_HIDE);
  // The 5 by 5 part was still pending when the window was hidden, so hiding has to drop it.
  EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
  InvalidateRect(w, nullptr, TRUE);
  EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
  ShowWindow(w, SW_SHOWNA);
  EXPECT_TRUE(Same(Update(w), RECT{0, 0, 200, 100}));
}

TEST_F(PaintTest, BeginPaintErasesFirstAndGivesTheUpdateRectangle) {
  struct Painted {
    RECT rc;
    BOOL erase;
    UINT first;
  };
  std::vector<Painted> painted;
  recorder_.hook = [&](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg != WM_PAINT) return false;
    // BeginPaint sends its messages before it returns, so whatever it caused starts at this index
    // in the log. If the log has not grown, it sent nothing, and first is 0.
    std::size_t mark = recorder_.log.size();
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    UINT first = recorder_.log.size() > mark ? recorder_.log[mark].msg : 0;
    painted.push_back({ps.rcPaint, ps.fErase, first});
    EndPaint(hwnd, &ps);
    return true;
  };
  struct Case {
    const char* cls;
    BOOL erase;
    UINT first;       // the message BeginPaint sent first, 0 for none
    BOOL must_erase;  // PAINTSTRUCT::fErase
  };
  const Case cases[] = {
      {"Logged", TRUE, WM_ERASEBKGND, FALSE},  // the class brush erased it
      {"Quiet", TRUE, WM_ERASEBKGND, TRUE},    // no brush: the painter must erase
      {"Logged", FALSE, 0, FALSE},
  };
  for (const Case& c : cases) {
    HWND w = Popup(WS_POPUP | WS_VISIBLE, 200, 100, c.cls);
    painted.clear();
    RECT r{10, 20, 30, 40};
    InvalidateRect(w, &r, c.erase);
    Pump();
    ASSERT_EQ(painted.size(), 1u) << c.cls;
    EXPECT_TRUE(Same(painted[0].rc, r)) << c.cls;
    EXPECT_EQ(painted[0].first, c.first) << c.cls;
    EXPECT_EQ(painted[0].erase, c.must_erase) << c.cls;
    // BeginPaint validated the region, so the one paint counted above is also the last.
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
    DestroyWindow(w);
  }
  // The hook is still in place and draws nothing itself, so the face colour in the middle can only
  // come from the erasing that BeginPaint asked for.
  HWND w = Popup();
  InvalidateRect(w, nullptr, TRUE);
  Pump();
  EXPECT_EQ(CaptureWindow(w).ColorRefAt(100, 50), kFace);
}

TEST_F(PaintTest, RedrawWindowFlags) {
  HWND w = Popup(WS_POPUP | WS_BORDER | WS_VISIBLE);
  HWND child = Child(w, 1, RECT{10, 10, 60, 60});
  Pump();
  struct Counts {
    int ncpaint, erase, paint, child_paint;
    bool operator==(const Counts& o) const {
      return ncpaint == o.ncpaint && erase == o.erase && paint == o.paint &&
             child_paint == o.child_paint;
    }
  };
  // Counts from the last clearing of the log. The log is not cleared between the two checks of a
  // case, so after_loop includes at_return: for "erase now", {1, 1, 0, 0} grows to {1, 1, 1, 1},
  // meaning the loop adds the paints but does not repeat the frame or the erasing.
  auto counts = [&] {
    return Counts{recorder_.Count(WM_NCPAINT, w), recorder_.Count(WM_ERASEBKGND, w),
                  recorder_.Count(WM_PAINT, w), recorder_.Count(WM_PAINT, child)};
  };
  struct Case {
    const char* what;
    DWORD parent_style;  // WS_CLIPCHILDREN or 0
    UINT flags;
    Counts at_return;
    Counts after_loop;
  };
  const UINT inv = RDW_INVALIDATE;
  // Without a children flag, the parent's WS_CLIPCHILDREN decides whether the child is invalidated
  // too; RDW_NOCHILDREN and RDW_ALLCHILDREN override that style. An internal paint reaches only
  // the window it names.
  const Case cases[] = {
      {"invalidate", 0, inv, {0, 0, 0, 0}, {0, 0, 1, 1}},
      {"erase", 0, inv | RDW_ERASE, {0, 0, 0, 0}, {0, 1, 1, 1}},
      {"frame", 0, inv | RDW_FRAME, {0, 0, 0, 0}, {1, 0, 1, 1}},
      {"no children", 0, inv | RDW_NOCHILDREN, {0, 0, 0, 0}, {0, 0, 1, 0}},
      {"clip children", WS_CLIPCHILDREN, inv, {0, 0, 0, 0}, {0, 0, 1, 0}},
      {"all children", WS_CLIPCHILDREN, inv | RDW_ALLCHILDREN, {0, 0, 0, 0}, {0, 0, 1, 1}},
      {"internal paint", 0, RDW_INTERNALPAINT, {0, 0, 0, 0}, {0, 0, 1, 0}},
      {"update now", 0, inv | RDW_ERASE | RDW_UPDATENOW, {0, 1, 1, 1}, {0, 1, 1, 1}},
      {"erase now", 0, inv | RDW_ERASE | RDW_FRAME | RDW_ERASENOW, {1, 1, 0, 0}, {1, 1, 1, 1}},
      {"validate", 0, inv | RDW_VALIDATE, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // The style is set afresh for each case, so WS_CLIPCHILDREN does not carry over to the next
    // one. The pump and the cleared log then give the case an empty start.
    SetWindowLongPtrA(w, GWL_STYLE, WS_POPUP | WS_BORDER | WS_VISIBLE | c.parent_style);
    Pump();
    recorder_.log.clear();
    // RDW_VALIDATE in the table only selects this branch; the flags of that case are not passed
    // on. The window is first invalidated in full and then validated, so zeros after the loop mean
    // that a pending request was taken back.
    if (c.flags & RDW_VALIDATE) {
      RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
      RedrawWindow(w, nullptr, nullptr, RDW_VALIDATE | RDW_FRAME | RDW_NOERASE | RDW_ALLCHILDREN);
    } else {
      RedrawWindow(w, nullptr, nullptr, c.flags);
    }
    EXPECT_EQ(counts(), c.at_return) << c.what;
    Pump();
    EXPECT_EQ(counts(), c.after_loop) << c.what;
  }
}

TEST_F(PaintTest, UpdateWindowPaintsNowParentsBeforeChildren) {
  HWND w = Popup();
  HWND child = Child(w, 1, RECT{10, 10, 60, 60});
  HWND grandchild = Child(child, 2, RECT{0, 0, 10, 10});
  Pump();
  recorder_.log.clear();
  InvalidateRect(w, nullptr, TRUE);
  UpdateWindow(w);
  // The messages are read before any pump, so UpdateWindow itself must have sent all three. The
  // pump further down then finds nothing left to paint.
  EXPECT_EQ(
      recorder_.Only({WM_PAINT}),
      (std::vector<user_testing::Seen>{{w, WM_PAINT}, {child, WM_PAINT}, {grandchild, WM_PAINT}}));
  recorder_.log.clear();
  Pump();
  EXPECT_EQ(recorder_.Count(WM_PAINT), 0);
}

TEST_F(PaintTest, OnlyWhatChangedIsPresentedAndOnlyWhenTheLoopRests) {
  HWND w = Popup();
  const host::WindowId id = PlatformHostWindow(w);
  host_.ResetPresentLog();
  HDC dc = GetDC(w);
  Fill(dc, RECT{5, 6, 15, 16}, kRed);
  Fill(dc, RECT{100, 50, 110, 60}, kRed);
  ReleaseDC(w, dc);
  EXPECT_TRUE(host_.PresentedRects(id).empty());  // nothing before the loop rests
  Pump();
  // A reference into the host's log, so it is used up before the log is reset below.
  const std::vector<host::Rect>& rects = host_.PresentedRects(id);
  ASSERT_FALSE(rects.empty());
  int area = 0;
  // The host may split the areas as it likes, but each piece must lie wholly inside one fill. The
  // total is 2 x 10 x 10 = 200; one box around both fills would be 105 x 54 = 5670 and fail both
  // checks.
  for (const host::Rect& r : rects) {
    area += r.width * r.height;
    const bool in_first = r.x >= 5 && r.y >= 6 && r.x + r.width <= 15 && r.y + r.height <= 16;
    const bool in_second = r.x >= 100 && r.y >= 50 && r.x + r.width <= 110 && r.y + r.height <= 60;
    EXPECT_TRUE(in_first || in_second) << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
  EXPECT_EQ(area, 200);
  host::Image image = CaptureWindow(w);
  EXPECT_EQ(image.ColorRefAt(5, 6), kRed);
  EXPECT_EQ(image.ColorRefAt(16, 6), kFace);

  // A DC the program keeps is presented too when the loop rests.
  host_.ResetPresentLog();
  HDC kept = GetDC(w);
  Fill(kept, RECT{0, 0, 3, 3}, kRed);
  Pump();
  EXPECT_FALSE(host_.PresentedRects(id).empty());
  ReleaseDC(w, kept);
  EXPECT_EQ(ReleaseDC(w, kept), 0);  // released already
}

TEST_F(PaintTest, SizingInvalidatesTheNewPartsOrAllWithTheRedrawStyles) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = user_testing::Recorder::Proc;
  wc.lpszClassName = "Redraw";
  ASSERT_NE(RegisterClassExA(&wc), 0);
  for (const char* cls : {"Redraw", "Logged"}) {
    HWND w = Popup(WS_POPUP | WS_VISIBLE, 100, 100, cls);
    SetWindowPos(w, nullptr, 0, 0, 150, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The box is the same for both classes: the new strips, 50 wide on the right and 20 high at
    // the bottom, already span the whole client area. Only the point (10, 10), in the old part,
    // tells them apart.
    EXPECT_TRUE(Same(Update(w), RECT{0, 0, 150, 120})) << cls;
    EXPECT_EQ(InUpdate(w, 10, 10), std::string(cls) == "Redraw") << cls;
    EXPECT_TRUE(InUpdate(w, 120, 10)) << cls;
    EXPECT_TRUE(InUpdate(w, 10, 110)) << cls;
    DestroyWindow(w);
  }
}

TEST_F(PaintTest, MovingAChildRepaintsItAndWhatItUncovered) {
  HWND w = Popup();
  HWND child = Child(w, 1, RECT{10, 10, 60, 60});
  HWND sibling = Child(w, 2, RECT{0, 0, 30, 30});  // below child
  Pump();
  MoveWindow(child, 100, 10, 50, 50, TRUE);
  // The child left (10, 10)-(60, 60) for (100, 10)-(150, 60). The point (40, 40) was under it and
  // clear of the sibling, which ends at 30, so the parent itself has to repaint there.
  EXPECT_TRUE(InUpdate(w, 40, 40));        // uncovered
  EXPECT_FALSE(InUpdate(w, 70, 70));       // never covered
  // The sibling sits at the parent's origin, so both use the same coordinates. The child covered
  // its part from (10, 10) to (30, 30), which takes in (20, 20) but not (5, 5).
  EXPECT_TRUE(InUpdate(sibling, 20, 20));  // what of the sibling lay under it
  EXPECT_FALSE(InUpdate(sibling, 5, 5));
  EXPECT_TRUE(Same(Update(child), RECT{0, 0, 50, 50}));
  // Empties the regions of the first move; what was left of them would hide whether the next move
  // adds anything.
  Pump();
  // Without redrawing, nothing is invalidated.
  MoveWindow(child, 10, 10, 50, 50, FALSE);
  EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
  EXPECT_FALSE(GetUpdateRect(child, nullptr, FALSE));
}

TEST_F(PaintTest, WindowDcsDrawInsideTheirWindowOnly) {
  HWND w = Popup(WS_POPUP | WS_VISIBLE | WS_BORDER);
  HWND child = Child(w, 1, RECT{10, 10, 60, 60});
  Pump();
  HDC dc = GetDC(child);
  EXPECT_EQ(WindowFromDC(dc), child);
  // Far larger than the child on every side, so only clipping can keep the red off the parent.
  Fill(dc, RECT{-100, -100, 500, 500}, kRed);
  EXPECT_EQ(ReleaseDC(child, dc), 1);
  Pump();
  host::Image image = CaptureWindow(w);
  // The popup's border is one pixel: its client area starts at (1, 1).
  EXPECT_EQ(image.ColorRefAt(11, 11), kRed);
  // The child's 50 pixels start at 1 + 10 = 11 in the captured image and end at 60, so 60 is its
  // last red pixel and 61 belongs to the parent again.
  EXPECT_EQ(image.ColorRefAt(60, 60), kRed);
  EXPECT_EQ(image.ColorRefAt(61, 61), kFace);
  EXPECT_EQ(image.ColorRefAt(10, 10), kFace);

  // The whole window, frame included, with GetWindowDC.
  HDC window_dc = GetWindowDC(w);
  Fill(window_dc, RECT{0, 0, 1, 1}, kRed);
  ReleaseDC(w, window_dc);
  Pump();
  EXPECT_EQ(CaptureWindow(w).ColorRefAt(0, 0), kRed);

  // The desktop's DC measures but draws nowhere.
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  SIZE size{};
  // A stock font, so it needs no deleting after use.
  SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
  EXPECT_TRUE(GetTextExtentPoint32A(screen, "abc", 3, &size));
  EXPECT_GT(size.cx, 0);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

}  // namespace

// Fills and system colours: FillRect with brushes and (HBRUSH)(COLOR_xxx + 1), FrameRect,
// InvertRect, PatBlt's raster operations, GetSysColor and GetSysColorBrush.
#include "surface_fixture.h"

namespace {

using gdi_test::LeakCheckedTest;
using gdi_test::Surface;

class FillTest : public LeakCheckedTest {};

TEST_F(FillTest, SchemeColours) {
  struct Case {
    int index;
    COLORREF color;
  };
  const Case cases[] = {
      {COLOR_BTNFACE, RGB(212, 208, 200)},
      {COLOR_BTNSHADOW, RGB(128, 128, 128)},
      {COLOR_3DDKSHADOW, RGB(64, 64, 64)},
      {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
      {COLOR_3DLIGHT, RGB(212, 208, 200)},
      {COLOR_WINDOW, RGB(255, 255, 255)},
      {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
      {COLOR_ACTIVECAPTION, RGB(10, 36, 106)},
      {COLOR_GRADIENTACTIVECAPTION, RGB(166, 202, 240)},
      {COLOR_INACTIVECAPTION, RGB(128, 128, 128)},
      {COLOR_GRADIENTINACTIVECAPTION, RGB(192, 192, 192)},
      {COLOR_CAPTIONTEXT, RGB(255, 255, 255)},
      {COLOR_INACTIVECAPTIONTEXT, RGB(212, 208, 200)},
      {COLOR_HIGHLIGHT, RGB(10, 36, 106)},
      {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
      {COLOR_GRAYTEXT, RGB(128, 128, 128)},
      {COLOR_DESKTOP, RGB(58, 110, 165)},
  };
  // The second GetSysColorBrush call must give back the same handle, so a brush is kept for each
  // index and not made anew. LOGBRUSH then shows that the brush and GetSysColor agree on the
  // colour.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(GetSysColor(c.index), c.color);
    HBRUSH brush = GetSysColorBrush(c.index);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(GetSysColorBrush(c.index), brush);
    LOGBRUSH lb{};
    GetObjectA(brush, sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, c.color);
    // DeleteObject reports success here yet destroys nothing. The type query on the next line is
    // what proves the handle still works.
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH) << "system colour brushes are stock objects";
  }
  // These indexes lie in a gap of the numbering or outside it. A colour of 0 is also the true
  // answer for COLOR_WINDOWTEXT, so only the null brush tells an unknown index from black.
  for (int unknown : {-1, 25, 31, 1000}) {
    EXPECT_EQ(GetSysColor(unknown), 0u);
    EXPECT_EQ(GetSysColorBrush(unknown), nullptr);
  }
}

TEST_F(FillTest, FillRectTakesBrushesAndSystemColourValues) {
  Surface s(10, 10);
  RECT r{1, 2, 4, 6};
  EXPECT_TRUE(FillRect(s.dc(), &r,
                       reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1))));
  // The comparison is with r itself: columns 1 to 3 and rows 2 to 5 are painted, while column 4
  // and row 6 stay white.
  EXPECT_EQ(s.Ink(RGB(255, 255, 255)), r) << "right and bottom are exclusive";
  EXPECT_EQ(s.At(1, 2), RGB(212, 208, 200));
  EXPECT_FALSE(FillRect(s.dc(), &r, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(26 + 0))))
      << "25 + 1 names no colour";

  // The grey of the first fill has to go, or it would still count as ink and hide whether the null
  // brush painted anything.
  s.Clear(RGB(255, 255, 255));
  EXPECT_TRUE(FillRect(s.dc(), &r, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))));
  EXPECT_EQ(s.Ink(RGB(255, 255, 255)), (RECT{0, 0, 0, 0}));
  // Left 4 lies beyond right 1 and top 6 beyond bottom 2. The call still succeeds; it paints
  // nothing and does not swap the edges.
  RECT inverted{4, 6, 1, 2};
  EXPECT_TRUE(FillRect(s.dc(), &inverted, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  EXPECT_EQ(s.Ink(RGB(255, 255, 255)), (RECT{0, 0, 0, 0})) << "an inverted rectangle is empty";

  // DC_BRUSH is one shared stock handle whose colour comes from the DC, so the colour is set
  // before the fill that uses it.
  SetDCBrushColor(s.dc(), RGB(1, 2, 3));
  EXPECT_TRUE(FillRect(s.dc(), &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH))));
  EXPECT_EQ(s.At(2, 3), RGB(1, 2, 3));
}

TEST_F(FillTest, FrameRectIsOnePixelInside) {
  Surface s(10, 10);
  RECT r{2, 2, 7, 6};
  EXPECT_TRUE(FrameRect(s.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
  // The box is 5 wide and 4 high, so its border has 2 * 5 + 2 * 4 - 4 = 14 pixels, the corners
  // being counted once.
  EXPECT_EQ(s.Count(RGB(0, 0, 0), RECT{0, 0, 10, 10}), 14);
  EXPECT_EQ(s.At(2, 2), RGB(0, 0, 0));
  // With exclusive edges 7 and 6, (6, 5) is the last corner inside the frame and (7, 6) is already
  // outside.
  EXPECT_EQ(s.At(6, 5), RGB(0, 0, 0));
  EXPECT_EQ(s.At(3, 3), RGB(255, 255, 255));
  EXPECT_EQ(s.At(7, 6), RGB(255, 255, 255));
}

TEST_F(FillTest, PatBltOperations) {
  struct Case {
    DWORD rop;
    COLORREF result;  // on RGB(0x0F, 0xF0, 0x55) with a RGB(0x33, 0x33, 0x33) brush
  };
  // PATINVERT combines brush and destination by exclusive or: 0x0F ^ 0x33 is 0x3C, 0xF0 ^ 0x33 is
  // 0xC3 and 0x55 ^ 0x33 is 0x66. DSTINVERT, BLACKNESS and WHITENESS give results that do not
  // depend on the brush.
  const Case cases[] = {
      {PATCOPY, RGB(0x33, 0x33, 0x33)},   {PATINVERT, RGB(0x0F ^ 0x33, 0xF0 ^ 0x33, 0x55 ^ 0x33)},
      {DSTINVERT, RGB(0xF0, 0x0F, 0xAA)}, {BLACKNESS, RGB(0, 0, 0)},
      {WHITENESS, RGB(255, 255, 255)},
  };
  for (const Case& c : cases) {
    Surface s(4, 4, RGB(0x0F, 0xF0, 0x55));
    HBRUSH brush = CreateSolidBrush(RGB(0x33, 0x33, 0x33));
    SelectObject(s.dc(), brush);
    // Starting at 3 with an extent of -2 covers coordinates 1 and 2 on both axes, which leaves the
    // starting pixel (3, 3) as it was.
    EXPECT_TRUE(PatBlt(s.dc(), 3, 3, -2, -2, c.rop)) << std::hex << c.rop;
    EXPECT_EQ(s.At(1, 1), c.result) << std::hex << c.rop;
    EXPECT_EQ(s.At(2, 2), c.result) << "negative extents run back from the point";
    EXPECT_EQ(s.At(3, 3), RGB(0x0F, 0xF0, 0x55));
    // A brush that is still selected cannot be deleted, so the DC takes a stock brush first.
    SelectObject(s.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
  }
  Surface s(2, 2);
  EXPECT_FALSE(PatBlt(s.dc(), 0, 0, 1, 1, SRCCOPY)) << "PatBlt has no source";
}

TEST_F(FillTest, InvertRectTwiceRestores) {
  Surface s(6, 6, RGB(10, 20, 30));
  RECT r{1, 1, 5, 5};
  InvertRect(s.dc(), &r);
  // Each channel becomes 255 minus itself: 10, 20, 30 turns into 245, 235, 225.
  EXPECT_EQ(s.At(1, 1), RGB(245, 235, 225));
  InvertRect(s.dc(), &r);
  EXPECT_EQ(s.Ink(RGB(10, 20, 30)), (RECT{0, 0, 0, 0}));
  // Damage records where drawing took place, not whether pixels differ in the end, so r is
  // reported although the colours are back.
  EXPECT_EQ(s.TakeDamage(), r);
}

TEST_F(FillTest, RectHelpers) {
  RECT r;
  EXPECT_TRUE(SetRect(&r, 1, 2, 3, 4));
  EXPECT_EQ(r, (RECT{1, 2, 3, 4}));
  // Both sides move: left 1 - 1, top 2 - 2, right 3 + 1 and bottom 4 + 2 give 0, 0, 4, 6.
  EXPECT_TRUE(InflateRect(&r, 1, 2));
  EXPECT_EQ(r, (RECT{0, 0, 4, 6}));
  EXPECT_TRUE(OffsetRect(&r, -1, 1));
  EXPECT_EQ(r, (RECT{-1, 1, 3, 7}));
  RECT copy;
  EXPECT_TRUE(CopyRect(&copy, &r));
  EXPECT_TRUE(EqualRect(&copy, &r));
  EXPECT_TRUE(SetRectEmpty(&copy));
  EXPECT_TRUE(IsRectEmpty(&copy));
  EXPECT_TRUE(IsRectEmpty(nullptr));
  EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));

  struct SetOp {
    RECT a;
    RECT b;
    BOOL intersects;
    RECT intersection;
    RECT union_;
    RECT difference;
  };
  // SubtractRect can cut only where b spans the whole width or height of a. In the first row b
  // takes just a corner, so a stays whole; in the second b spans the width and the bottom moves up
  // to 5; in the third it spans the height and the left moves to 3. The last b has no width, so it
  // neither intersects nor enlarges the union.
  const SetOp ops[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, {0, 0, 15, 15}, {0, 0, 10, 10}},
      {{0, 0, 10, 10}, {0, 5, 10, 15}, TRUE, {0, 5, 10, 10}, {0, 0, 10, 15}, {0, 0, 10, 5}},
      {{0, 0, 10, 10}, {-5, -5, 3, 20}, TRUE, {0, 0, 3, 10}, {-5, -5, 10, 20}, {3, 0, 10, 10}},
      {{0, 0, 10, 10}, {20, 20, 30, 30}, FALSE, {0, 0, 0, 0}, {0, 0, 30, 30}, {0, 0, 10, 10}},
      {{0, 0, 10, 10}, {3, 3, 3, 8}, FALSE, {0, 0, 0, 0}, {0, 0, 10, 10}, {0, 0, 10, 10}},
  };
  for (const SetOp& op : ops) {
    SCOPED_TRACE(testing::Message() << op.b);
    RECT out;
    EXPECT_EQ(IntersectRect(&out, &op.a, &op.b), op.intersects);
    // This holds for the failing rows too: without an intersection the output is set to the empty
    // rectangle.
    EXPECT_EQ(out, op.intersection);
    EXPECT_TRUE(UnionRect(&out, &op.a, &op.b));
    EXPECT_EQ(out, op.union_);
    EXPECT_TRUE(SubtractRect(&out, &op.a, &op.b));
    EXPECT_EQ(out, op.difference);
  }
  RECT all{0, 0, 10, 10};
  RECT cover{-1, -1, 11, 11};
  RECT out;
  // FALSE means that the result is empty, here because cover hides the whole of a.
  EXPECT_FALSE(SubtractRect(&out, &all, &cover));
  RECT empty{};
  EXPECT_FALSE(UnionRect(&out, &empty, &empty));

  RECT box{0, 0, 4, 3};
  EXPECT_TRUE(PtInRect(&box, POINT{0, 0}));
  // In a box 4 wide and 3 high the last point inside is (3, 2); x = 4 or y = 3 is already outside.
  EXPECT_TRUE(PtInRect(&box, POINT{3, 2}));
  EXPECT_FALSE(PtInRect(&box, POINT{4, 2}));
  EXPECT_FALSE(PtInRect(&box, POINT{3, 3}));
  EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
}

}  // namespace

// Regions: construction, the combination modes, queries, and filling them.
#include "surface_fixture.h"

namespace {

using gdi_test::LeakCheckedTest;

// Exercises GDI regions through their handles: each test builds regions, combines, moves or paints
// them, then checks the returned complexity, the bounding box and single points. Since a box can't
// tell a rectangle from an L-shape or two separate pieces, Box() is paired with point and equality
// checks. The inherited fixture compares the live object count before and after each test, so
// every region and brush made here must be deleted in the test body.
class RegionTest : public LeakCheckedTest {};

RECT Box(HRGN region) {
  RECT r{};
  GetRgnBox(region, &r);
  return r;
}

TEST_F(RegionTest, RectanglesAreNormalised) {
  HRGN region = CreateRectRgn(10, 8, 2, 3);
  EXPECT_EQ(Box(region), (RECT{2, 3, 10, 8}));
  // Left equals right, so the rectangle has no width and the region holds no pixels.
  RECT rect{1, 1, 1, 5};
  HRGN empty = CreateRectRgnIndirect(&rect);
  // Starts non-zero so the check below proves that GetRgnBox writes zeros for an empty region.
  RECT box{9, 9, 9, 9};
  EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
  EXPECT_EQ(box, (RECT{0, 0, 0, 0}));
  EXPECT_TRUE(SetRectRgn(empty, 0, 0, 4, 4));
  EXPECT_EQ(GetRgnBox(empty, &box), SIMPLEREGION);
  EXPECT_EQ(CreateRectRgnIndirect(nullptr), nullptr);
  DeleteObject(region);
  DeleteObject(empty);
}

TEST_F(RegionTest, CombineModes) {
  struct Case {
    int mode;
    int type;
    RECT box;
    POINT inside;
    POINT outside;
  };
  // a = (0,0)-(10,10), b = (5,5)-(15,15)
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {7, 7}, {2, 2}},
      {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, {12, 12}, {12, 2}},
      {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, {2, 2}, {7, 7}},
      {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, {2, 7}, {7, 7}},
      {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {7, 7}, {12, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    // CombineRgn replaces the contents of an existing region, so the destination needs a valid
    // handle first.
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.type);
    EXPECT_EQ(Box(out), c.box);
    EXPECT_TRUE(PtInRegion(out, c.inside.x, c.inside.y));
    EXPECT_FALSE(PtInRegion(out, c.outside.x, c.outside.y));
    // The destination may be one of the sources.
    EXPECT_EQ(CombineRgn(a, a, b, c.mode), c.type);
    // The in-place call has overwritten a, so out, computed earlier from the untouched a, serves
    // as the reference.
    EXPECT_TRUE(EqualRgn(a, out));
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(out);
  }
  HRGN a = CreateRectRgn(0, 0, 1, 1);
  EXPECT_EQ(CombineRgn(a, a, nullptr, RGN_COPY), SIMPLEREGION) << "RGN_COPY needs one source";
  EXPECT_EQ(CombineRgn(a, a, nullptr, RGN_OR), ERROR);
  EXPECT_EQ(CombineRgn(a, a, a, 99), ERROR);
  DeleteObject(a);
}

TEST_F(RegionTest, Queries) {
  HRGN region = CreateRectRgn(0, 0, 4, 4);
  HRGN other = CreateRectRgn(10, 0, 12, 4);
  CombineRgn(region, region, other, RGN_OR);
  // The pieces become (1,2)-(5,6) and (11,2)-(13,6), leaving x 5 to 11 uncovered; gap lies wholly
  // in there, although it is inside the bounding box.
  EXPECT_EQ(OffsetRgn(region, 1, 2), COMPLEXREGION);
  EXPECT_EQ(Box(region), (RECT{1, 2, 13, 6}));
  RECT gap{6, 2, 9, 6};
  RECT touching{4, 5, 12, 9};
  EXPECT_FALSE(RectInRegion(region, &gap));
  EXPECT_TRUE(RectInRegion(region, &touching));
  EXPECT_FALSE(PtInRegion(region, 5, 2)) << "right edges are outside";
  EXPECT_TRUE(PtInRegion(region, 4, 5));
  HRGN same = CreateRectRgn(1, 2, 5, 6);
  // same matches only the left piece.
  EXPECT_FALSE(EqualRgn(region, same));
  EXPECT_EQ(OffsetRgn(reinterpret_cast<HRGN>(GetStockObject(BLACK_PEN)), 1, 1), ERROR);
  DeleteObject(region);
  DeleteObject(other);
  DeleteObject(same);
}

TEST_F(RegionTest, PixmanRegionsCrossTheBoundary) {
  pixman_region32_t source;
  // pixman takes a width and height, not a far corner: 3 + 5 = 8 and 4 + 6 = 10 give the box
  // expected below.
  pixman_region32_init_rect(&source, 3, 4, 5, 6);
  HRGN region = gdi::CreateRegionFrom(&source);
  EXPECT_EQ(Box(region), (RECT{3, 4, 8, 10}));
  pixman_region32_t* inside = gdi::RegionOf(region);
  ASSERT_NE(inside, nullptr);
  // Adds the single pixel (20,20), which stretches the box to 21, 21.
  pixman_region32_union_rect(inside, inside, 20, 20, 1, 1);
  EXPECT_EQ(Box(region), (RECT{3, 4, 21, 21})) << "RegionOf is the region itself";
  EXPECT_EQ(gdi::RegionOf(reinterpret_cast<HRGN>(GetStockObject(BLACK_BRUSH))), nullptr);
  DeleteObject(region);
  pixman_region32_fini(&source);
}

TEST_F(RegionTest, FillAndPaintUseLogicalCoordinates) {
  gdi_test::Surface s(20, 20);
  HRGN region = CreateRectRgn(0, 0, 3, 3);
  HRGN more = CreateRectRgn(5, 0, 6, 1);
  CombineRgn(region, region, more, RGN_OR);
  SetViewportOrgEx(s.dc(), 10, 10, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  EXPECT_TRUE(FillRgn(s.dc(), region, red));
  // 3 x 3 pixels plus the single one make 10. The viewport origin moves that one from (5,0) to
  // (15,10), with the gap at (14,10) left white.
  EXPECT_EQ(s.Count(RGB(255, 0, 0), RECT{0, 0, 20, 20}), 10);
  EXPECT_EQ(s.At(15, 10), RGB(255, 0, 0));
  EXPECT_EQ(s.At(14, 10), RGB(255, 255, 255));
  // PaintRgn takes no brush argument and uses the selected one; black must replace all 10 red
  // pixels.
  SelectObject(s.dc(), GetStockObject(BLACK_BRUSH));
  EXPECT_TRUE(PaintRgn(s.dc(), region));
  EXPECT_EQ(s.Count(RGB(0, 0, 0), RECT{0, 0, 20, 20}), 10);
  EXPECT_FALSE(FillRgn(s.dc(), nullptr, red));
  DeleteObject(red);
  DeleteObject(region);
  DeleteObject(more);
}

}  // namespace

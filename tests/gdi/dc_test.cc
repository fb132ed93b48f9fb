// Device contexts: attributes, SaveDC/RestoreDC, origins, clipping (the system clip of USER's
// DCs with the program's own), damage records and memory DCs with their bitmaps.
#include "surface_fixture.h"

namespace {

using gdi_test::LeakCheckedTest;
using gdi_test::Surface;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

class DcTest : public LeakCheckedTest {
 protected:
  // The rectangle is logical and reaches 1000 units to each side of the origin, so with the small
  // surfaces and offsets used here it covers the whole device. Which pixels change is then decided
  // by the clip alone. FillRect takes the brush as an argument and selects nothing, so the brush
  // can be deleted straight away.
  void FillAll(HDC dc, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    RECT r{-1000, -1000, 1000, 1000};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
};

TEST_F(DcTest, AttributesReturnTheirPreviousValues) {
  Surface s(4, 4);
  HDC dc = s.dc();
  // Each setter returns the value it replaces, so these calls also pin the defaults of a fresh DC:
  // opaque, white background, black text, top-left alignment, copy pen.
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  EXPECT_EQ(SetBkMode(dc, 7), 0) << "not a mode";
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  EXPECT_EQ(SetBkColor(dc, kRed), kWhite);
  EXPECT_EQ(GetBkColor(dc), kRed);
  EXPECT_EQ(SetTextColor(dc, kRed), RGB(0, 0, 0));
  EXPECT_EQ(GetTextColor(dc), kRed);
  EXPECT_EQ(SetTextAlign(dc, TA_RIGHT | TA_BOTTOM), TA_LEFT | TA_TOP);
  EXPECT_EQ(GetTextAlign(dc), TA_RIGHT | TA_BOTTOM);
  EXPECT_EQ(SetROP2(dc, R2_XORPEN), R2_COPYPEN);
  EXPECT_EQ(SetROP2(dc, 17), 0);
  EXPECT_EQ(SetDCBrushColor(dc, kRed), kWhite);
  EXPECT_EQ(SetDCPenColor(dc, kRed), RGB(0, 0, 0));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
}

TEST_F(DcTest, RestoreDcGoesBackToTheSavedState) {
  Surface s(4, 4);
  HDC dc = s.dc();
  // SaveDC returns the depth of the stack after the push, and that number later names the level
  // for RestoreDC.
  int first = SaveDC(dc);
  EXPECT_EQ(first, 1);
  SetTextColor(dc, kRed);
  SetViewportOrgEx(dc, 3, 4, nullptr);
  IntersectClipRect(dc, 0, 0, 1, 1);
  // Level 2 holds red text, the (3, 4) origin and the 1x1 clip; the green text colour set next is
  // the only change made after it.
  int second = SaveDC(dc);
  EXPECT_EQ(second, 2);
  SetTextColor(dc, RGB(0, 255, 0));
  // A negative level counts back from the newest save, so -1 means level 2 here. Restoring also
  // pops that level, which leaves only level 1 on the stack.
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetTextColor(dc), kRed);
  EXPECT_FALSE(RestoreDC(dc, 2)) << "level 2 was used up";
  EXPECT_FALSE(RestoreDC(dc, 0));
  // A positive level is absolute. Level 1 was saved before anything changed, so text colour,
  // origin and clip all return to their defaults in one step.
  EXPECT_TRUE(RestoreDC(dc, first));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  POINT org;
  GetViewportOrgEx(dc, &org);
  EXPECT_EQ(org.x, 0);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{0, 0, 4, 4})) << "the clip comes back too";
  EXPECT_FALSE(RestoreDC(dc, -1)) << "nothing left to restore";
}

// Device = logical - window origin + viewport origin. In the last case logical (0, 0) lands at (0
// - 2 + 6, 0 - 3 + 6) = (4, 3).
TEST_F(DcTest, OriginsMoveLogicalCoordinates) {
  struct Case {
    POINT viewport;
    POINT window;
    POINT lands_at;  // where logical (0, 0) is drawn
  };
  const Case cases[] = {
      {{0, 0}, {0, 0}, {0, 0}},
      {{5, 2}, {0, 0}, {5, 2}},
      {{0, 0}, {3, 1}, {-3, -1}},
      {{6, 6}, {2, 3}, {4, 3}},
  };
  for (const Case& c : cases) {
    Surface s(12, 12);
    SetViewportOrgEx(s.dc(), c.viewport.x, c.viewport.y, nullptr);
    SetWindowOrgEx(s.dc(), c.window.x, c.window.y, nullptr);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{0, 0, 2, 2};
    FillRect(s.dc(), &r, red);
    DeleteObject(red);
    // The 2x2 square loses whatever lies left of or above the surface, hence the clamp to 0.
    RECT expected{std::max<LONG>(0, c.lands_at.x), std::max<LONG>(0, c.lands_at.y),
                  c.lands_at.x + 2, c.lands_at.y + 2};
    // Ink gives an all-zero rectangle when nothing was drawn. The third case needs this: the
    // square starts at x = -3 and ends at -1, wholly off the surface.
    if (expected.right <= 0 || expected.bottom <= 0) expected = RECT{0, 0, 0, 0};
    EXPECT_EQ(s.Ink(kWhite), expected) << c.viewport.x << "," << c.viewport.y;
  }
  Surface s(4, 4);
  POINT old{};
  // Each call adds to the current origin and hands back the one before it, so the second call
  // reports (2, 1) and the sum is (4, 2).
  OffsetViewportOrgEx(s.dc(), 2, 1, &old);
  OffsetViewportOrgEx(s.dc(), 2, 1, &old);
  EXPECT_EQ(old.x, 2);
  POINT now{};
  GetViewportOrgEx(s.dc(), &now);
  EXPECT_EQ(now.x, 4);
  EXPECT_EQ(now.y, 2);
}

// A surface DC like USER's for a child window: origin inside the surface, clipped to the
// child's visible part.
TEST_F(DcTest, SystemClipMeetsTheProgramsClip) {
  // With null bits pixman allocates and clears the pixels itself. A row is 40 32-bit words without
  // padding, which the data[y * 40 + x] lookup below depends on.
  pixman_image_t* image = pixman_image_create_bits(PIXMAN_x8r8g8b8, 40, 30, nullptr, 0);
  pixman_region32_t visible;
  pixman_region32_init_rect(&visible, 10, 5, 20, 20);  // surface (10,5)-(30,25)
  pixman_region32_t sibling;
  pixman_region32_init_rect(&sibling, 25, 5, 5, 5);  // a sibling covers its top right
  // What remains is L-shaped, (10,5)-(25,10) plus (10,10)-(30,25) in surface coordinates, so the
  // clip box is reported as complex.
  pixman_region32_subtract(&visible, &visible, &sibling);
  HDC dc = gdi::CreateSurfaceDC(image, POINT{10, 5}, &visible);

  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
  EXPECT_EQ(box, (RECT{0, 0, 20, 20})) << "in the child's own coordinates";
  // Device (16, 2) is surface (26, 7), inside the sibling; (14, 2) is (24, 7), just left of it.
  EXPECT_FALSE(PtVisible(dc, 16, 2)) << "under the sibling";
  EXPECT_TRUE(PtVisible(dc, 14, 2));

  // The program's clip is logical for IntersectClipRect, device for SelectClipRgn.
  SetWindowOrgEx(dc, -2, 0, nullptr);  // logical x = device x - 2
  // Logical (0,0)-(100,8) is device (2,0)-(102,8). The system clip cuts it at x = 20 and the
  // sibling still takes a corner, so the result stays complex.
  EXPECT_EQ(IntersectClipRect(dc, 0, 0, 100, 8), COMPLEXREGION);
  GetClipBox(dc, &box);
  EXPECT_EQ(box, (RECT{0, 0, 18, 8}));
  HRGN device = CreateRectRgn(0, 0, 4, 4);
  // The window origin doesn't shift this region. It meets the earlier clip in device (2,0)-(4,4),
  // which is logical (0,0)-(2,4) and clear of the sibling.
  EXPECT_EQ(ExtSelectClipRgn(dc, device, RGN_AND), SIMPLEREGION);
  GetClipBox(dc, &box);
  EXPECT_EQ(box, (RECT{0, 0, 2, 4}));
  // GetClipRgn writes into an existing region, so an empty one is made to receive the answer.
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(dc, copy), 1);
  RECT copied;
  GetRgnBox(copy, &copied);
  EXPECT_EQ(copied, (RECT{2, 0, 4, 4})) << "GetClipRgn answers in device coordinates";

  // Drawing everywhere touches only surface pixels (12..14, 5..9).
  pixman_image_t* target = image;
  FillAll(dc, kRed);
  int red = 0;
  auto* data = pixman_image_get_data(target);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      // The clip, device (2,0)-(4,4), moved by the DC's origin (10, 5): 2 x 4 = 8 pixels.
      bool inside = x >= 12 && x < 14 && y >= 5 && y < 9;
      bool is_red = (data[y * 40 + x] & 0xFFFFFF) == 0xFF0000;
      EXPECT_EQ(is_red, inside) << x << "," << y;
      red += is_red;
    }
  }
  EXPECT_EQ(red, 8);
  pixman_region32_t damage;
  pixman_region32_init(&damage);
  // Damage comes in surface coordinates, so it can be compared with the pixels found above.
  gdi::TakeSurfaceDCDamage(dc, &damage);
  pixman_box32_t* extents = pixman_region32_extents(&damage);
  EXPECT_EQ(extents->x1, 12);
  EXPECT_EQ(extents->y1, 5);
  EXPECT_EQ(extents->x2, 14);
  EXPECT_EQ(extents->y2, 9);
  // Emptied first, so that anything in it afterwards could only come from the second call.
  pixman_region32_clear(&damage);
  gdi::TakeSurfaceDCDamage(dc, &damage);
  EXPECT_FALSE(pixman_region32_not_empty(&damage)) << "damage is handed over once";

  // A null region removes the program's clip only. GetClipRgn then answers 0 although the system
  // clip still holds, and the box is the child's full extent, shifted by the window origin of -2.
  EXPECT_EQ(SelectClipRgn(dc, nullptr), COMPLEXREGION);
  EXPECT_EQ(GetClipRgn(dc, copy), 0);
  GetClipBox(dc, &box);
  EXPECT_EQ(box, (RECT{-2, 0, 18, 20}));

  // Re-targeting keeps the selected objects.
  HBRUSH brush = CreateSolidBrush(kRed);
  SelectObject(dc, brush);
  pixman_region32_t small;
  pixman_region32_init_rect(&small, 0, 0, 3, 3);
  gdi::SetSurfaceDCTarget(dc, image, POINT{0, 0}, &small);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
  // The window origin is reset so that the box reads directly in device coordinates.
  SetWindowOrgEx(dc, 0, 0, nullptr);
  GetClipBox(dc, &box);
  EXPECT_EQ(box, (RECT{0, 0, 3, 3}));
  gdi::DeleteSurfaceDC(dc);
  EXPECT_TRUE(DeleteObject(brush)) << "deleting the DC let go of its brush";
  EXPECT_FALSE(gdi::IsSurfaceDC(dc));

  DeleteObject(device);
  DeleteObject(copy);
  pixman_region32_fini(&small);
  pixman_region32_fini(&damage);
  pixman_region32_fini(&visible);
  pixman_region32_fini(&sibling);
  pixman_image_unref(image);
}

TEST_F(DcTest, ClipCombinationModes) {
  struct Case {
    int mode;
    int expected_type;
    RECT expected_box;
  };
  // Program clip (0,0)-(10,10); the region (5,5)-(15,15); the device is 20x20.
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}},  {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}},
      {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}}, {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}},
      {RGN_COPY, SIMPLEREGION, {5, 5, 15, 15}},
  };
  // A fresh surface for each mode keeps the clips from adding up. RGN_DIFF removes only the corner
  // (5,5)-(10,10), so its box stays as it was; RGN_COPY drops the old clip, so it can reach
  // (15,15).
  for (const Case& c : cases) {
    Surface s(20, 20);
    IntersectClipRect(s.dc(), 0, 0, 10, 10);
    HRGN region = CreateRectRgn(5, 5, 15, 15);
    EXPECT_EQ(ExtSelectClipRgn(s.dc(), region, c.mode), c.expected_type) << c.mode;
    RECT box;
    GetClipBox(s.dc(), &box);
    EXPECT_EQ(box, c.expected_box) << c.mode;
    DeleteObject(region);
  }
  Surface s(20, 20);
  EXPECT_EQ(ExtSelectClipRgn(s.dc(), nullptr, RGN_AND), ERROR) << "only RGN_COPY takes no region";
  // Without a program clip the exclusion starts from the whole device, and nothing is left.
  EXPECT_EQ(ExcludeClipRect(s.dc(), 0, 0, 20, 20), NULLREGION);
  RECT box;
  EXPECT_EQ(GetClipBox(s.dc(), &box), NULLREGION);
  EXPECT_EQ(box, (RECT{0, 0, 0, 0}));
  EXPECT_FALSE(RectVisible(s.dc(), &box));
}

TEST_F(DcTest, MemoryDcDrawsIntoItsBitmap) {
  HDC dc = CreateCompatibleDC(nullptr);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{0, 0, 1, 1})) << "a new memory DC holds a 1x1 bitmap";
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 6, 4);
  // The bitmap the DC came with is kept so that it can be put back. That frees the new bitmap for
  // the second DC below, since a bitmap can be selected into only one DC at a time.
  HGDIOBJ old = SelectObject(dc, bitmap);
  GetClipBox(dc, &box);
  EXPECT_EQ(box, (RECT{0, 0, 6, 4}));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0)) << "a new bitmap is black";
  FillAll(dc, kRed);
  EXPECT_EQ(GetPixel(dc, 5, 3), kRed);
  // Column 6 is one past the last, and a pixel outside the bitmap reads as CLR_INVALID.
  EXPECT_EQ(GetPixel(dc, 6, 3), CLR_INVALID);
  SelectObject(dc, old);
  // Its pixels stay with the bitmap.
  HDC other = CreateCompatibleDC(nullptr);
  SelectObject(other, bitmap);
  EXPECT_EQ(GetPixel(other, 2, 2), kRed);
  DeleteDC(other);
  DeleteDC(dc);
  DeleteObject(bitmap);
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, -1, 4), nullptr);
  // A negative size is refused, but a zero in either dimension gives a 1x1 bitmap; the height of 5
  // is not kept.
  HBITMAP tiny = CreateCompatibleBitmap(nullptr, 0, 5);
  BITMAP bm{};
  GetObjectA(tiny, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmHeight, 1);
  DeleteObject(tiny);
  EXPECT_FALSE(DeleteDC(nullptr));
}

}  // namespace

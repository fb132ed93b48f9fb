// The handle table: stock objects, deletion rules, selection, descriptions, invalid handles
// and the live-object count.
#include <cstring>

#include "surface_fixture.h"

namespace {

using gdi_test::LeakCheckedTest;

// A handle no call ever gave out.
HGDIOBJ Bogus() { return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(0x1234560)); }

class ObjectsTest : public LeakCheckedTest {};

TEST_F(ObjectsTest, StockObjectsAreSharedAndSurviveDeleteObject) {
  for (int index :
       {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN,
        BLACK_PEN, NULL_PEN, DEFAULT_GUI_FONT, SYSTEM_FONT, DC_BRUSH, DC_PEN}) {
    SCOPED_TRACE(index);
    HGDIOBJ stock = GetStockObject(index);
    ASSERT_NE(stock, nullptr);
    // Asking twice gives the same handle, so stock objects are shared and not created per call.
    EXPECT_EQ(GetStockObject(index), stock);
    EXPECT_TRUE(DeleteObject(stock));
    EXPECT_NE(GetObjectType(stock), 0u) << "a stock object stays after DeleteObject";
  }
  // Index 9 is a gap in the stock numbering between NULL_PEN (8) and the fonts that start at 10.
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(-1), nullptr);
  EXPECT_EQ(GetStockObject(DEFAULT_PALETTE), nullptr);  // no palettes here
}

TEST_F(ObjectsTest, ObjectTypes) {
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HRGN region = CreateRectRgn(0, 0, 1, 1);
  // A null DC is accepted both here and by CreateCompatibleDC; neither needs an existing DC to
  // model the new object on.
  HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 4, 4);
  HDC memory = CreateCompatibleDC(nullptr);
  gdi_test::Surface surface(4, 4);
  EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
  EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
  EXPECT_EQ(GetObjectType(region), OBJ_REGION);
  EXPECT_EQ(GetObjectType(bitmap), OBJ_BITMAP);
  EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_GUI_FONT)), OBJ_FONT);
  // DCs live in the same handle space as the other objects, and the type tells a memory DC from
  // one that draws on a surface.
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(memory)), OBJ_MEMDC);
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(surface.dc())), OBJ_DC);
  EXPECT_EQ(GetObjectType(Bogus()), 0u);
  EXPECT_EQ(GetObjectType(nullptr), 0u);
  DeleteObject(brush);
  DeleteObject(pen);
  DeleteObject(region);
  DeleteObject(bitmap);
  // DCs have their own release call, and the surface's DC is left to the Surface object.
  DeleteDC(memory);
}

TEST_F(ObjectsTest, LiveCountFollowsCreationAndDeletion) {
  // The checks compare with this starting value, so they do not depend on what was alive before.
  std::size_t before = GdiLiveObjectCount();
  HBRUSH brush = CreateSolidBrush(0);
  HRGN region = CreateRectRgn(0, 0, 2, 2);
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GdiLiveObjectCount(), before + 3);
  {
    // The inner block ends the surface's life before the deletions are counted.
    gdi_test::Surface surface(2, 2);  // USER's DCs are not the program's objects
    EXPECT_EQ(GdiLiveObjectCount(), before + 3);
  }
  EXPECT_TRUE(DeleteObject(brush));
  // The same handle is passed a second time. It must be recognised as stale and must not lower the
  // count again.
  EXPECT_FALSE(DeleteObject(brush)) << "a deleted handle is gone";
  EXPECT_TRUE(DeleteObject(region));
  EXPECT_TRUE(DeleteDC(memory));
  EXPECT_FALSE(DeleteDC(memory));
  EXPECT_EQ(GdiLiveObjectCount(), before);
}

TEST_F(ObjectsTest, SelectedObjectsCannotBeDeleted) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
  HGDIOBJ old = SelectObject(dc, brush);
  EXPECT_EQ(old, GetStockObject(WHITE_BRUSH)) << "a new DC starts with the white brush";
  // The refusal leaves the brush intact, as its type shows, and the DC can go on drawing with it.
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);

  // A state kept by SaveDC still holds it after the current state lets go.
  int saved = SaveDC(dc);
  SelectObject(dc, old);
  EXPECT_FALSE(DeleteObject(brush));
  // Restoring makes the brush current again and uses up the saved state. Once the old brush is
  // selected after that, nothing holds this one and its deletion succeeds.
  EXPECT_TRUE(RestoreDC(dc, saved));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
  SelectObject(dc, old);
  EXPECT_TRUE(DeleteObject(brush));

  // Deleting the DC lets go of what it held.
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  SelectObject(dc, pen);
  // The pen is still selected when the DC goes. In the opposite order the pen's deletion would be
  // refused.
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(ObjectsTest, BitmapGoesIntoOneMemoryDcAtATime) {
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(a, 8, 8);
  HGDIOBJ default_bitmap = SelectObject(a, bitmap);
  ASSERT_NE(default_bitmap, nullptr);
  EXPECT_EQ(GetObjectType(default_bitmap), OBJ_BITMAP);
  // The bitmap is already in a, so b refuses it and answers null. It also cannot be deleted until
  // a has taken its default bitmap back.
  EXPECT_EQ(SelectObject(b, bitmap), nullptr);
  EXPECT_FALSE(DeleteObject(bitmap));
  SelectObject(a, default_bitmap);
  EXPECT_NE(SelectObject(b, bitmap), nullptr);
  // The default bitmap is back in a at this point, and b takes it as well, so the rule of one DC
  // at a time does not bind it. If b refused it, b would keep the other bitmap and the deletion
  // below would fail.
  SelectObject(b, default_bitmap);
  EXPECT_TRUE(DeleteObject(bitmap));
  // A surface DC has no bitmap to swap.
  gdi_test::Surface surface(2, 2);
  HBITMAP other = CreateCompatibleBitmap(nullptr, 2, 2);
  EXPECT_EQ(SelectObject(surface.dc(), other), nullptr);
  DeleteObject(other);
  DeleteDC(a);
  DeleteDC(b);
}

TEST_F(ObjectsTest, SelectingARegionSetsTheClip) {
  gdi_test::Surface surface(10, 10);
  HRGN region = CreateRectRgn(2, 2, 5, 5);
  // For a region SelectObject returns the kind of the resulting clip, not the previous object, so
  // the handle is read as a number.
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(SelectObject(surface.dc(), region)), SIMPLEREGION);
  EXPECT_TRUE(DeleteObject(region)) << "the DC keeps a copy, not the region";
  RECT box;
  EXPECT_EQ(GetClipBox(surface.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{2, 2, 5, 5}));
}

TEST_F(ObjectsTest, GetObjectDescribes) {
  HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
  LOGBRUSH lb{};
  EXPECT_EQ(GetObjectA(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbStyle, BS_SOLID);
  EXPECT_EQ(lb.lbColor, RGB(10, 20, 30));
  // A buffer one byte too small gets nothing and the answer is 0. A null buffer asks only for the
  // size needed.
  EXPECT_EQ(GetObjectA(brush, sizeof lb - 1, &lb), 0);
  EXPECT_EQ(GetObjectA(brush, 0, nullptr), static_cast<int>(sizeof lb));
  DeleteObject(brush);

  HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 7, 3);
  BITMAP bm{};
  EXPECT_EQ(GetObjectA(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 7);
  EXPECT_EQ(bm.bmHeight, 3);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  // Seven pixels of 32 bits take 7 * 4 = 28 bytes per row.
  EXPECT_EQ(bm.bmWidthBytes, 28);
  EXPECT_EQ(bm.bmBits, nullptr) << "a device bitmap's bits are not the program's";
  DeleteObject(bitmap);

  LOGFONTA lf{};
  // Five 4-byte numbers, eight single bytes and a 32-byte name make 60. The literal pins this
  // layout, which would grow if LONG were 8 bytes wide.
  EXPECT_EQ(GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf), 60);
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_STREQ(lf.lfFaceName, "WenQuanYi Zen Hei Sharp");

  EXPECT_EQ(GetObjectA(Bogus(), sizeof lf, &lf), 0);
}

TEST_F(ObjectsTest, InvalidHandlesAnswerWithFailureValues) {
  // The number is the same one used for objects, now passed as a DC, so each call below has to
  // look the handle up before using it.
  HDC bad_dc = reinterpret_cast<HDC>(Bogus());
  RECT r{0, 0, 4, 4};
  POINT p{};
  SIZE size{};
  TEXTMETRICA tm{};
  EXPECT_EQ(SelectObject(bad_dc, GetStockObject(BLACK_BRUSH)), nullptr);
  EXPECT_EQ(SelectObject(nullptr, GetStockObject(BLACK_BRUSH)), nullptr);
  EXPECT_FALSE(DeleteObject(Bogus()));
  EXPECT_FALSE(DeleteObject(nullptr));
  EXPECT_FALSE(DeleteDC(bad_dc));
  // Saved states are numbered from 1, which leaves 0 free to mean failure.
  EXPECT_EQ(SaveDC(bad_dc), 0);
  EXPECT_FALSE(RestoreDC(bad_dc, -1));
  // Colour calls cannot use 0 as their failure value, because 0 is black.
  EXPECT_EQ(SetBkColor(bad_dc, 0), CLR_INVALID);
  EXPECT_EQ(SetTextColor(bad_dc, 0), CLR_INVALID);
  EXPECT_EQ(GetBkMode(bad_dc), 0);
  EXPECT_EQ(SetROP2(bad_dc, R2_XORPEN), 0);
  EXPECT_FALSE(FillRect(bad_dc, &r, GetSysColorBrush(COLOR_WINDOW)));
  EXPECT_FALSE(FrameRect(bad_dc, &r, GetSysColorBrush(COLOR_WINDOW)));
  EXPECT_FALSE(DrawEdge(bad_dc, &r, EDGE_RAISED, BF_RECT));
  EXPECT_FALSE(DrawFocusRect(bad_dc, &r));
  EXPECT_EQ(DrawTextA(bad_dc, "x", 1, &r, 0), 0);
  EXPECT_FALSE(TextOutA(bad_dc, 0, 0, "x", 1));
  EXPECT_FALSE(GetTextExtentPoint32A(bad_dc, "x", 1, &size));
  EXPECT_FALSE(GetTextMetricsA(bad_dc, &tm));
  EXPECT_EQ(GetPixel(bad_dc, 0, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(bad_dc, 0, 0, 0), CLR_INVALID);
  EXPECT_FALSE(MoveToEx(bad_dc, 0, 0, &p));
  EXPECT_FALSE(LineTo(bad_dc, 1, 1));
  EXPECT_FALSE(PatBlt(bad_dc, 0, 0, 1, 1, PATCOPY));
  EXPECT_FALSE(BitBlt(bad_dc, 0, 0, 1, 1, bad_dc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetClipBox(bad_dc, &r), ERROR);
  EXPECT_EQ(CreateCompatibleDC(bad_dc), nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(bad_dc, 1, 1), nullptr);
  EXPECT_EQ(GetCurrentObject(bad_dc, OBJ_BRUSH), nullptr);

  // A handle of the wrong kind is as good as none.
  HRGN region = CreateRectRgn(0, 0, 1, 1);
  gdi_test::Surface surface(4, 4);
  EXPECT_FALSE(FillRect(surface.dc(), &r, reinterpret_cast<HBRUSH>(region)));
  // Both sources are a valid region and only the destination is a brush, so the failure comes from
  // the destination's kind.
  EXPECT_EQ(CombineRgn(reinterpret_cast<HRGN>(GetStockObject(BLACK_BRUSH)), region, region, RGN_OR),
            ERROR);
  DeleteObject(region);

  // Null pointers where a structure is expected.
  EXPECT_FALSE(FillRect(surface.dc(), nullptr, GetSysColorBrush(COLOR_WINDOW)));
  EXPECT_EQ(DrawTextA(surface.dc(), "x", 1, nullptr, 0), 0);
  EXPECT_EQ(DrawTextA(surface.dc(), nullptr, 1, &r, 0), 0);
  EXPECT_FALSE(GetTextMetricsA(surface.dc(), nullptr));
  EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
}

// The objects are left undeleted on purpose, and the pen is even selected into the DC. Shutdown
// has to free them all the same, although DeleteObject would refuse a selected pen.
TEST_F(ObjectsTest, ShutdownFreesEverythingButStockObjects) {
  CreateSolidBrush(0);
  CreateRectRgn(0, 0, 1, 1);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, CreatePen(PS_SOLID, 1, 0));
  gdi::ShutdownGdi();
  // Stock objects are not part of this count: it reads 0 while the black brush below is still
  // valid.
  EXPECT_EQ(GdiLiveObjectCount(), 0u);
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(dc)), 0u);
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), OBJ_BRUSH);
  // And the platform goes on working afterwards.
  HBRUSH brush = CreateSolidBrush(0);
  EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
  DeleteObject(brush);
}

// Faces are opened as fonts are realised and all closed at shutdown; realising again
// afterwards opens them anew.
TEST_F(ObjectsTest, ShutdownClosesEveryFace) {
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTA lf{};
  lf.lfHeight = -15;
  // The face name is left empty, so the font falls back to the default face. Its handle is not
  // kept, because shutdown frees it along with the DC.
  SelectObject(dc, CreateFontIndirectA(&lf));
  TEXTMETRICA tm{};
  // Measuring is what makes the font open its face, so it has to come before the count is checked.
  ASSERT_TRUE(GetTextMetricsA(dc, &tm));
  EXPECT_GT(GdiOpenFaceCount(), 0u);
  gdi::ShutdownGdi();
  EXPECT_EQ(GdiOpenFaceCount(), 0u);
  // Shutdown ended the earlier DC, so a new one is needed. It measures with its initial font,
  // which is enough to open a face again.
  dc = CreateCompatibleDC(nullptr);
  ASSERT_TRUE(GetTextMetricsA(dc, &tm));
  EXPECT_GT(tm.tmHeight, 0);
  EXPECT_GT(GdiOpenFaceCount(), 0u);
  DeleteDC(dc);
}

// The process ends (static destruction) while device contexts still hold objects: each DC's
// destructor lets go of its selections, which must find a table that is still whole.
TEST(ObjectTableTearDown, EndingWithADcStillTakenTouchesNoFreedMemory) {
  struct Case {
    const char* name;
    // The lambdas below capture nothing, which is what lets them convert to plain function
    // pointers. Each one returns without releasing what it made.
    void (*leave_behind)();
  };
  const Case cases[] = {
      {"a memory DC with a pen, a brush and a bitmap",
       [] {
         HDC dc = CreateCompatibleDC(nullptr);
         SelectObject(dc, CreatePen(PS_SOLID, 1, 0));
         SelectObject(dc, CreateSolidBrush(RGB(1, 2, 3)));
         SelectObject(dc, CreateCompatibleBitmap(nullptr, 8, 8));
       }},
      {"a saved state holding a font",
       [] {
         HDC dc = CreateCompatibleDC(nullptr);
         LOGFONTA lf{};
         lf.lfHeight = -12;
         SelectObject(dc, CreateFontIndirectA(&lf));
         // The font is now in both the saved and the current state. Selecting the system font next
         // leaves the saved state as its only holder.
         SaveDC(dc);
         SelectObject(dc, GetStockObject(SYSTEM_FONT));
       }},
      {"a surface DC never released",
       [] {
         // Kept where the leak checker sees it: the surface outliving the process is the
         // point, not a leak.
         static gdi_test::Surface* kept = new gdi_test::Surface(4, 4);
         (void)kept;
       }},
      {"many DCs sharing one brush",
       [] {
         HBRUSH brush = CreateSolidBrush(0);
         // Each of the 64 DCs holds the same brush, so at the end it is let go of 64 times and
         // must outlast them all.
         for (int i = 0; i < 64; ++i) SelectObject(CreateCompatibleDC(nullptr), brush);
       }},
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // std::exit runs static destructors, and that is the part under test. A crash there would end
    // the child by a signal or with another code, so exit code 0 shows that the teardown ran
    // through.
    EXPECT_EXIT(
        {
          c.leave_behind();
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace

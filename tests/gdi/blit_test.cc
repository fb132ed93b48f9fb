// Pixels, lines and blits: SetPixel/GetPixel, LineTo and friends with their pen rules,
// BitBlt and StretchBlt with raster operations, scaling, mirroring and overlapping copies,
// and the premultiplied icon pixels USER draws.
#include <cstdint>
#include <vector>

#include "surface_fixture.h"

namespace {

using gdi_test::LeakCheckedTest;
using gdi_test::Surface;

// Draws on small in-memory surfaces through GDI calls, then reads the pixels back to check colour,
// extent and damage. Expected rectangles are half-open, so the single pixel (1, 2) is {1, 2, 2,
// 3}, and a surface with nothing drawn on it gives {0, 0, 0, 0}. Several copy tests take their
// input from a bitmap whose colours encode coordinates, so a wrong offset shows up as a wrong
// colour. Pens, brushes and bitmaps have to leave their DC before they are deleted, which fixes
// the order of the clean-up lines.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

class BlitTest : public LeakCheckedTest {
 protected:
  // A memory DC holding a width x height bitmap whose pixel (x, y) is RGB(x * 10, y * 10, 7).
  struct Source {
    HDC dc;
    HBITMAP bitmap;
    // What the DC held before the bitmap went in; Free needs it to get the bitmap out again.
    HGDIOBJ old;
  };
  // The caller owns the DC and the bitmap and has to end with Free, as Source has no destructor.
  Source MakeSource(int width, int height) {
    Source s{CreateCompatibleDC(nullptr), CreateCompatibleBitmap(nullptr, width, height), nullptr};
    s.old = SelectObject(s.dc, s.bitmap);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) SetPixel(s.dc, x, y, Pattern(x, y));
    }
    return s;
  }
  void Free(Source& s) {
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    SelectObject(s.dc, s.old);
    DeleteDC(s.dc);
    DeleteObject(s.bitmap);
  }
  // The fixed blue of 7 keeps source pixels apart from the white and black the tests look for:
  // even (0, 0) is RGB(0, 0, 7). Coordinates above 25 would wrap in the cast, 26 * 10 being stored
  // as 4.
  static COLORREF Pattern(int x, int y) {
    return RGB(static_cast<BYTE>(x * 10), static_cast<BYTE>(y * 10), 7);
  }
};

TEST_F(BlitTest, SetAndGetPixel) {
  Surface s(4, 4);
  EXPECT_EQ(SetPixel(s.dc(), 1, 2, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(s.dc(), 1, 2), RGB(1, 2, 3));
  EXPECT_EQ(s.At(1, 2), RGB(1, 2, 3));
  EXPECT_EQ(s.TakeDamage(), (RECT{1, 2, 2, 3}));
  // The clip now ends before x 2 and y 2, so (3, 3) lies on the bitmap but is out of reach for
  // both SetPixel and GetPixel. That is why its colour is read with At.
  IntersectClipRect(s.dc(), 0, 0, 2, 2);
  EXPECT_EQ(SetPixel(s.dc(), 3, 3, kRed), CLR_INVALID) << "outside the clip";
  EXPECT_EQ(s.At(3, 3), kWhite);
  EXPECT_EQ(GetPixel(s.dc(), 3, 3), CLR_INVALID);
  EXPECT_EQ(GetPixel(s.dc(), -1, 0), CLR_INVALID);
}

TEST_F(BlitTest, LinesLeaveOutTheirEndPoint) {
  Surface s(10, 10);
  POINT old{};
  MoveToEx(s.dc(), 1, 1, &old);
  EXPECT_TRUE(LineTo(s.dc(), 6, 1));
  // From (1, 1) to (6, 1) the line covers x 1 to 5; the right edge of 6 is exclusive.
  EXPECT_EQ(s.Ink(kWhite), (RECT{1, 1, 6, 2}));
  EXPECT_TRUE(LineTo(s.dc(), 6, 4));
  EXPECT_EQ(s.At(6, 1), kBlack) << "the next segment starts where the last one stopped";
  EXPECT_EQ(s.At(6, 4), kWhite);
  MoveToEx(s.dc(), 0, 0, &old);
  EXPECT_EQ(old.x, 6);
  EXPECT_EQ(old.y, 4);

  s.Clear(kWhite);
  MoveToEx(s.dc(), 0, 9, nullptr);
  LineTo(s.dc(), 3, 6);
  // The diagonal covers (0, 9), (1, 8) and (2, 7) and stops before (3, 6).
  EXPECT_EQ(s.Count(kBlack, RECT{0, 0, 10, 10}), 3);
  EXPECT_EQ(s.At(2, 7), kBlack);

  // A null pen draws nothing but still moves.
  s.Clear(kWhite);
  SelectObject(s.dc(), GetStockObject(NULL_PEN));
  LineTo(s.dc(), 9, 9);
  EXPECT_EQ(s.Ink(kWhite), (RECT{0, 0, 0, 0}));
  MoveToEx(s.dc(), 0, 0, &old);
  EXPECT_EQ(old.x, 9);
}

TEST_F(BlitTest, PensStylesWidthsAndMixModes) {
  Surface s(40, 10);
  HPEN dotted = CreatePen(PS_DOT, 1, kRed);
  SelectObject(s.dc(), dotted);
  SetBkColor(s.dc(), RGB(0, 0, 255));
  MoveToEx(s.dc(), 0, 0, nullptr);
  LineTo(s.dc(), 12, 0);
  // The dot pattern repeats after six pixels, three in the pen's colour and three gaps. In the
  // default opaque mode the gaps take the background colour, so x 3 to 5 are blue.
  for (int x = 0; x < 12; ++x) EXPECT_EQ(s.At(x, 0), x % 6 < 3 ? kRed : RGB(0, 0, 255)) << x;
  SetBkMode(s.dc(), TRANSPARENT);
  MoveToEx(s.dc(), 0, 2, nullptr);
  LineTo(s.dc(), 12, 2);
  EXPECT_EQ(s.At(4, 2), kWhite) << "transparent gaps";

  HPEN wide = CreatePen(PS_SOLID, 3, kBlack);
  SelectObject(s.dc(), wide);
  MoveToEx(s.dc(), 20, 5, nullptr);
  LineTo(s.dc(), 30, 5);
  // A pen three wide reaches one pixel beyond the line on each side and past both ends: rows 4 to
  // 6, columns 19 to 30. The search area starts at row 3 to keep the dotted lines above out of the
  // result.
  EXPECT_EQ(s.Ink(kWhite, RECT{15, 3, 40, 10}), (RECT{19, 4, 31, 7}));

  // The stock DC pen takes its colour from the DC, so setting the colour after selecting the pen
  // still works.
  SelectObject(s.dc(), GetStockObject(DC_PEN));
  SetDCPenColor(s.dc(), RGB(9, 9, 9));
  MoveToEx(s.dc(), 0, 8, nullptr);
  LineTo(s.dc(), 2, 8);
  EXPECT_EQ(s.At(1, 8), RGB(9, 9, 9));

  // Selecting a stock pen releases the wide one; the dotted one was released when the wide one
  // went in.
  SelectObject(s.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(dotted);
  DeleteObject(wide);
  EXPECT_EQ(CreatePen(77, 1, 0), nullptr);
}

TEST_F(BlitTest, RectangleAndPolyline) {
  Surface s(12, 12);
  HBRUSH red = CreateSolidBrush(kRed);
  SelectObject(s.dc(), red);
  EXPECT_TRUE(Rectangle(s.dc(), 1, 1, 6, 5));
  EXPECT_EQ(s.Ink(kWhite), (RECT{1, 1, 6, 5}));
  // The rectangle is 5 x 4 pixels, so its outline has 2 * 5 + 2 * 4 - 4 = 14 and the inside 3 x 2
  // = 6.
  EXPECT_EQ(s.Count(kBlack, RECT{0, 0, 12, 12}), 14);
  EXPECT_EQ(s.Count(kRed, RECT{0, 0, 12, 12}), 6);

  // Without a pen the filled area loses its right column and bottom row.
  s.Clear(kWhite);
  SelectObject(s.dc(), GetStockObject(NULL_PEN));
  // The corners are given in reverse to check that they are put in order first.
  Rectangle(s.dc(), 6, 5, 1, 1);
  EXPECT_EQ(s.Ink(kWhite), (RECT{1, 1, 5, 4}));

  // XOR outlines: every pixel once, so twice leaves nothing.
  s.Clear(kWhite);
  SelectObject(s.dc(), GetStockObject(BLACK_PEN));
  SelectObject(s.dc(), GetStockObject(NULL_BRUSH));
  SetROP2(s.dc(), R2_NOT);
  Rectangle(s.dc(), 2, 2, 9, 9);
  // A 7 x 7 outline has 4 * 7 - 4 = 24 pixels. A corner inverted twice would be white again and
  // lower the count.
  EXPECT_EQ(s.Count(kBlack, RECT{0, 0, 12, 12}), 24);
  Rectangle(s.dc(), 2, 2, 9, 9);
  EXPECT_EQ(s.Ink(kWhite), (RECT{0, 0, 0, 0}));

  SetROP2(s.dc(), R2_COPYPEN);
  const POINT square[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}};
  EXPECT_TRUE(Polyline(s.dc(), square, 5));
  // Each segment leaves out its end point and the next one draws it. The last ends at (1, 1),
  // which the first has already drawn, so the 5 x 5 outline is complete with 16 pixels.
  EXPECT_EQ(s.Count(kBlack, RECT{0, 0, 12, 12}), 16);
  EXPECT_FALSE(Polyline(s.dc(), square, 1));
  SelectObject(s.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

TEST_F(BlitTest, BitBltCopiesWithinTheClip) {
  Source src = MakeSource(6, 5);
  Surface s(20, 20);
  SetViewportOrgEx(s.dc(), 2, 3, nullptr);
  IntersectClipRect(s.dc(), 0, 0, 4, 100);
  EXPECT_TRUE(BitBlt(s.dc(), 1, 1, 5, 4, src.dc, 1, 0, SRCCOPY));
  // Logical (1,1) is surface (3,4); the clip stops at logical x 4, surface x 6.
  EXPECT_EQ(s.Ink(kWhite), (RECT{3, 4, 6, 8}));
  EXPECT_EQ(s.At(3, 4), Pattern(1, 0));
  // Surface (5, 7) is two right and three down from the copy's corner at (3, 4), and the copy
  // starts at source (1, 0), hence source (3, 3).
  EXPECT_EQ(s.At(5, 7), Pattern(3, 3));
  EXPECT_EQ(s.TakeDamage(), (RECT{3, 4, 6, 8}));
  // A source rectangle running off the bitmap draws only what the bitmap has.
  Surface t(20, 20);
  EXPECT_TRUE(BitBlt(t.dc(), 0, 0, 10, 10, src.dc, 3, 2, SRCCOPY));
  // From (3, 2) a 6 x 5 bitmap has 3 x 3 pixels left.
  EXPECT_EQ(t.Ink(kWhite), (RECT{0, 0, 3, 3}));
  EXPECT_FALSE(BitBlt(t.dc(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY)) << "SRCCOPY needs a source";
  EXPECT_TRUE(BitBlt(t.dc(), 0, 0, 2, 2, nullptr, 0, 0, BLACKNESS));
  EXPECT_EQ(t.At(1, 1), kBlack);
  Free(src);
}

TEST_F(BlitTest, RasterOperations) {
  struct Case {
    DWORD rop;
    COLORREF result;  // source 0x0F0F33 onto destination 0x3355F0 (as 0xBBGGRR)
  };
  const COLORREF source = RGB(0x33, 0x0F, 0x0F);
  const COLORREF dest = RGB(0xF0, 0x55, 0x33);
  // The four results differ, so one operation cannot pass for another. For red, 0x33 and 0xF0 give
  // 0x33 copied, 0xC3 with XOR, 0x30 with AND and 0xF3 with OR.
  const Case cases[] = {
      {SRCCOPY, source},
      {SRCINVERT, RGB(0x33 ^ 0xF0, 0x0F ^ 0x55, 0x0F ^ 0x33)},
      {SRCAND, RGB(0x33 & 0xF0, 0x0F & 0x55, 0x0F & 0x33)},
      {SRCPAINT, RGB(0x33 | 0xF0, 0x0F | 0x55, 0x0F | 0x33)},
  };
  HDC src = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(src, 2, 2);
  HGDIOBJ old = SelectObject(src, bitmap);
  HBRUSH brush = CreateSolidBrush(source);
  RECT all{0, 0, 2, 2};
  FillRect(src, &all, brush);
  for (const Case& c : cases) {
    // A fresh surface for each case, because the operations read the destination they write to.
    Surface s(2, 2, dest);
    EXPECT_TRUE(BitBlt(s.dc(), 0, 0, 2, 2, src, 0, 0, c.rop));
    EXPECT_EQ(s.At(1, 1), c.result) << std::hex << c.rop;
  }
  SelectObject(src, old);
  DeleteObject(bitmap);
  DeleteObject(brush);
  DeleteDC(src);
}

TEST_F(BlitTest, StretchScalesAndMirrors) {
  Source src = MakeSource(3, 2);
  Surface s(12, 8);
  EXPECT_TRUE(StretchBlt(s.dc(), 0, 0, 6, 4, src.dc, 0, 0, 3, 2, SRCCOPY));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) EXPECT_EQ(s.At(x, y), Pattern(x / 2, y / 2)) << x << "," << y;
  }
  // A negative destination width mirrors left to right; a negative height upside down.
  Surface m(3, 2);
  // The origin is the far corner (3, 2) and the negative sizes run back to (0, 0), so (0, 0) shows
  // source (2, 1).
  EXPECT_TRUE(StretchBlt(m.dc(), 3, 2, -3, -2, src.dc, 0, 0, 3, 2, SRCCOPY));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(m.At(x, y), Pattern(2 - x, 1 - y)) << x << "," << y;
  }
  // Shrinking keeps some of the source pixels whole, blending none.
  Surface h(2, 1);
  StretchBlt(h.dc(), 0, 0, 1, 1, src.dc, 0, 0, 3, 2, SRCCOPY);
  bool one_of_them = false;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) one_of_them = one_of_them || h.At(0, 0) == Pattern(x, y);
  }
  EXPECT_TRUE(one_of_them);
  EXPECT_EQ(h.At(1, 0), kWhite);
  Free(src);
}

TEST_F(BlitTest, OverlappingCopyReadsThePixelsAsTheyWere) {
  Source src = MakeSource(8, 1);
  Surface s(8, 1);
  BitBlt(s.dc(), 0, 0, 8, 1, src.dc, 0, 0, SRCCOPY);
  // Copying pixel by pixel from the left would read pixels 2 and 3 after they were overwritten and
  // repeat the first two. The copy back below has the same trap for a loop from the right.
  BitBlt(s.dc(), 2, 0, 6, 1, s.dc(), 0, 0, SRCCOPY);  // scroll right by two
  for (int x = 2; x < 8; ++x) EXPECT_EQ(s.At(x, 0), Pattern(x - 2, 0)) << x;
  BitBlt(s.dc(), 0, 0, 6, 1, s.dc(), 2, 0, SRCCOPY);  // and back
  // The check stops at x 5, since the first scroll pushed the original pixels 6 and 7 off the
  // surface.
  for (int x = 0; x < 6; ++x) EXPECT_EQ(s.At(x, 0), Pattern(x, 0)) << x;
  Free(src);
}

TEST_F(BlitTest, PremultipliedPixelsBlendOver) {
  // Opaque blue, half-transparent red (premultiplied), fully transparent.
  const std::uint32_t pixels[] = {0xFF0000FF, 0x80800000, 0x00000000, 0xFF0000FF};
  Surface s(8, 8);
  EXPECT_TRUE(gdi::DrawPremultipliedArgb(s.dc(), 1, 1, 2, 2, pixels, 2, 2, 8));
  EXPECT_EQ(s.At(1, 1), RGB(0, 0, 255));
  COLORREF blended = s.At(2, 1);
  // Over white the premultiplied red adds 128 to the 127 that shows through, which makes 255;
  // green has just the 127, give or take rounding.
  EXPECT_EQ(GetRValue(blended), 255);
  EXPECT_NEAR(GetGValue(blended), 127, 1);
  EXPECT_EQ(s.At(1, 2), kWhite);
  // The damage is the whole 2 x 2 destination, including the transparent pixel that changed
  // nothing.
  EXPECT_EQ(s.TakeDamage(), (RECT{1, 1, 3, 3}));
  // Scaled to four times the size, the corners keep their colours.
  Surface big(8, 8);
  EXPECT_TRUE(gdi::DrawPremultipliedArgb(big.dc(), 0, 0, 8, 8, pixels, 2, 2, 8));
  EXPECT_EQ(big.At(0, 0), RGB(0, 0, 255));
  EXPECT_EQ(big.At(7, 7), RGB(0, 0, 255));
  EXPECT_EQ(big.At(0, 7), kWhite);
  // Halved, the four pixels are averaged into one.
  Surface small(1, 1);
  EXPECT_TRUE(gdi::DrawPremultipliedArgb(small.dc(), 0, 0, 1, 1, pixels, 2, 2, 8));
  EXPECT_NE(small.At(0, 0), kWhite);
  EXPECT_NE(small.At(0, 0), RGB(0, 0, 255));
  // Two pixels of four bytes need a stride of at least 8.
  EXPECT_FALSE(gdi::DrawPremultipliedArgb(s.dc(), 0, 0, 2, 2, pixels, 2, 2, 4))
      << "stride too small";
  EXPECT_FALSE(gdi::DrawPremultipliedArgb(s.dc(), 0, 0, 2, 2, nullptr, 2, 2, 8));
  EXPECT_FALSE(gdi::DrawPremultipliedArgb(s.dc(), 0, 0, 0, 2, pixels, 2, 2, 8));
}

}  // namespace

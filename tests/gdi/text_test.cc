// Text output and measurement: TextOutA and ExtTextOutA (background, alignment, the current
// position, ETO_OPAQUE, ETO_CLIPPED, dx), extents, and GBK text that is not valid.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "surface_fixture.h"

namespace {

using gdi_test::LeakCheckedTest;
using gdi_test::Surface;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kHeight = 16;  // the default GUI font's cell

class TextTest : public LeakCheckedTest {
 protected:
  void Use(Surface& s) { SelectObject(s.dc(), GetStockObject(DEFAULT_GUI_FONT)); }
  int Extent(HDC dc, const std::string& text) {
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size));
    EXPECT_EQ(size.cy, kHeight);
    return size.cx;
  }
};

TEST_F(TextTest, OpaqueBackgroundFillsTheCell) {
  Surface s(100, 40);
  Use(s);
  SetBkColor(s.dc(), kRed);
  const std::string text = "Ag\xb3\xb5";
  int width = Extent(s.dc(), text);
  EXPECT_TRUE(TextOutA(s.dc(), 10, 5, text.data(), static_cast<int>(text.size())));
  EXPECT_EQ(s.Ink(kWhite), (RECT{10, 5, 10 + width, 5 + kHeight}));
  EXPECT_GT(s.Count(kBlack, RECT{10, 5, 10 + width, 5 + kHeight}), 20);
  EXPECT_EQ(s.TakeDamage(), (RECT{10, 5, 10 + width, 5 + kHeight}));

  Surface t(100, 40);
  Use(t);
  SetBkMode(t.dc(), TRANSPARENT);
  TextOutA(t.dc(), 10, 5, text.data(), static_cast<int>(text.size()));
  EXPECT_EQ(t.Count(kRed, RECT{0, 0, 100, 40}), 0);
  RECT ink = t.Ink(kWhite);
  EXPECT_GE(ink.left, 10);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.right, 10 + width);
  EXPECT_LE(ink.bottom, 5 + kHeight);
  EXPECT_EQ(t.TakeDamage(), ink) << "only the glyphs' pixels are damage";
}

TEST_F(TextTest, AlignmentPlacesTheCell) {
  struct Case {
    UINT align;
    int dx;   // cell left = x + dx * width / 2
    int top;  // cell top = y - top
  };
  const Case cases[] = {
      {TA_LEFT | TA_TOP, 0, 0},       {TA_RIGHT | TA_TOP, -2, 0},
      {TA_CENTER | TA_TOP, -1, 0},    {TA_LEFT | TA_BOTTOM, 0, kHeight},
      {TA_LEFT | TA_BASELINE, 0, 12}, {TA_CENTER | TA_BASELINE, -1, 12},
  };
  for (const Case& c : cases) {
    Surface s(120, 60);
    Use(s);
    SetBkColor(s.dc(), kRed);
    SetTextAlign(s.dc(), c.align);
    const std::string text = "Wide";
    int width = Extent(s.dc(), text);
    TextOutA(s.dc(), 60, 30, text.data(), 4);
    int left = 60 + c.dx * width / 2;
    EXPECT_EQ(s.Ink(kWhite), (RECT{left, 30 - c.top, left + width, 30 - c.top + kHeight}))
        << c.align;
  }
}

TEST_F(TextTest, UpdateCpWritesOnFromTheCurrentPosition) {
  Surface s(120, 30);
  Use(s);
  SetBkColor(s.dc(), kRed);
  SetTextAlign(s.dc(), TA_UPDATECP);
  MoveToEx(s.dc(), 5, 2, nullptr);
  TextOutA(s.dc(), 90, 90, "ab", 2);  // x and y are ignored
  TextOutA(s.dc(), 90, 90, "cd", 2);
  POINT p{};
  MoveToEx(s.dc(), 0, 0, &p);
  EXPECT_EQ(p.x, 5 + Extent(s.dc(), "abcd"));
  EXPECT_EQ(p.y, 2);
  EXPECT_EQ(s.Ink(kWhite), (RECT{5, 2, p.x, 2 + kHeight}));
}

TEST_F(TextTest, ExtTextOutOptions) {
  Surface s(100, 40);
  Use(s);
  SetBkMode(s.dc(), TRANSPARENT);
  SetBkColor(s.dc(), kRed);
  RECT box{20, 5, 60, 30};
  EXPECT_TRUE(ExtTextOutA(s.dc(), 0, 0, ETO_OPAQUE, &box, "", 0, nullptr));
  EXPECT_EQ(s.Ink(kWhite), box) << "ETO_OPAQUE fills even without text";

  s.Clear(kWhite);
  RECT clip{10, 0, 30, 40};
  ExtTextOutA(s.dc(), 0, 8, ETO_CLIPPED, &clip, "WWWWWWWW", 8, nullptr);
  RECT ink = s.Ink(kWhite);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 30);
  EXPECT_GT(ink.right - ink.left, 15);

  // dx spaces the characters; a double-byte character takes the sum of its two entries.
  s.Clear(kWhite);
  SetBkMode(s.dc(), OPAQUE);
  const INT dx[] = {20, 30, 0, 20};
  ExtTextOutA(s.dc(), 0, 0, 0, nullptr,
              "a\xb3\xb5"
              "b",
              4, dx);
  EXPECT_EQ(s.Ink(kWhite), (RECT{0, 0, 70, kHeight}));
  RECT second = s.Ink(kRed, RECT{20, 0, 50, kHeight});
  EXPECT_GE(second.left, 20) << "the second character starts at 20";
  EXPECT_TRUE(ExtTextOutA(s.dc(), 0, 0, 0, nullptr, nullptr, 0, nullptr));
  EXPECT_FALSE(ExtTextOutA(s.dc(), 0, 0, 0, nullptr, nullptr, 3, nullptr));
}

TEST_F(TextTest, ExtentsCountWholeGbkCharacters) {
  Surface s(10, 10);
  Use(s);
  const std::string text =
      "A\xb3\xb5"
      "B";
  int a = Extent(s.dc(), "A");
  int cjk = Extent(s.dc(), "\xb3\xb5");
  int b = Extent(s.dc(), "B");
  EXPECT_EQ(Extent(s.dc(), text), a + cjk + b);
  struct Case {
    int max_extent;
    int fit;
  };
  for (Case c : {Case{0, 0}, Case{a, 1}, Case{a + cjk - 1, 1}, Case{a + cjk, 3}, Case{1000, 4}}) {
    INT fit = -1;
    INT partial[4] = {};
    SIZE size{};
    EXPECT_TRUE(GetTextExtentExPointA(s.dc(), text.data(), 4, c.max_extent, &fit, partial, &size));
    EXPECT_EQ(fit, c.fit) << c.max_extent;
    EXPECT_EQ(partial[0], a);
    EXPECT_EQ(partial[1], a + cjk);
    EXPECT_EQ(partial[2], a + cjk) << "both bytes of a character share its extent";
    EXPECT_EQ(partial[3], a + cjk + b);
    EXPECT_EQ(size.cx, a + cjk + b);
  }
  SIZE empty{9, 9};
  EXPECT_TRUE(GetTextExtentPoint32A(s.dc(), "", 0, &empty));
  EXPECT_EQ(empty.cx, 0);
  EXPECT_EQ(empty.cy, kHeight);
  EXPECT_FALSE(GetTextExtentPoint32A(s.dc(), "x", -1, &empty));
}

TEST_F(TextTest, InvalidGbkDrawsAReplacementMark) {
  struct Case {
    std::string text;
    int characters;  // as drawn
  };
  // A lead byte without its trail, 0xFF, and a lone lead byte at the end.
  const Case cases[] = {{"\x81 A", 3}, {"\xff", 1}, {"ab\xb3", 3}};
  Surface s(10, 10);
  Use(s);
  int mark = Extent(s.dc(), "\xff");
  EXPECT_GT(mark, 0);
  for (const Case& c : cases) {
    Surface t(200, 30);
    Use(t);
    SetBkMode(t.dc(), TRANSPARENT);
    EXPECT_TRUE(TextOutA(t.dc(), 2, 2, c.text.data(), static_cast<int>(c.text.size())));
    EXPECT_GT(t.Count(kBlack, RECT{0, 0, 200, 30}), 4) << "a mark is drawn for " << c.text;
    INT fit = 0;
    SIZE size{};
    std::vector<INT> partial(c.text.size());
    GetTextExtentExPointA(t.dc(), c.text.data(), static_cast<int>(c.text.size()), 1000, &fit,
                          partial.data(), &size);
    EXPECT_EQ(fit, static_cast<int>(c.text.size()));
    int steps = 0;
    for (std::size_t i = 0; i < partial.size(); ++i)
      steps += i == 0 || partial[i] != partial[i - 1];
    EXPECT_EQ(steps, c.characters) << c.text;
  }
  // The space after a stray lead byte is kept.
  EXPECT_EQ(Extent(s.dc(), "\x81 A"), mark + Extent(s.dc(), " A"));
}

TEST_F(TextTest, TextFollowsTheDcOriginAndClip) {
  // A child's DC: its (0, 0) at surface (30, 10), visible only up to surface x 50.
  pixman_image_t* image = pixman_image_create_bits(PIXMAN_x8r8g8b8, 100, 40, nullptr, 0);
  pixman_region32_t visible;
  pixman_region32_init_rect(&visible, 30, 10, 20, 30);
  HDC dc = gdi::CreateSurfaceDC(image, POINT{30, 10}, &visible);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkColor(dc, kRed);
  SetViewportOrgEx(dc, 2, 1, nullptr);
  RECT r{0, 0, 200, 40};
  DrawTextA(dc, "WWWWWW", -1, &r, DT_SINGLELINE | DT_NOCLIP);
  int left = 100;
  int right = 0;
  int top = 40;
  auto* pixels = pixman_image_get_data(image);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 100; ++x) {
      if ((pixels[y * 100 + x] & 0xFFFFFF) != 0xFF0000) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
    }
  }
  EXPECT_EQ(left, 32);
  EXPECT_EQ(top, 11);
  EXPECT_EQ(right, 50) << "cut off where the child stops being visible";
  gdi::DeleteSurfaceDC(dc);
  pixman_region32_fini(&visible);
  pixman_image_unref(image);
}

TEST_F(TextTest, UnderlinedFontDrawsALine) {
  LOGFONTA lf{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  lf.lfUnderline = 1;
  HFONT font = CreateFontIndirectA(&lf);
  Surface s(60, 20);
  SelectObject(s.dc(), font);
  SetBkMode(s.dc(), TRANSPARENT);
  TextOutA(s.dc(), 0, 0, "    ", 4);
  RECT line = s.Ink(kWhite);
  EXPECT_EQ(line.left, 0);
  EXPECT_EQ(line.right, Extent(s.dc(), "    "));
  EXPECT_GT(line.top, 12) << "below the baseline";
  EXPECT_LT(line.bottom, kHeight + 1);
  SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

// Text is read a batch of characters at a time; a double-byte character or a stray lead
// byte at a batch's edge must measure as it does anywhere else.
TEST_F(TextTest, ExtentsDoNotDependOnWhereACharacterFalls) {
  Surface s(10, 10);
  Use(s);
  const int a = Extent(s.dc(), "a");
  const int cjk = Extent(s.dc(), "\xb3\xb5");
  const int stray = Extent(s.dc(), "\x81");
  const int one = Extent(s.dc(), "1");
  for (int before : {254, 255, 256, 511, 512}) {
    SCOPED_TRACE(before);
    // A character of two bytes, then a lead byte that a digit keeps from pairing.
    const std::string text = std::string(static_cast<std::size_t>(before), 'a') +
                             "\xb3\xb5"
                             "\x81"
                             "1a";
    const int size = static_cast<int>(text.size());
    std::vector<INT> partial(text.size(), -1);
    INT fit = -1;
    SIZE total{};
    ASSERT_TRUE(
        GetTextExtentExPointA(s.dc(), text.data(), size, INT_MAX, &fit, partial.data(), &total));
    const int base = before * a;
    EXPECT_EQ(partial[before - 1], base);
    EXPECT_EQ(partial[before], base + cjk);
    EXPECT_EQ(partial[before + 1], base + cjk);
    EXPECT_EQ(partial[before + 2], base + cjk + stray);
    EXPECT_EQ(partial[before + 3], base + cjk + stray + one);
    EXPECT_EQ(total.cx, base + cjk + stray + one + a);
    EXPECT_EQ(fit, size);
  }
}

// A text wider than INT_MAX pixels: at the largest font height a million Chinese characters
// are enough. Its extent and the partial extents from there on report INT_MAX, and fit
// counts the characters that end within it.
TEST_F(TextTest, ExtentsWiderThanAnIntSaturate) {
  LOGFONTA lf{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  lf.lfHeight = -100000;  // limited to the largest size there is
  HFONT font = CreateFontIndirectA(&lf);
  Surface s(10, 10);
  HGDIOBJ old = SelectObject(s.dc(), font);
  SIZE one{};
  ASSERT_TRUE(GetTextExtentPoint32A(s.dc(), "\xb3\xb5", 2, &one));
  ASSERT_GT(one.cx, 1000);
  const long long characters = INT_MAX / one.cx + 2;
  // 车 over and over: lead bytes everywhere, then every second one made its trail byte.
  std::string text(static_cast<std::size_t>(characters) * 2, '\xb3');
  for (std::size_t i = 1; i < text.size(); i += 2) text[i] = '\xb5';
  const int size = static_cast<int>(text.size());
  std::vector<INT> partial(text.size(), -1);
  INT fit = -1;
  SIZE total{};
  ASSERT_TRUE(
      GetTextExtentExPointA(s.dc(), text.data(), size, INT_MAX, &fit, partial.data(), &total));
  EXPECT_EQ(total.cx, INT_MAX);
  const long long within = INT_MAX / one.cx;
  EXPECT_EQ(fit, 2 * within);
  EXPECT_EQ(partial[static_cast<std::size_t>(2 * within - 1)], within * one.cx);
  EXPECT_EQ(partial[static_cast<std::size_t>(2 * within)], INT_MAX);
  EXPECT_EQ(partial.back(), INT_MAX);
  EXPECT_TRUE(std::is_sorted(partial.begin(), partial.end())) << "no extent wraps around";
  SelectObject(s.dc(), old);
  DeleteObject(font);
}

// A dx array whose sum passes INT_MAX: the text right-aligned at x = 60 still ends there,
// the current position moves by the true width, and the underline under the far-off start
// reaches the surface.
TEST_F(TextTest, DxSumsWiderThanAnIntPlaceTheTextExactly) {
  LOGFONTA lf{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  lf.lfUnderline = 1;
  HFONT font = CreateFontIndirectA(&lf);
  Surface s(80, 20);
  SelectObject(s.dc(), font);
  SetBkMode(s.dc(), TRANSPARENT);
  SetTextAlign(s.dc(), TA_RIGHT | TA_UPDATECP);
  MoveToEx(s.dc(), 60, 0, nullptr);
  const INT dx[] = {1 << 30, 1 << 30, 10};
  EXPECT_TRUE(ExtTextOutA(s.dc(), 0, 0, 0, nullptr, "AAW", 3, dx));
  POINT after{};
  MoveToEx(s.dc(), 0, 0, &after);
  EXPECT_EQ(after.x, 60 - (2LL << 30) - 10);
  // W sits at 50 and the underline runs from far left up to 60.
  RECT glyph = s.Ink(kWhite, RECT{0, 0, 80, 12});
  EXPECT_GE(glyph.left, 49);
  EXPECT_LE(glyph.right, 62);
  EXPECT_GT(glyph.right, glyph.left);
  RECT line = s.Ink(kWhite, RECT{0, 12, 80, 20});
  EXPECT_EQ(line.left, 0);
  EXPECT_EQ(line.right, 60);
  SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

// Only glyphs near the clip are placed: a long text, drawn in one call from left of the
// surface, shows what its characters drawn one by one at their own positions show.
TEST_F(TextTest, ALongTextDrawsAsItsCharactersOneByOne) {
  struct Case {
    const char* name;
    int height;
    bool italic;
    int weight;
    int x;
  };
  const Case cases[] = {
      {"default face from the left edge", -12, false, FW_NORMAL, 0},
      {"default face from far left", -12, false, FW_NORMAL, -3000},
      {"slanted, whose ink leans past its advance", -12, true, FW_NORMAL, -1000},
      {"large and emboldened", -40, false, FW_BOLD, -500},
  };
  std::string text;
  for (int i = 0; i < 700; ++i) text += i % 3 == 0 ? "\xb3\xb5" : i % 3 == 1 ? "il" : "W ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LOGFONTA lf{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfHeight = c.height;
    lf.lfItalic = c.italic;
    lf.lfWeight = c.weight;
    HFONT font = CreateFontIndirectA(&lf);
    Surface whole(1500, 50);
    Surface single(1500, 50);
    for (Surface* surface : {&whole, &single}) {
      SelectObject(surface->dc(), font);
      SetBkMode(surface->dc(), TRANSPARENT);
    }
    const int size = static_cast<int>(text.size());
    ASSERT_TRUE(TextOutA(whole.dc(), c.x, 2, text.data(), size));
    std::vector<INT> partial(text.size());
    ASSERT_TRUE(
        GetTextExtentExPointA(single.dc(), text.data(), size, 0, nullptr, partial.data(), nullptr));
    for (int at = 0, pen = c.x; at < size;) {
      const int length = IsDBCSLeadByte(static_cast<BYTE>(text[at])) ? 2 : 1;
      TextOutA(single.dc(), pen, 2, text.data() + at, length);
      pen = c.x + partial[at + length - 1];
      at += length;
    }
    EXPECT_NE(whole.Ink(kWhite), (RECT{0, 0, 0, 0}));
    int differ = 0;
    for (int y = 0; y < whole.height(); ++y) {
      for (int x = 0; x < whole.width(); ++x) differ += whole.At(x, y) != single.At(x, y);
    }
    EXPECT_EQ(differ, 0);
    for (Surface* surface : {&whole, &single}) {
      SelectObject(surface->dc(), GetStockObject(SYSTEM_FONT));
    }
    DeleteObject(font);
  }
}

}  // namespace

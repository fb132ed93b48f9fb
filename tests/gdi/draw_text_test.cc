// DrawTextA layout: alignment, single and multiple lines, word breaks (spaces, Chinese text,
// words longer than the line), clipping, DT_CALCRECT, tabs, ampersand prefixes, ellipses and
// the returned heights. Drawn with an opaque red background, each line's cell shows exactly
// where the line was placed.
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
constexpr int kLine = 16;  // the default GUI font's cell

class DrawTextTest : public LeakCheckedTest {
 protected:
  void SetUp() override {
    LeakCheckedTest::SetUp();
    SelectObject(s_.dc(), GetStockObject(DEFAULT_GUI_FONT));
    SetBkColor(s_.dc(), kRed);
  }

  int Draw(const std::string& text, RECT rect, UINT format) {
    return DrawTextA(s_.dc(), text.c_str(), static_cast<int>(text.size()), &rect, format);
  }
  RECT Calc(const std::string& text, RECT rect, UINT format) {
    DrawTextA(s_.dc(), text.c_str(), static_cast<int>(text.size()), &rect, format | DT_CALCRECT);
    return rect;
  }
  int Width(const std::string& text) {
    SIZE size{};
    GetTextExtentPoint32A(s_.dc(), text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  // Where something was drawn in the band of rows [top, top + height).
  RECT Band(int top, int height = kLine) {
    return s_.Ink(kWhite, RECT{0, top, s_.width(), top + height});
  }
  RECT Drawn() { return s_.Ink(kWhite); }

  Surface s_{300, 200};
};

TEST_F(DrawTextTest, SingleLinePlacement) {
  struct Case {
    UINT format;
    int left;  // 0: rect left, 1: centred, 2: right
    int top;   // 0: rect top, 1: centred, 2: bottom
  };
  const Case cases[] = {
      {DT_LEFT | DT_TOP, 0, 0},     {DT_CENTER | DT_TOP, 1, 0},     {DT_RIGHT | DT_TOP, 2, 0},
      {DT_LEFT | DT_VCENTER, 0, 1}, {DT_CENTER | DT_VCENTER, 1, 1}, {DT_RIGHT | DT_BOTTOM, 2, 2},
  };
  const RECT rect{10, 20, 211, 81};  // 201 x 61
  const std::string text = "\xb2\xe9\xd1\xaf Query";
  int w = Width(text);
  for (const Case& c : cases) {
    s_.Clear(kWhite);
    int result = Draw(text, rect, c.format | DT_SINGLELINE);
    int left = c.left == 0 ? 10 : c.left == 1 ? 10 + (201 - w) / 2 : 211 - w;
    int top = c.top == 0 ? 20 : c.top == 1 ? 20 + (61 - kLine) / 2 : 81 - kLine;
    EXPECT_EQ(Drawn(), (RECT{left, top, left + w, top + kLine})) << std::hex << c.format;
    // The height drawn; with DT_VCENTER or DT_BOTTOM, the offset to the bottom of the text.
    EXPECT_EQ(result, c.top == 0 ? kLine : top - 20 + kLine) << std::hex << c.format;
  }
}

TEST_F(DrawTextTest, VerticalPlacementNeedsSingleLine) {
  int result = Draw("ab", RECT{0, 0, 100, 100}, DT_VCENTER | DT_BOTTOM);
  EXPECT_EQ(Drawn().top, 0);
  EXPECT_EQ(result, kLine);
}

TEST_F(DrawTextTest, LineBreaks) {
  int result = Draw("ab\r\ncd\nef\rgh", RECT{0, 0, 300, 200}, 0);
  EXPECT_EQ(result, 4 * kLine);
  EXPECT_EQ(Band(0), (RECT{0, 0, Width("ab"), kLine}));
  EXPECT_EQ(Band(kLine), (RECT{0, kLine, Width("cd"), 2 * kLine}));
  EXPECT_EQ(Band(2 * kLine), (RECT{0, 2 * kLine, Width("ef"), 3 * kLine}));
  EXPECT_EQ(Band(3 * kLine), (RECT{0, 3 * kLine, Width("gh"), 4 * kLine}));
  EXPECT_EQ(Band(4 * kLine), (RECT{0, 0, 0, 0}));

  s_.Clear(kWhite);
  EXPECT_EQ(Draw("a\n\nb", RECT{0, 0, 300, 200}, 0), 3 * kLine) << "an empty line counts";

  // In a single line, CR and LF are not breaks and take no room.
  s_.Clear(kWhite);
  EXPECT_EQ(Draw("ab\r\ncd", RECT{0, 0, 300, 200}, DT_SINGLELINE), kLine);
  EXPECT_EQ(Drawn(), (RECT{0, 0, Width("abcd"), kLine}));
  EXPECT_EQ(Calc("ab\r\ncd", RECT{0, 0, 300, 0}, DT_SINGLELINE),
            (RECT{0, 0, Width("abcd"), kLine}));
}

TEST_F(DrawTextTest, CalcRectMeasuresWithoutDrawing) {
  EXPECT_EQ(Calc("W", RECT{5, 5, 100, 5}, 0), (RECT{5, 5, 5 + Width("W"), 5 + kLine}));
  EXPECT_EQ(Calc("a\nlonger line\nb", RECT{0, 0, 10, 0}, 0),
            (RECT{0, 0, Width("longer line"), 3 * kLine}));
  RECT r{0, 0, 100, 100};
  EXPECT_EQ(DrawTextA(s_.dc(), "W", 1, &r, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER), kLine);
  EXPECT_EQ(Drawn(), (RECT{0, 0, 0, 0}));
  EXPECT_EQ(Calc("", RECT{3, 3, 50, 50}, 0), (RECT{3, 3, 3, 3}));
  EXPECT_EQ(Draw("", RECT{0, 0, 50, 50}, 0), 0);
  EXPECT_EQ(DrawTextA(s_.dc(), "abc", -2, &r, 0), 0);
  EXPECT_EQ(DrawTextA(s_.dc(), "abc", -1, &r, DT_CALCRECT), kLine) << "-1: up to the terminator";
  EXPECT_EQ(r.right, Width("abc"));
}

TEST_F(DrawTextTest, WordBreak) {
  const std::string text = "aaa bbb ccc";
  int fits_two = Width("aaa bbb");
  struct Case {
    int width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {Width(text), {"aaa bbb ccc"}},
      {fits_two, {"aaa bbb", "ccc"}},
      {fits_two + Width(" c"), {"aaa bbb", "ccc"}},
      {Width("aaa") + 1, {"aaa", "bbb", "ccc"}},
      {1, {"aaa", "bbb", "ccc"}},  // a word longer than the line stays whole
  };
  for (const Case& c : cases) {
    s_.Clear(kWhite);
    int result = Draw(text, RECT{0, 0, c.width, 200}, DT_WORDBREAK | DT_NOCLIP);
    ASSERT_EQ(result, static_cast<int>(c.lines.size()) * kLine) << c.width;
    int widest = 0;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      int top = static_cast<int>(i) * kLine;
      EXPECT_EQ(Band(top), (RECT{0, top, Width(c.lines[i]), top + kLine})) << c.width << " " << i;
      widest = std::max(widest, Width(c.lines[i]));
    }
    EXPECT_EQ(Calc(text, RECT{0, 0, c.width, 0}, DT_WORDBREAK),
              (RECT{0, 0, widest, static_cast<int>(c.lines.size()) * kLine}));
  }
}

TEST_F(DrawTextTest, ChineseBreaksBetweenAnyTwoCharacters) {
  // Four characters, 12 pixels each, in 30 pixels: two a line.
  const std::string text = "\xb3\xb5\xc5\xc6\xba\xc5\xc2\xeb";
  EXPECT_EQ(Calc(text, RECT{0, 0, 30, 0}, DT_WORDBREAK), (RECT{0, 0, 24, 2 * kLine}));
  // Mixed: a Latin word stays whole next to Chinese characters.
  const std::string mixed =
      "\xb3\xb5"
      "abc"
      "\xc5\xc6";
  int word = Width("abc");
  RECT r = Calc(mixed, RECT{0, 0, 12 + word - 1, 0}, DT_WORDBREAK);
  EXPECT_EQ(r.bottom, 3 * kLine);
  EXPECT_EQ(r.right, std::max(12, word));
  EXPECT_EQ(Calc(mixed, RECT{0, 0, 30, 0}, DT_WORDBREAK | DT_NOFULLWIDTHCHARBREAK).bottom, kLine)
      << "without breaks at full-width characters the run is one word";
  // A lead byte is never parted from its trail byte, however narrow the line.
  EXPECT_EQ(Calc(text, RECT{0, 0, 5, 0}, DT_WORDBREAK | DT_EDITCONTROL),
            (RECT{0, 0, 12, 4 * kLine}));
}

TEST_F(DrawTextTest, EditControlBreaksLongWords) {
  int w = Width("abcd");
  RECT r = Calc("abcdefgh", RECT{0, 0, w, 0}, DT_WORDBREAK | DT_EDITCONTROL);
  EXPECT_EQ(r.bottom, 2 * kLine);
  EXPECT_LE(r.right, w);
  // Nor does it show a partly visible last line.
  Draw("aa\nbb\ncc", RECT{0, 0, 100, 2 * kLine + 5}, DT_EDITCONTROL);
  EXPECT_EQ(Drawn().bottom, 2 * kLine);
  s_.Clear(kWhite);
  Draw("aa\nbb\ncc", RECT{0, 0, 100, 2 * kLine + 5}, 0);
  EXPECT_EQ(Drawn().bottom, 2 * kLine + 5) << "otherwise it is clipped";
}

TEST_F(DrawTextTest, ClippingToTheRectangle) {
  const std::string text = "WWWWWWWWWWWW";
  Draw(text, RECT{10, 10, 40, 20}, DT_SINGLELINE);
  EXPECT_EQ(Drawn(), (RECT{10, 10, 40, 20}));
  s_.Clear(kWhite);
  Draw(text, RECT{10, 10, 40, 20}, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(Drawn(), (RECT{10, 10, 10 + Width(text), 10 + kLine}));
  // The DC's own clip still holds afterwards, and the rectangle's clip does not linger.
  s_.Clear(kWhite);
  Draw(text, RECT{10, 10, 40, 20}, DT_SINGLELINE);
  TextOutA(s_.dc(), 100, 100, "x", 1);
  EXPECT_EQ(Band(100).left, 100);
}

TEST_F(DrawTextTest, Prefixes) {
  SetBkMode(s_.dc(), TRANSPARENT);
  Draw("&File", RECT{0, 0, 100, 40}, DT_SINGLELINE);
  RECT under = s_.Ink(kWhite, RECT{0, 13, 100, 14});
  EXPECT_EQ(under, (RECT{0, 13, Width("F"), 14})) << "F is underlined, a pixel below the baseline";
  EXPECT_GT(Drawn().right, Width("Fil"));
  EXPECT_LE(Drawn().right, Width("File"));

  struct Case {
    const char* text;
    UINT format;
    const char* shown;
    bool underline;
  };
  const Case cases[] = {
      {"a&&b", 0, "a&b", false},
      {"&a&b", 0, "ab", true},
      {"a&", 0, "a", false},
      {"&File", DT_NOPREFIX, "&File", false},
      {"&File", DT_HIDEPREFIX, "File", false},
  };
  for (const Case& c : cases) {
    s_.Clear(kWhite);
    EXPECT_EQ(Calc(c.text, RECT{0, 0, 100, 0}, c.format | DT_SINGLELINE).right, Width(c.shown))
        << c.text;
    Draw(c.text, RECT{0, 0, 100, 40}, c.format | DT_SINGLELINE);
    int underline_pixels = s_.Count(kBlack, RECT{0, 13, 100, 14});
    // Only 'g'-like descenders reach row 13; none of these letters has one.
    EXPECT_EQ(underline_pixels > 0, c.underline) << c.text;
  }
  s_.Clear(kWhite);
  Draw("&File", RECT{0, 0, 100, 40}, DT_SINGLELINE | DT_PREFIXONLY);
  EXPECT_EQ(Drawn(), (RECT{0, 13, Width("F"), 14})) << "only the underline";
  // Of several marks the last is underlined: the b of "&a&b".
  s_.Clear(kWhite);
  Draw("&a&b", RECT{0, 0, 100, 40}, DT_SINGLELINE);
  EXPECT_EQ(s_.Ink(kWhite, RECT{0, 13, 100, 14}), (RECT{Width("a"), 13, Width("ab"), 14}));
}

TEST_F(DrawTextTest, Tabs) {
  TEXTMETRICA tm{};
  GetTextMetricsA(s_.dc(), &tm);
  int stop = 8 * tm.tmAveCharWidth;
  EXPECT_EQ(Calc("a\tb", RECT{0, 0, 300, 0}, DT_EXPANDTABS).right, stop + Width("b"));
  EXPECT_EQ(Calc("\t\tb", RECT{0, 0, 300, 0}, DT_EXPANDTABS).right, 2 * stop + Width("b"));
  // With DT_TABSTOP the second byte is the tab size and no flags (not even DT_CALCRECT).
  Draw("a\tb", RECT{0, 0, 300, 40}, DT_EXPANDTABS | DT_TABSTOP | (4 << 8));
  EXPECT_EQ(Drawn().right, 4 * tm.tmAveCharWidth + Width("b"));
  EXPECT_EQ(Calc("a\tb", RECT{0, 0, 300, 0}, 0).right, Width("ab"))
      << "unexpanded, a tab takes no room";
}

TEST_F(DrawTextTest, EndEllipsis) {
  const std::string text = "The quick brown fox";
  int room = Width("The quick") + 2;
  RECT r = Calc(text, RECT{0, 0, room, 0}, DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(r.right, room);
  EXPECT_GT(r.right, room - Width("W..."));
  Draw(text, RECT{0, 0, room, 40}, DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_EQ(Drawn().right, r.right);
  // Text that fits is left alone.
  EXPECT_EQ(Calc("fox", RECT{0, 0, room, 0}, DT_SINGLELINE | DT_END_ELLIPSIS).right, Width("fox"));
}

// A line wider than INT_MAX pixels (the largest font size, a million Chinese characters):
// its calculated width saturates, and right-aligned it still ends at the rectangle's edge.
TEST_F(DrawTextTest, ALineWiderThanAnIntSaturatesAndStillAligns) {
  LOGFONTA lf{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  lf.lfHeight = -100000;  // limited to the largest size there is
  HFONT font = CreateFontIndirectA(&lf);
  SelectObject(s_.dc(), font);
  const int one = Width("\xb3\xb5");
  ASSERT_GT(one, 1000);
  // 车 over and over: lead bytes everywhere, then every second one made its trail byte.
  std::string text(static_cast<size_t>(INT_MAX / one + 2) * 2, '\xb3');
  for (size_t i = 1; i < text.size(); i += 2) text[i] = '\xb5';
  EXPECT_EQ(Calc(text, RECT{0, 0, 300, 200}, DT_SINGLELINE).right, INT_MAX);
  Draw(text, RECT{0, 0, 300, 200}, DT_SINGLELINE | DT_RIGHT);
  const RECT cell = Drawn();
  EXPECT_EQ(cell.left, 0) << "the line's start lies far to the left";
  EXPECT_EQ(cell.right, 300);
  SelectObject(s_.dc(), GetStockObject(DEFAULT_GUI_FONT));
  DeleteObject(font);
}

TEST_F(DrawTextTest, ExternalLeadingAddsToEachLine) {
  TEXTMETRICA tm{};
  GetTextMetricsA(s_.dc(), &tm);
  EXPECT_EQ(Draw("a\nb", RECT{0, 0, 100, 100}, DT_EXTERNALLEADING),
            2 * (kLine + tm.tmExternalLeading));
  s_.Clear(kWhite);
  Draw("a\nb", RECT{0, 0, 100, 100}, DT_EXTERNALLEADING);
  EXPECT_EQ(Band(kLine + tm.tmExternalLeading).top, kLine + tm.tmExternalLeading);
}

TEST_F(DrawTextTest, TransparentTextKeepsTheBackground) {
  SetBkMode(s_.dc(), TRANSPARENT);
  SetTextColor(s_.dc(), RGB(0, 0, 255));
  Draw("\xb2\xe9\xd1\xaf", RECT{0, 0, 100, 40}, DT_SINGLELINE);
  EXPECT_EQ(s_.Count(kRed, RECT{0, 0, 100, 40}), 0);
  EXPECT_GT(s_.Count(RGB(0, 0, 255), RECT{0, 0, 100, 40}), 30);
}

}  // namespace

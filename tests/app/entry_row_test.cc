// The plate-number row: the caption 标签1, the field 编辑框1 and the button 按钮1 as they are
// drawn and as they take input. Pixel checks use positions and colours the form fixes; the
// text line's height is measured in the field's font, not assumed.
//
// Compiled with GBK as the execution character set: plain literals are the program's texts,
// u8 literals what the host's text input delivers.
#include <gtest/gtest.h>

#include <algorithm>

#include "headless_entry.h"
#include "tool_driver.h"
#include "win32/platform.h"

namespace tool_test {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

class EntryRowTest : public ::testing::Test {
 protected:
  int Run(const Script& script) {
    script.Install(host_);
    return varnelo::RunToolHeadless(host_);
  }
  // The main window's surface as last presented.
  host::Image Capture() const { return host_.CaptureWindow(PlatformHostWindow(MainWindow())); }
  host::HeadlessHost host_;
};

// Where a point of hwnd's client area lies on its top-level window's surface.
POINT OnSurface(HWND hwnd, int x, int y) {
  POINT p = OnScreen(hwnd, x, y);
  RECT top;
  GetWindowRect(GetAncestor(hwnd, GA_ROOT), &top);
  return POINT{p.x - top.left, p.y - top.top};
}

int LineHeightOf(HWND field) {
  HDC dc = GetDC(field);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(field, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, "W", 1, &size);
  SelectObject(dc, old);
  ReleaseDC(field, dc);
  return size.cy;
}

DWORD Caret(HWND field) {
  DWORD start = 0, end = 0;
  SendMessageA(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, end) << "a selection where a caret was expected";
  return end;
}

TEST_F(EntryRowTest, FieldStartsEmptyWithTheDefaultFontAndLimit) {
  Run(Script().Then([&](host::HeadlessHost&) {
    HWND field = UnitWindow(kPlateField);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(TextOf(field), "");
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(field, WM_GETFONT, 0, 0)),
              GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(static_cast<DWORD>(SendMessageA(field, EM_GETLIMITTEXT, 0, 0)), EDIT_MAX_LIMIT);
    EXPECT_EQ(Caret(field), 0u);
    HWND button = UnitWindow(kQueryButton);
    EXPECT_EQ(TextOf(button), "查询");
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(button, WM_GETFONT, 0, 0)),
              GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(TextOf(UnitWindow(kCaption)), "车牌号码");
  }));
}

TEST_F(EntryRowTest, TheTextLineIsCentredBetweenWhiteBands) {
  Run(Script().Then([&](host::HeadlessHost&) {
    HWND field = UnitWindow(kPlateField);
    ASSERT_NE(field, nullptr);
    const int h = LineHeightOf(field);
    ASSERT_GT(h, 0);
    // The sunken edge takes 2 pixels a side: 28 rows inside it, h of them the text line.
    const int above = (28 - h) / 2;
    const int below = 28 - h - above;
    if (h == 13) {
      EXPECT_EQ(above, 7);
      EXPECT_EQ(below, 8);
    }
    RECT client;
    GetClientRect(field, &client);
    EXPECT_EQ(client.bottom, h);
    EXPECT_EQ(client.right, 400 - 4);
    POINT origin = OnSurface(field, 0, 0);
    RECT outer = InParent(field);
    POINT outer_origin = OnSurface(MainWindow(), outer.left, outer.top);
    EXPECT_EQ(origin.y - outer_origin.y, 2 + above);
    EXPECT_EQ(origin.x - outer_origin.x, 2);

    host::Image image = Capture();
    // Every pixel of the bands, inside the sunken edge, is white.
    for (int row = 0; row < above + below; ++row) {
      const int y =
          row < above ? outer_origin.y + 2 + row : outer_origin.y + 2 + above + h + (row - above);
      for (int x = outer_origin.x + 2; x < outer_origin.x + 398; ++x) {
        ASSERT_EQ(image.ColorRefAt(x, y), kWhite) << "at band row " << row << ", x " << x;
      }
    }
  }));
}

TEST_F(EntryRowTest, AClickInTheBandsLeavesTheCaretAlone) {
  HWND field = nullptr;
  DWORD after_band_clicks = 0, after_line_click = 0;
  POINT band_above{}, band_below{}, line{};
  Run(Script()
          .Then([&](host::HeadlessHost& host) {
            field = UnitWindow(kPlateField);
            host.TypeText("WWWWWWWW");
          })
          .Then([&](host::HeadlessHost& host) {
            EXPECT_EQ(Caret(field), 8u);
            // Points of the field's window, two pixels left of the first W's right half.
            RECT client;
            GetClientRect(field, &client);
            POINT top_left = OnScreen(field, 0, 0);
            RECT outer;
            GetWindowRect(field, &outer);
            band_above = POINT{top_left.x + 3, outer.top + 3};
            band_below = POINT{top_left.x + 3, outer.bottom - 3};
            line = POINT{top_left.x + 3, top_left.y + client.bottom / 2};
            host.Click(band_above.x, band_above.y);
            host.Click(band_below.x, band_below.y);
          })
          .Then([&](host::HeadlessHost& host) {
            after_band_clicks = Caret(field);
            host.Click(line.x, line.y);
          })
          .Then([&](host::HeadlessHost&) { after_line_click = Caret(field); }));
  EXPECT_EQ(after_band_clicks, 8u);
  EXPECT_EQ(after_line_click, 0u) << "a click on the line itself should have moved the caret";
}

TEST_F(EntryRowTest, TheFieldTakesEveryKindOfCharacter) {
  std::string text;
  Run(Script()
          .Then([&](host::HeadlessHost& host) {
            host.TypeText(reinterpret_cast<const char*>(u8"粤B12345 abcXYZ,.;:!?-_@#()"));
            host.TypeText(reinterpret_cast<const char*>(u8"京A测试"));
          })
          .Then([&](host::HeadlessHost&) { text = TextOf(UnitWindow(kPlateField)); }));
  EXPECT_EQ(text, "粤B12345 abcXYZ,.;:!?-_@#()京A测试");
}

TEST_F(EntryRowTest, AnInputMethodsCompositionShowsAtTheCaretUntilItIsCommittedOrCancelled) {
  constexpr int VK_ESCAPE = 0x1B;
  const auto utf8 = [](const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); };
  host::Image typed, composing, committed, cancelled;
  std::string text_while_composing, text_committed, text_cancelled;
  bool open_after_escape = false;
  POINT caret{};
  int line_height = 0;
  Run(Script()
          .Then([&](host::HeadlessHost& host) { host.TypeText(utf8(u8"粤")); })
          .Then([&](host::HeadlessHost& host) {
            typed = Capture();
            HWND field = UnitWindow(kPlateField);
            POINT at{};
            GetCaretPos(&at);
            caret = OnSurface(field, at.x, at.y);
            line_height = LineHeightOf(field);
            host.Compose("jing", 4);
          })
          .Then([&](host::HeadlessHost& host) {
            composing = Capture();
            text_while_composing = TextOf(UnitWindow(kPlateField));
            host.Compose("");
            host.TypeText(utf8(u8"京"));
          })
          .Then([&](host::HeadlessHost& host) {
            committed = Capture();
            text_committed = TextOf(UnitWindow(kPlateField));
            host.Compose("ji", 2);
            host.PressKey(VK_ESCAPE);
          })
          .Then([&](host::HeadlessHost&) {
            open_after_escape = MainWindow() != nullptr;
            cancelled = Capture();
            text_cancelled = TextOf(UnitWindow(kPlateField));
          }));
  EXPECT_EQ(text_while_composing, "粤") << "the composition went into the text";
  EXPECT_EQ(text_committed, "粤京");
  EXPECT_TRUE(open_after_escape) << "Esc while composing closed the window";
  EXPECT_EQ(text_cancelled, "粤京");
  EXPECT_TRUE(cancelled.pixels == committed.pixels) << "the cancelled composition still shows";

  // From the caret on the composition is drawn, underlined on the text line's last row; the
  // field before the caret is untouched.
  ASSERT_EQ(typed.width, composing.width);
  ASSERT_EQ(typed.height, composing.height);
  int changed = 0;
  int changed_before_caret = 0;
  for (int y = 0; y < typed.height; ++y) {
    for (int x = 0; x < typed.width; ++x) {
      if (typed.At(x, y) == composing.At(x, y)) continue;
      ++changed;
      if (x < caret.x - 1) ++changed_before_caret;
    }
  }
  EXPECT_GT(changed, 20) << "the composition is not drawn";
  EXPECT_EQ(changed_before_caret, 0) << "the text before the caret changed";
  const int underline_y = caret.y + line_height - 1;
  EXPECT_EQ(typed.ColorRefAt(caret.x + 3, underline_y), kWhite);
  EXPECT_EQ(composing.ColorRefAt(caret.x + 3, underline_y), RGB(0, 0, 0)) << "no underline";
}

TEST_F(EntryRowTest, ALongTextScrollsSideways) {
  LRESULT first = 0;
  Run(Script()
          .Then([&](host::HeadlessHost& host) { host.TypeText(std::string(120, 'W')); })
          .Then([&](host::HeadlessHost&) {
            first = SendMessageA(UnitWindow(kPlateField), EM_POSFROMCHAR, 0, 0);
          }));
  EXPECT_LT(static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(first))), 0)
      << "the first character should have scrolled out on the left";
}

TEST_F(EntryRowTest, TheCaptionIsOneBlackLineCentredOnY132) {
  host::Image image;
  POINT label_origin{};
  Run(Script().Then([&](host::HeadlessHost&) {
    image = Capture();
    label_origin = OnSurface(UnitWindow(kCaption), 0, 0);
  }));
  const COLORREF face = RGB(212, 208, 200);
  int top = 1000, bottom = -1, left = 1000;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 104; ++x) {
      COLORREF c = image.ColorRefAt(label_origin.x + x, label_origin.y + y);
      if (c == face) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      // Text is black, anti-aliased edges are greys: no colour of its own.
      EXPECT_EQ(GetRValue(c), GetGValue(c)) << "at " << x << "," << y;
    }
  }
  ASSERT_GE(bottom, 0) << "no text drawn";
  // The label's box is 112 to 152 in the window's client area; the ink of one line of
  // CJK text sits within a pixel of the line's middle.
  const double middle = 112 + (top + bottom + 1) / 2.0;
  EXPECT_NEAR(middle, 132, 1.5);
  EXPECT_LE(left, 1) << "the caption starts at the label's left edge (x 8)";
  // The corners are the window's own colour.
  EXPECT_EQ(image.ColorRefAt(label_origin.x, label_origin.y), face);
  EXPECT_EQ(image.ColorRefAt(label_origin.x + 103, label_origin.y + 39), face);
}

}  // namespace
}  // namespace tool_test

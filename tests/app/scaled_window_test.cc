// The main window on a scaled screen: at 120, 144, 192 and 288 DPI the window keeps the
// form's layout, every rectangle and font height scaled from 96 DPI with MulDiv inside the
// frame of that DPI, centred, with the program icon's own images of the DPI's icon sizes; and
// when the desktop's scale changes while it runs, the window and its controls are laid out
// again at the new DPI.
#include <gtest/gtest.h>

#include <span>

#include "headless_entry.h"
#include "tool_driver.h"
#include "user/icon_file.h"
#include "win32/platform.h"

namespace tool_test {
namespace {

// The caption height of the frame at each DPI (the system metric, with its line beneath).
int CaptionAt(int dpi) { return MulDiv(18, dpi, 96) + 1; }

struct Placed {
  std::uint32_t id;
  RECT at96;  // the form's rectangle, in the client area
};
constexpr Placed kControls[] = {
    {kBanner, {40, 8, 760, 104}},    {kQueryButton, {536, 112, 680, 144}},
    {kCaption, {8, 112, 112, 152}},  {kPlateField, {120, 112, 520, 144}},
    {kPicture, {-8, 168, 720, 408}},
};

RECT ScaledRect(const RECT& r, int dpi) {
  const int left = MulDiv(r.left, dpi, 96);
  const int top = MulDiv(r.top, dpi, 96);
  return RECT{left, top, left + MulDiv(r.right - r.left, dpi, 96),
              top + MulDiv(r.bottom - r.top, dpi, 96)};
}

// The program icon's 32-bit image of this size, as the ICO holds it; empty when it has none.
std::vector<std::uint32_t> IcoImageOf(int size) {
  HRSRC res = FindResourceA(nullptr, "DEFAULT_ICON", RT_GROUP_ICON);
  if (res == nullptr) return {};
  const std::span<const std::uint8_t> bytes(
      static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, res))),
      SizeofResource(nullptr, res));
  const user::IconFileResult file = user::ParseIconFile(bytes);
  for (const user::IconEntry& e : file.file.entries) {
    if (e.width == size && e.height == size && e.bit_count == 32) {
      return user::DecodeIconImage(bytes, e).image.pixels;
    }
  }
  return {};
}

LONG FontHeight(HWND hwnd) {
  auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
  LOGFONTA lf{};
  if (font == nullptr || GetObjectA(font, sizeof lf, &lf) == 0) return 0;
  return lf.lfHeight;
}

// Checks the window and its controls against the form at dpi.
void ExpectLaidOutAt(int dpi, host::HeadlessHost& host) {
  SCOPED_TRACE(std::to_string(dpi) + " DPI");
  HWND main = MainWindow();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(GetDpiForWindow(main), static_cast<UINT>(dpi));
  RECT client;
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, MulDiv(722, dpi, 96));
  EXPECT_EQ(client.bottom, MulDiv(388, dpi, 96));
  RECT outer;
  GetWindowRect(main, &outer);
  EXPECT_EQ(outer.right - outer.left, client.right + 6);
  EXPECT_EQ(outer.bottom - outer.top, client.bottom + 6 + CaptionAt(dpi));
  for (const Placed& c : kControls) {
    SCOPED_TRACE(c.id);
    const RECT want = ScaledRect(c.at96, dpi);
    const RECT r = InParent(UnitWindow(c.id));
    EXPECT_EQ(r.left, want.left);
    EXPECT_EQ(r.top, want.top);
    EXPECT_EQ(r.right, want.right);
    EXPECT_EQ(r.bottom, want.bottom);
  }
  // The form's fonts are DEFAULT_GUI_FONT's face (height -12 at 96 DPI) at the window's DPI.
  EXPECT_EQ(FontHeight(main), MulDiv(-12, dpi, 96));
  EXPECT_EQ(FontHeight(UnitWindow(kQueryButton)), MulDiv(-12, dpi, 96));
  EXPECT_EQ(FontHeight(UnitWindow(kPlateField)), MulDiv(-12, dpi, 96));
  // The icons of the DPI's sizes, each the ICO's own image of that size, not one scaled.
  const host::WindowId id = PlatformHostWindow(main);
  for (const bool big : {true, false}) {
    SCOPED_TRACE(big ? "large icon" : "small icon");
    const int size = MulDiv(big ? 32 : 16, dpi, 96);
    const host::Image icon = host.WindowIcon(id, big);
    EXPECT_EQ(icon.width, size);
    EXPECT_EQ(icon.height, size);
    const std::vector<std::uint32_t> own = IcoImageOf(size);
    ASSERT_FALSE(own.empty()) << "the program icon has no " << size << "-pixel image";
    EXPECT_TRUE(icon.pixels == own);
  }
}

class ScaledWindow : public ::testing::TestWithParam<int> {
 protected:
  int Run(const Script& script) {
    script.Install(host_);
    return varnelo::RunToolHeadless(host_);
  }
  host::HeadlessHost host_{3840, 2160};
};

TEST_P(ScaledWindow, KeepsTheFormsLayoutAtTheScreensDpiAndIsCentred) {
  const int dpi = GetParam();
  host_.SetDpi(dpi);
  bool checked = false;
  Run(Script().Then([&](host::HeadlessHost& host) {
    ExpectLaidOutAt(dpi, host);
    RECT outer;
    GetWindowRect(MainWindow(), &outer);
    EXPECT_EQ(outer.left, (3840 - (outer.right - outer.left)) / 2);
    EXPECT_EQ(outer.top, (2160 - (outer.bottom - outer.top)) / 2);
    checked = true;
  }));
  EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Dpis, ScaledWindow, ::testing::Values(96, 120, 144, 192, 288));

TEST(ScaledWindowChange, ADesktopScaleChangeLaysTheWindowOutAgainAtItsCorner) {
  host::HeadlessHost host(3840, 2160);
  POINT corner{};
  std::vector<int> checked;
  Script script;
  script
      .Then([&](host::HeadlessHost& h) {
        ExpectLaidOutAt(96, h);
        RECT r;
        GetWindowRect(MainWindow(), &r);
        corner = POINT{r.left, r.top};
        checked.push_back(96);
        h.SetDpi(192);
      })
      .Then([&](host::HeadlessHost& h) {
        ExpectLaidOutAt(192, h);
        RECT r;
        GetWindowRect(MainWindow(), &r);
        EXPECT_EQ(r.left, corner.x);
        EXPECT_EQ(r.top, corner.y);
        checked.push_back(192);
        h.SetDpi(120);
      })
      .Then([&](host::HeadlessHost& h) {
        // From 192 straight to 120: the sizes are the form's at 120, not 192's scaled.
        ExpectLaidOutAt(120, h);
        checked.push_back(120);
        h.PressKey(VK_ESCAPE);
      });
  script.Install(host);
  EXPECT_EQ(varnelo::RunToolHeadless(host), 0);
  EXPECT_EQ(checked, (std::vector<int>{96, 192, 120}));
}

}  // namespace
}  // namespace tool_test

namespace tool_test {
namespace {

// Rows of rect (in image) holding at least one pixel that ink(pixel) says is text.
template <typename Ink>
int InkRows(const host::Image& image, const RECT& rect, Ink ink) {
  int first = -1, last = -1;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      if (ink(image.ColorRefAt(x, y))) {
        if (first < 0) first = y;
        last = y;
        break;
      }
    }
  }
  return first < 0 ? 0 : last - first + 1;
}

struct Drawn {
  int title_rows = 0;  // the caption's white title
  int label_rows = 0;  // the Query button's black label
  int close_rows = 0;  // the close box's black cross
  SIZE box_button{};   // the Query box's OK button
  LONG box_font = 0;
};

Drawn DrawnAt(int dpi) {
  host::HeadlessHost host(3840, 2160);
  host.SetDpi(dpi);
  Drawn drawn;
  Script script;
  script
      .Then([&](host::HeadlessHost& h) {
        HWND main = MainWindow();
        const host::Image image = h.CaptureWindow(PlatformHostWindow(main));
        const int caption = CaptionAt(dpi);
        const auto white = [](COLORREF c) { return c == RGB(255, 255, 255); };
        const auto black = [](COLORREF c) { return c == RGB(0, 0, 0); };
        // The title, right of the icon, left of the gradient's light end.
        drawn.title_rows =
            InkRows(image, RECT{3 + MulDiv(20, dpi, 96), 3, 200, 3 + caption}, white);
        const int close_width = MulDiv(18, dpi, 96) - 2;
        const int right = image.width - 3 - 2;
        drawn.close_rows =
            InkRows(image, RECT{right - close_width + 2, 5, right - 2, 3 + caption - 3}, black);
        RECT button = InParent(UnitWindow(kQueryButton));
        POINT origin{0, 0};
        ClientToScreen(main, &origin);
        RECT wr;
        GetWindowRect(main, &wr);
        OffsetRect(&button, origin.x - wr.left, origin.y - wr.top);
        InflateRect(&button, -4, -4);  // inside the bevel and the focus rectangle's place
        drawn.label_rows = InkRows(image, button, black);
        h.PressKey(VK_TAB);
        h.PressKey(VK_SPACE);
      })
      .Then([&](host::HeadlessHost& h) {
        const std::vector<HWND> boxes = OtherWindows();
        if (boxes.size() == 1) {
          HWND ok = GetWindow(boxes[0], GW_CHILD);
          RECT r;
          GetWindowRect(ok, &r);
          drawn.box_button = SIZE{r.right - r.left, r.bottom - r.top};
          drawn.box_font = FontHeight(ok);
        }
        h.PressKey(VK_RETURN);
      })
      .Then([](host::HeadlessHost& h) { h.PressKey(VK_ESCAPE); });
  script.Install(host);
  varnelo::RunToolHeadless(host);
  return drawn;
}

TEST(ScaledDrawing, TextGlyphsAndTheBoxAreDrawnAtTheScaledSizes) {
  const Drawn at96 = DrawnAt(96);
  ASSERT_GT(at96.title_rows, 4);
  ASSERT_GT(at96.label_rows, 4);
  ASSERT_GT(at96.close_rows, 4);
  EXPECT_EQ(at96.box_button.cx, 75);
  EXPECT_EQ(at96.box_button.cy, 23);
  for (int dpi : {144, 192, 288}) {
    SCOPED_TRACE(std::to_string(dpi) + " DPI");
    const Drawn at = DrawnAt(dpi);
    // Letters of the scaled face: their ink grows with the DPI (a face's glyphs do not grow
    // exactly in proportion, so within two rows of it).
    EXPECT_NEAR(at.title_rows, at96.title_rows * dpi / 96, 2 + dpi / 96);
    EXPECT_NEAR(at.label_rows, at96.label_rows * dpi / 96, 2 + dpi / 96);
    // The close box's cross in whole pixels: 2 at 144 and 192 DPI, 3 at 288.
    const int dot = dpi == 288 ? 3 : 2;
    EXPECT_EQ(at.close_rows, at96.close_rows * dot);
    EXPECT_EQ(at.box_button.cx, MulDiv(75, dpi, 96));
    EXPECT_EQ(at.box_button.cy, MulDiv(23, dpi, 96));
    EXPECT_EQ(at.box_font, MulDiv(-12, dpi, 96));
  }
}

}  // namespace
}  // namespace tool_test

namespace tool_test {
namespace {

// The main window as presented after the tool started at dpis' first and the desktop's scale
// went through the rest.
host::Image DrawnAfter(const std::vector<int>& dpis) {
  host::HeadlessHost host(3840, 2160);
  host.SetDpi(dpis.front());
  host::Image image;
  Script script;
  for (size_t i = 1; i < dpis.size(); ++i) {
    script.Then([dpi = dpis[i]](host::HeadlessHost& h) { h.SetDpi(dpi); });
  }
  script.Then([&](host::HeadlessHost& h) {
    image = h.CaptureWindow(PlatformHostWindow(MainWindow()));
    h.PressKey(VK_ESCAPE);
  });
  script.Install(host);
  varnelo::RunToolHeadless(host);
  return image;
}

// Where the two differ: how many pixels, and the first of them.
std::string Difference(const host::Image& a, const host::Image& b) {
  int count = 0;
  std::string first;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.ColorRefAt(x, y) == b.ColorRefAt(x, y)) continue;
      if (count++ == 0) first = " from (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  }
  return std::to_string(count) + " pixels differ" + first;
}

class ScaledWindowAfterChanges : public ::testing::TestWithParam<std::vector<int>> {};

// Frame, client area and controls: whatever the scales it went through, the window is drawn
// as one started at the last.
TEST_P(ScaledWindowAfterChanges, IsDrawnAsAWindowStartedAtTheLastScale) {
  const std::vector<int>& dpis = GetParam();
  const host::Image changed = DrawnAfter(dpis);
  const host::Image started = DrawnAfter({dpis.back()});
  ASSERT_EQ(changed.width, started.width);
  ASSERT_EQ(changed.height, started.height);
  if (changed.pixels == started.pixels) return;
  const std::string base = ::testing::TempDir() + "scaled_window_after_changes";
  changed.WritePng(base + "_actual.png");
  started.WritePng(base + "_expected.png");
  ADD_FAILURE() << Difference(changed, started) << "; see " << base << "_actual.png and " << base
                << "_expected.png";
}

INSTANTIATE_TEST_SUITE_P(Changes, ScaledWindowAfterChanges,
                         ::testing::Values(std::vector<int>{96, 192, 96}, std::vector<int>{96, 192},
                                           std::vector<int>{192, 120}));

}  // namespace
}  // namespace tool_test

// The Query response on the real tool: what opens the box and what does not, the box's texts
// and buttons (read back through the box's own Ctrl+C copy), the main window's modality while
// it is open, and that the field's text survives it.
//
// Compiled with GBK as the execution character set; the host's clipboard is UTF-8, so texts
// read from it are compared with u8 literals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "headless_entry.h"
#include "tool_driver.h"
#include "win32/platform.h"

namespace tool_test {
namespace {

using ::testing::HasSubstr;

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class QueryTest : public ::testing::Test {
 protected:
  int Run(const Script& script) {
    script.Install(host_);
    return varnelo::RunToolHeadless(host_);
  }
  host::HeadlessHost host_;
};

// Empties the clipboard the box's copy filled, so nothing is left held at the end.
void ForgetTheClipboard() {
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
}

// The one box open now, or nullptr (and a failure when there are more).
HWND TheBox() {
  std::vector<HWND> others = OtherWindows();
  EXPECT_LE(others.size(), 1u) << "more than one box is open";
  return others.empty() ? nullptr : others.front();
}

TEST_F(QueryTest, AClickShowsTheBoxWithItsCaptionTwoLinesAndOneButton) {
  std::string caption, copied;
  bool main_enabled_while_open = true;
  Run(Script()
          .Then([&](host::HeadlessHost& host) { ClickCentre(host, UnitWindow(kQueryButton)); })
          .Then([&](host::HeadlessHost& host) {
            HWND box = TheBox();
            ASSERT_NE(box, nullptr);
            caption = TextOf(box);
            main_enabled_while_open = IsWindowEnabled(MainWindow());
            host.PressKey('C', kCtrl);
          })
          .Then([&](host::HeadlessHost& host) {
            copied = host.GetClipboardText();
            ForgetTheClipboard();
            host.PressKey(VK_RETURN);
          })
          .Then([&](host::HeadlessHost&) {
            EXPECT_EQ(TheBox(), nullptr);
            EXPECT_TRUE(IsWindowEnabled(MainWindow()));
          }));
  EXPECT_EQ(caption, "详情");
  EXPECT_FALSE(main_enabled_while_open) << "the box is task-modal";
  // The host's clipboard holds lines without carriage returns; the message's own CR LF is
  // checked on the text itself (query_texts_test).
  EXPECT_THAT(copied, HasSubstr(U8(u8"\n详情咨询\nQQ:") + VARNELO_CONTACT_NUMBER "\n"));
  EXPECT_THAT(copied, HasSubstr(U8(u8"确定")));
  EXPECT_THAT(copied, ::testing::Not(HasSubstr(U8(u8"取消"))));
}

TEST_F(QueryTest, TabThenSpaceShowsTheBox) {
  HWND box = nullptr;
  Run(Script()
          .Then([&](host::HeadlessHost& host) { host.PressKey(VK_TAB); })
          .Then([&](host::HeadlessHost& host) { host.PressKey(VK_SPACE); })
          .Then([&](host::HeadlessHost& host) {
            box = TheBox();
            if (box != nullptr) host.PressKey(VK_RETURN);
          }));
  EXPECT_NE(box, nullptr);
}

// The screen shrinks while the tool runs (1920x1080 to 640x480, as xrandr does): the metrics
// follow and the box opens on the screen as it is now, not off it.
TEST_F(QueryTest, AfterTheScreenShrinksTheBoxIsCentredOnTheNewScreen) {
  RECT box_rect{};
  int cx = 0, cy = 0;
  Run(Script()
          .Then([&](host::HeadlessHost& host) { host.SetScreenSize(640, 480); })
          .Then([&](host::HeadlessHost& host) {
            cx = GetSystemMetrics(SM_CXSCREEN);
            cy = GetSystemMetrics(SM_CYSCREEN);
            host.PressKey(VK_TAB);
          })
          .Then([&](host::HeadlessHost& host) { host.PressKey(VK_SPACE); })
          .Then([&](host::HeadlessHost& host) {
            HWND box = TheBox();
            ASSERT_NE(box, nullptr);
            GetWindowRect(box, &box_rect);
            host.PressKey(VK_RETURN);
          }));
  EXPECT_EQ(cx, 640);
  EXPECT_EQ(cy, 480);
  const int w = box_rect.right - box_rect.left;
  const int h = box_rect.bottom - box_rect.top;
  EXPECT_EQ(box_rect.left, (640 - w) / 2);
  EXPECT_EQ(box_rect.top, (480 - h) / 2);
}

TEST_F(QueryTest, APressReleasedOutsideTheButtonShowsNothing) {
  bool opened = true;
  Run(Script()
          .Then([&](host::HeadlessHost& host) {
            HWND button = UnitWindow(kQueryButton);
            POINT inside = OnScreen(button, 20, 16);
            POINT outside = OnScreen(button, 20, 60);
            host.MouseMove(inside.x, inside.y);
            host.MouseDown(host::MouseButton::kLeft, inside.x, inside.y);
            host.MouseMove(outside.x, outside.y);
            host.MouseUp(host::MouseButton::kLeft, outside.x, outside.y);
          })
          .Then([&](host::HeadlessHost&) { opened = TheBox() != nullptr; }));
  EXPECT_FALSE(opened);
}

TEST_F(QueryTest, TheMainWindowTakesNoInputWhileTheBoxIsOpenAndTakesItAfterwards) {
  std::string while_open, after;
  Run(Script()
          .Then([&](host::HeadlessHost& host) {
            ClickCentre(host, UnitWindow(kPlateField));
            host.TypeText(reinterpret_cast<const char*>(u8"粤A"));
          })
          .Then([&](host::HeadlessHost& host) { ClickCentre(host, UnitWindow(kQueryButton)); })
          .Then([&](host::HeadlessHost& host) {
            ASSERT_NE(TheBox(), nullptr);
            // Clicks on the field and the button, keys: none reaches the main window.
            ClickCentre(host, UnitWindow(kPlateField));
            ClickCentre(host, UnitWindow(kQueryButton));
            host.PressKey(VK_TAB);
          })
          .Then([&](host::HeadlessHost& host) {
            EXPECT_NE(TheBox(), nullptr);  // still one box, not a second
            while_open = TextOf(UnitWindow(kPlateField));
            host.PressKey(VK_ESCAPE);  // dismisses the box, not the main window
          })
          .Then([&](host::HeadlessHost& host) {
            EXPECT_EQ(TheBox(), nullptr);
            ASSERT_NE(MainWindow(), nullptr);
            ClickCentre(host, UnitWindow(kPlateField));
            host.PressKey(VK_END);
            host.TypeText("1");
          })
          .Then([&](host::HeadlessHost&) { after = TextOf(UnitWindow(kPlateField)); }));
  EXPECT_EQ(while_open, "粤A");
  EXPECT_EQ(after, "粤A1");
}

enum class Dismiss { kOkButton, kEnter, kEscape, kCloseBox };
void PrintTo(Dismiss d, std::ostream* os) {
  constexpr const char* kNames[] = {"OkButton", "Enter", "Escape", "CloseBox"};
  *os << kNames[static_cast<int>(d)];
}

class DismissingTheBox : public QueryTest, public ::testing::WithParamInterface<Dismiss> {};

TEST_P(DismissingTheBox, LeavesTheMainWindowOpenAndTheNextClickShowsItAgain) {
  int boxes_seen = 0;
  bool main_open_after = false;
  auto dismiss = [&](host::HeadlessHost& host) {
    HWND box = TheBox();
    ASSERT_NE(box, nullptr);
    ++boxes_seen;
    RECT r;
    GetWindowRect(box, &r);
    switch (GetParam()) {
      case Dismiss::kOkButton: {
        HWND ok = GetWindow(box, GW_CHILD);
        ASSERT_NE(ok, nullptr);
        ClickCentre(host, ok);
        break;
      }
      case Dismiss::kEnter:
        host.PressKey(VK_RETURN);
        break;
      case Dismiss::kEscape:
        host.PressKey(VK_ESCAPE);
        break;
      case Dismiss::kCloseBox:
        // The close box sits at the right end of the caption, inside the 3-pixel frame.
        host.Click(r.right - 3 - 2 - 8, r.top + 3 + 9);
        break;
    }
  };
  Run(Script()
          .Then([&](host::HeadlessHost& host) { ClickCentre(host, UnitWindow(kQueryButton)); })
          .Then(dismiss)
          .Then([&](host::HeadlessHost& host) {
            EXPECT_EQ(TheBox(), nullptr);
            ClickCentre(host, UnitWindow(kQueryButton));
          })
          .Then(dismiss)
          .Then([&](host::HeadlessHost&) {
            EXPECT_EQ(TheBox(), nullptr);
            main_open_after = MainWindow() != nullptr && IsWindowEnabled(MainWindow());
          }));
  EXPECT_EQ(boxes_seen, 2);
  EXPECT_TRUE(main_open_after);
}

INSTANTIATE_TEST_SUITE_P(Ways, DismissingTheBox,
                         ::testing::Values(Dismiss::kOkButton, Dismiss::kEnter, Dismiss::kEscape,
                                           Dismiss::kCloseBox));

}  // namespace
}  // namespace tool_test

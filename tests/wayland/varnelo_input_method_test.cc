// Chinese input on Wayland: the built varnelo on sway's headless backend, whose text-input-v3
// connects the field to fcitx5 and its pinyin (sway_session.h). "jing" typed is drawn in the
// field as a composition at the caret, as the headless host draws that composition, and Space
// commits the first candidate as text; Esc during a composition cancels it and closes nothing;
// and the caret's rectangle goes to the compositor, relative to the window, as text input is
// enabled for the field.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "headless_entry.h"
#include "host/headless/headless_host.h"
#include "sway_session.h"
#include "tool_on_display.h"
#include "xvfb/xvfb_server.h"

namespace {

using namespace std::chrono_literals;
using host::HeadlessHost;
using host::Image;
using wayland_test::SwaySession;
using wayland_test::View;
using xvfb_tool::HeadlessRenderings;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// The caret's rectangle in the main window as the headless host is given it when the field
// takes the focus.
host::Rect CaretInTheWindow() {
  HeadlessHost h(kScreenWidth, kScreenHeight);
  host::Rect caret;
  h.SetDriver([&](HeadlessHost& host) {
    for (host::WindowId id : host.Stacking()) {
      const host::WindowInfo info = host.Info(id);
      if (info.title != "Varnelo" || !host.TextInputActive()) continue;
      const host::Rect screen = host.TextInputRect();
      caret = {screen.x - info.bounds.x, screen.y - info.bounds.y, screen.width, screen.height};
    }
    return false;
  });
  varnelo::RunToolHeadless(h);
  return caret;
}

class VarneloInputMethodTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = SwaySession::Unavailable();
    if (!missing.empty()) GTEST_SKIP() << missing;
    std::string error;
    ASSERT_TRUE(session_.Start(kScreenWidth, kScreenHeight, &error)) << error;
  }
  void TearDown() override { tool_.reset(); }

  // Starts the tool, its requests to the compositor logged on its standard error.
  void StartTool() {
    xvfb::ScopedEnv lsan("LSAN_OPTIONS", "print_suppressions=0", xvfb::ScopedEnv::Mode::kAppend);
    xvfb::ScopedEnv debug("WAYLAND_DEBUG", "1");
    tool_ = std::make_unique<xvfb::Background>(std::vector<std::string>{VARNELO_PATH}, "",
                                               xvfb::ErrorOutput::kCaptured);
    ASSERT_TRUE(session_.WaitForView("Varnelo", &main_)) << "the main window never appeared";
    // The input method is told of the field as the window takes the keyboard.
    std::this_thread::sleep_for(500ms);
  }

  void ExpectWindowShows(const std::vector<Image>& renderings, const std::string& name) {
    ASSERT_FALSE(renderings.empty());
    Image shown;
    std::string error;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
      const Image screen = session_.Screenshot(&error);
      ASSERT_GT(screen.width, 0) << error;
      const Image& first = renderings.front();
      shown = screen.Crop({main_.x, main_.y, first.width, first.height});
      for (const Image& r : renderings) {
        if (r.pixels == shown.pixels) return;
      }
      std::this_thread::sleep_for(100ms);
    }
    const std::string base = ::testing::TempDir() + "varnelo_sway_" + name;
    shown.WritePng(base + "_actual.png");
    renderings.front().WritePng(base + "_expected.png");
    ADD_FAILURE() << "sway never showed the headless rendering; see " << base
                  << "_actual.png and _expected.png";
  }

  // Ends the tool with SIGTERM (exit code 0) and gives what it logged.
  std::string EndTool() {
    kill(tool_->pid(), SIGTERM);
    EXPECT_TRUE(tool_->WaitFinished(20s)) << "varnelo did not end";
    EXPECT_EQ(tool_->result().exit_code, 0);
    return tool_->result().errors;
  }

  SwaySession session_;
  std::unique_ptr<xvfb::Background> tool_;
  View main_;
};

TEST_F(VarneloInputMethodTest, PinyinIsComposedAtTheCaretAndSpaceCommitsIt) {
  StartTool();
  ASSERT_TRUE(session_.Type("jing"));
  ExpectWindowShows(HeadlessRenderings(kScreenWidth, kScreenHeight,
                                       {[](HeadlessHost& h) { h.Compose("jing", 4); }}),
                    "composed");
  ASSERT_TRUE(session_.Key("space"));
  // fcitx5's first candidate for jing with no history of its own.
  ExpectWindowShows(
      HeadlessRenderings(kScreenWidth, kScreenHeight, {[](HeadlessHost& h) { h.TypeText("经"); }}),
      "committed");
  const std::string log = EndTool();
  // Text input enabled with the caret where the field has it, in the window's own units.
  const host::Rect caret = CaretInTheWindow();
  char expected[96];
  std::snprintf(expected, sizeof expected, "set_cursor_rectangle(%d, %d, %d, %d)", caret.x, caret.y,
                caret.width, caret.height);
  const std::size_t enabled = log.find("zwp_text_input_v3@");
  ASSERT_NE(log.find(".enable()"), std::string::npos) << "text input was never enabled";
  EXPECT_NE(log.find(expected, enabled), std::string::npos)
      << "no " << expected << " went to the compositor";
}

TEST_F(VarneloInputMethodTest, EscapeDuringACompositionCancelsItAndClosesNothing) {
  StartTool();
  ASSERT_TRUE(session_.Type("jing"));
  ExpectWindowShows(HeadlessRenderings(kScreenWidth, kScreenHeight,
                                       {[](HeadlessHost& h) { h.Compose("jing", 4); }}),
                    "before_escape");
  ASSERT_TRUE(session_.Key("Escape"));
  ExpectWindowShows(HeadlessRenderings(kScreenWidth, kScreenHeight, {}), "after_escape");
  std::this_thread::sleep_for(300ms);
  ASSERT_FALSE(tool_->Finished()) << "Esc during the composition closed the window";
  // With nothing composed, Esc is the window's own again.
  ASSERT_TRUE(session_.Key("Escape"));
  ASSERT_TRUE(tool_->WaitFinished(20s)) << "the second Esc did not close the window";
  EXPECT_EQ(tool_->result().exit_code, 0);
}

}  // namespace

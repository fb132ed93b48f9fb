// The built varnelo at the fractional scales a compositor may prefer (125 %, 150 % and 175 %:
// weston's headless backend, whose tests' module offers wp_fractional_scale_v1 beside weston's
// own wp_viewporter, and text-input-v3). The compositor tells a window its scale once it is on
// the screen, so the tool first draws at the output's scale and is then laid out again at the
// preferred scale's DPI (120, 144, 168) in the output's pixels, and handed to the compositor as
// drawn. What the compositor receives is compared with the headless host's rendering at that
// DPI pixel for pixel (text and frames drawn at the scale, nothing stretched), shown through a
// viewport of the logical size; the input method is given the caret in logical units, and a
// change of the preferred scale while the window is up lays it out again at the new one.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "headless_entry.h"
#include "host/headless/headless_host.h"
#include "tool_on_display.h"
#include "weston_session.h"
#include "xvfb/xvfb_server.h"

namespace {

using namespace std::chrono_literals;
using host::HeadlessHost;
using host::Image;
using host::Rect;
using wayland_test::View;
using wayland_test::WestonSession;
using xvfb_tool::Step;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

host::WindowId WindowTitled(const HeadlessHost& h, const std::string& title) {
  for (host::WindowId id : h.Stacking()) {
    const host::WindowInfo info = h.Info(id);
    if (!info.visible) continue;
    // A menu has no title: the popup it is.
    if (title.empty() ? info.role == host::WindowRole::kPopup : info.title == title) return id;
  }
  return 0;
}

// What the headless host shows of the tool at a DPI after the steps (one per wait of the
// program): the window with this title (a menu: "") in every phase of the caret's blink, and
// the caret the field gave the host, from the main window's corner.
struct Headless {
  std::vector<Image> window;
  Rect caret;
};
Headless RenderHeadless(int dpi, const std::string& title, const std::vector<Step>& steps) {
  HeadlessHost host(kScreenWidth, kScreenHeight);
  host.SetDpi(dpi);
  Headless out;
  size_t next = 0;
  int captures = 0;
  host.SetDriver([&](HeadlessHost& h) {
    if (next < steps.size()) {
      steps[next++](h);
      return true;
    }
    if (captures++ == 4) return false;
    Image image = h.CaptureWindow(WindowTitled(h, title));
    bool known = false;
    for (const Image& seen : out.window) known = known || seen.pixels == image.pixels;
    if (!known) out.window.push_back(std::move(image));
    const Rect main = h.Info(WindowTitled(h, "Varnelo")).bounds;
    const Rect caret = h.TextInputRect();
    out.caret = Rect{caret.x - main.x, caret.y - main.y, caret.width, caret.height};
    h.AdvanceClock(260);  // a quarter and a bit of the blink: every phase is met
    return true;
  });
  varnelo::RunToolHeadless(host);
  return out;
}

struct Scale {
  const char* name;
  int scale120;  // as the compositor prefers it
  int dpi;       // what the tool lays out at
};
void PrintTo(const Scale& s, std::ostream* os) { *os << s.name; }

class VarneloFractionalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = WestonSession::Unavailable();
    if (!missing.empty()) GTEST_SKIP() << missing;
  }

  // Starts weston preferring this scale, and the tool on it, and waits for its main window.
  void Start(int scale120) {
    std::string error;
    ASSERT_TRUE(session_.Start(kScreenWidth, kScreenHeight, &error,
                               {.fractional_scale = scale120, .text_input = true}))
        << error;
    scale120_ = scale120;
    xvfb::ScopedEnv lsan("LSAN_OPTIONS", "print_suppressions=0", xvfb::ScopedEnv::Mode::kAppend);
    tool_ = std::make_unique<xvfb::Background>(std::vector<std::string>{VARNELO_PATH}, "",
                                               xvfb::ErrorOutput::kCaptured);
    ASSERT_GT(tool_->pid(), 0) << "cannot start " << VARNELO_PATH;
    ASSERT_TRUE(session_.WaitForView("Varnelo", &main_))
        << "the main window never appeared: " << Errors();
  }
  void TearDown() override { tool_.reset(); }

  std::string Errors() {
    tool_->Finished();
    return tool_->result().errors;
  }

  void PreferScale(int scale120) {
    ASSERT_TRUE(session_.PreferScale(scale120));
    scale120_ = scale120;
  }

  // Waits until the compositor has been given the window (a menu: "") as one of the
  // renderings, at the scale it prefers now: a buffer that is the logical size times the scale
  // (a half rounded up) and holds the rendering, pixel for pixel, with at most the edge
  // repeated beyond, and a viewport of the logical size.
  void ExpectGiven(const std::string& title, const std::vector<Image>& renderings,
                   const std::string& name) {
    ASSERT_FALSE(renderings.empty());
    const Image& first = renderings.front();
    WestonSession::Buffer buffer;
    Image given;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (session_.LastBuffer(title, &buffer) && buffer.width >= first.width &&
          buffer.height >= first.height) {
        given = buffer.pixels.Crop({0, 0, first.width, first.height});
        for (const Image& r : renderings) {
          if (r.pixels == given.pixels) {
            ExpectShownAsTheProtocolSays(title, buffer, first);
            return;
          }
        }
      }
      std::this_thread::sleep_for(100ms);
    }
    const std::string base = ::testing::TempDir() + "varnelo_fractional_" + name;
    buffer.pixels.WritePng(base + "_actual.png");
    first.WritePng(base + "_expected.png");
    ADD_FAILURE() << "the compositor was never given the headless rendering (" << first.width << "x"
                  << first.height << "; the last buffer " << buffer.width << "x" << buffer.height
                  << "); see " << base << "_actual.png and _expected.png";
  }

  void ExpectShownAsTheProtocolSays(const std::string& title, const WestonSession::Buffer& buffer,
                                    const Image& drawn) {
    EXPECT_EQ(buffer.buffer_scale, 1);
    EXPECT_EQ(buffer.width, (buffer.destination_width * scale120_ + 60) / 120);
    EXPECT_EQ(buffer.height, (buffer.destination_height * scale120_ + 60) / 120);
    // The smallest logical size that holds what was drawn: less than a logical unit over.
    EXPECT_LT((buffer.width - drawn.width) * 120, scale120_);
    EXPECT_LT((buffer.height - drawn.height) * 120, scale120_);
    for (int y = 0; y < buffer.height; ++y) {
      for (int x = drawn.width; x < buffer.width; ++x) {
        ASSERT_EQ(buffer.pixels.At(x, y), buffer.pixels.At(drawn.width - 1, y)) << x << "," << y;
      }
    }
    if (title.empty()) return;  // a menu's view is placed in its owner's
    View view;
    ASSERT_TRUE(session_.Shown(title, &view));
    EXPECT_EQ(view.width, buffer.destination_width);
    EXPECT_EQ(view.height, buffer.destination_height);
  }

  // The input method has the caret (from the window's corner, in the platform's pixels)
  // where the compositor shows it: in logical units, each within one of the exact value.
  void ExpectCaretGiven(const Rect& caret) {
    WestonSession::TextInput got;
    const double scale = scale120_ / 120.0;
    auto near = [](int value, double exact) { return std::fabs(value - exact) < 1.0; };
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (session_.LastTextInput(&got) && got.enabled && near(got.x, caret.x / scale) &&
          near(got.y, caret.y / scale) && near(got.width, caret.width / scale) &&
          near(got.height, caret.height / scale)) {
        return;
      }
      std::this_thread::sleep_for(100ms);
    }
    ADD_FAILURE() << "the input method has the caret at " << got.x << "," << got.y << " "
                  << got.width << "x" << got.height << (got.enabled ? "" : " (disabled)")
                  << ", the field's is at " << caret.x << "," << caret.y << " " << caret.width
                  << "x" << caret.height << " pixels at " << scale120_ << "/120";
  }

  void ExpectClosesWithZero() {
    ASSERT_TRUE(session_.Close("Varnelo"));
    ASSERT_TRUE(tool_->WaitFinished(20s)) << "varnelo did not end";
    EXPECT_EQ(tool_->result().exit_code, 0) << tool_->result().errors;
    EXPECT_EQ(tool_->result().errors, "");
  }

  WestonSession session_;
  std::unique_ptr<xvfb::Background> tool_;
  View main_;
  int scale120_ = 120;
};

class VarneloAtAFractionalScaleTest : public VarneloFractionalTest,
                                      public ::testing::WithParamInterface<Scale> {};

TEST_P(VarneloAtAFractionalScaleTest, IsDrawnAtTheScaleAndGivesTheCaretInLogicalUnits) {
  const Scale& scale = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(scale.scale120));
  const Headless at_start = RenderHeadless(scale.dpi, "Varnelo", {});
  ExpectGiven("Varnelo", at_start.window, std::string(scale.name) + "_start");
  ExpectCaretGiven(at_start.caret);
  ASSERT_TRUE(session_.Type("AB12"));
  const Headless typed =
      RenderHeadless(scale.dpi, "Varnelo", {[](HeadlessHost& h) { h.TypeText("AB12"); }});
  ExpectGiven("Varnelo", typed.window, std::string(scale.name) + "_typed");
  ExpectCaretGiven(typed.caret);
  ExpectClosesWithZero();
}

INSTANTIATE_TEST_SUITE_P(Scales, VarneloAtAFractionalScaleTest,
                         ::testing::Values(Scale{"At125", 150, 120}, Scale{"At150", 180, 144},
                                           Scale{"At175", 210, 168}),
                         [](const auto& info) { return std::string(info.param.name); });

// The compositor prefers another scale while the window is up (as it moves to another output,
// or the user changes the desktop's scale): the tool lays the window out again at the new DPI
// (WM_DPICHANGED), and the next buffer is the new rendering at the new size.
TEST_F(VarneloFractionalTest, AChangeOfTheScaleLaysTheWindowOutAgain) {
  ASSERT_NO_FATAL_FAILURE(Start(120));
  ExpectGiven("Varnelo", RenderHeadless(96, "Varnelo", {}).window, "change_start");
  const Scale steps[] = {
      {"to150", 180, 144}, {"to125", 150, 120}, {"to175", 210, 168}, {"to100", 120, 96}};
  for (const Scale& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_NO_FATAL_FAILURE(PreferScale(step.scale120));
    const Headless at = RenderHeadless(step.dpi, "Varnelo", {});
    ExpectGiven("Varnelo", at.window, std::string("change_") + step.name);
    ExpectCaretGiven(at.caret);
  }
  ASSERT_FALSE(tool_->Finished()) << tool_->result().errors;
  kill(tool_->pid(), SIGTERM);
  ASSERT_TRUE(tool_->WaitFinished(20s)) << "varnelo did not end";
  EXPECT_EQ(tool_->result().exit_code, 0);
  EXPECT_EQ(tool_->result().errors, "");
}

}  // namespace

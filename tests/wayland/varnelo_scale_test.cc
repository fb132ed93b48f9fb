// Scales on Wayland that a window meets as it moves: the built varnelo on sway's headless
// backend with a second output at twice the scale. The window starts on the first at 96 DPI;
// moved to the second, it hears of the new scale (WM_DPICHANGED) and is laid out again at 192
// DPI, and moved back, at 96 again: each time it shows, pixel for pixel, what the headless host
// draws for a window started at that scale.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/headless/headless_host.h"
#include "sway_session.h"
#include "tool_on_display.h"
#include "xvfb/xvfb_server.h"

namespace {

using namespace std::chrono_literals;
using host::Image;
using wayland_test::SwaySession;
using wayland_test::View;
using xvfb_tool::HeadlessRenderings;

// Waits until the output shows the window (at `view`, in the compositor's units, `origin_x`
// where the output begins) as one of the renderings, at the output's scale.
void ExpectOutputShows(SwaySession& session, const std::string& output, int origin_x, int scale,
                       const std::vector<Image>& renderings, const std::string& name) {
  ASSERT_FALSE(renderings.empty());
  Image shown;
  std::string error;
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < deadline) {
    View view;
    ASSERT_TRUE(session.WaitForView("Varnelo", &view));
    const Image screen = session.Screenshot(&error, output);
    ASSERT_GT(screen.width, 0) << error;
    const Image& first = renderings.front();
    shown = screen.Crop({(view.x - origin_x) * scale, view.y * scale, first.width, first.height});
    for (const Image& r : renderings) {
      if (r.pixels == shown.pixels) return;
    }
    std::this_thread::sleep_for(100ms);
  }
  const std::string base = ::testing::TempDir() + "varnelo_sway_" + name;
  shown.WritePng(base + "_actual.png");
  renderings.front().WritePng(base + "_expected.png");
  ADD_FAILURE() << output << " never showed the headless rendering; see " << base
                << "_actual.png and _expected.png";
}

// Moves the window to the output and waits until sway has it there.
void MoveTo(SwaySession& session, const std::string& output, bool right_of_1920) {
  ASSERT_TRUE(session.Command("[title=\"Varnelo\"] move container to output " + output));
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  View view;
  while (!session.Shown("Varnelo", &view) || (view.x >= 1920) != right_of_1920) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the window did not go to " << output;
    std::this_thread::sleep_for(50ms);
  }
}

TEST(VarneloOnTwoOutputs, IsLaidOutAgainAtTheScaleOfTheOutputItMovesTo) {
  const std::string missing = SwaySession::Unavailable();
  if (!missing.empty()) GTEST_SKIP() << missing;
  SwaySession session;
  std::string error;
  ASSERT_TRUE(session.Start(1920, 1080, &error, SwaySession::InputMethod::kNone)) << error;
  // Beside the first, 1920 x 1080 of the compositor's units at twice the pixels.
  ASSERT_TRUE(session.Command("create_output"));
  ASSERT_TRUE(session.Command("output HEADLESS-2 resolution 3840x2160 position 1920 0 scale 2"));
  xvfb::ScopedEnv lsan("LSAN_OPTIONS", "print_suppressions=0", xvfb::ScopedEnv::Mode::kAppend);
  xvfb::Background tool({VARNELO_PATH}, "", xvfb::ErrorOutput::kCaptured);
  View view;
  ASSERT_TRUE(session.WaitForView("Varnelo", &view)) << "the main window never appeared";
  ASSERT_NO_FATAL_FAILURE(MoveTo(session, "HEADLESS-1", false));
  const std::vector<Image> at_1x = HeadlessRenderings(1920, 1080, {});
  ExpectOutputShows(session, "HEADLESS-1", 0, 1, at_1x, "at_1x");

  ASSERT_NO_FATAL_FAILURE(MoveTo(session, "HEADLESS-2", true));
  ExpectOutputShows(session, "HEADLESS-2", 1920, 2, HeadlessRenderings(3840, 2160, {}, 192),
                    "at_2x");

  ASSERT_NO_FATAL_FAILURE(MoveTo(session, "HEADLESS-1", false));
  ExpectOutputShows(session, "HEADLESS-1", 0, 1, at_1x, "back_at_1x");
  ASSERT_FALSE(tool.Finished()) << tool.result().errors;
  kill(tool.pid(), SIGTERM);
  ASSERT_TRUE(tool.WaitFinished(20s)) << "varnelo did not end";
  EXPECT_EQ(tool.result().exit_code, 0);
  EXPECT_EQ(tool.result().errors, "");
}

}  // namespace

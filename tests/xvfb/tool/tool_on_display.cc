/*
 * Runs the tool on a private X display and checks its screen against renderings a headless host
 * makes in the test's own process. StartOn comes first: it brings up the server, the optional
 * window manager and the tool, and records the screen size and main window. Slow starts and late
 * drawing are met by polling up to a deadline.
 */
#include "tool_on_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "headless_entry.h"
#include "xvfb/x_client.h"

namespace xvfb_tool {
namespace {

using namespace std::chrono_literals;

host::WindowId MainWindowOf(const host::HeadlessHost& host) {
  for (host::WindowId id : host.Stacking()) {
    if (host.Info(id).title == "Varnelo") return id;
  }
  return 0;
}

}  // namespace

std::vector<host::Image> HeadlessRenderings(int screen_width, int screen_height,
                                            const std::vector<Step>& steps, int dpi) {
  host::HeadlessHost host(screen_width, screen_height);
  host.SetDpi(dpi);
  std::vector<host::Image> images;
  size_t next = 0;
  int captures = 0;
  // Each call runs one step; once the steps are used up, later calls take captures.
  host.SetDriver([&](host::HeadlessHost& h) {
    if (next < steps.size()) {
      steps[next++](h);
      return true;
    }
    // The counter is tested before it grows, so calls with 0 to 3 capture, at 0, 260, 520 and 780
    // on the clock after the first, and the fifth ends the run.
    if (captures++ == 4) return false;
    host::Image image = h.CaptureWindow(MainWindowOf(h));
    bool known = false;
    // Equal captures are dropped, leaving one image for each distinct look of the window.
    for (const host::Image& seen : images) known = known || seen.pixels == image.pixels;
    if (!known) images.push_back(std::move(image));
    h.AdvanceClock(260);  // a quarter and a bit of the blink: every phase is met
    return true;
  });
  varnelo::RunToolHeadless(host);
  return images;
}

unsigned long WaitForWindow(xvfb::Background& tool, const std::string& title) {
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    // A tool that has ended will open no window, so give up before the deadline.
    if (tool.Finished()) return 0;
    // xwininfo names windows by _NET_WM_NAME: "  0x20000b "详情": (...)  105x116+907+482".
    std::string tree = xvfb::Run({"xwininfo", "-root", "-tree"}).output;
    // The quotes and colon make this a match of the whole title; the search goes on because
    // several windows may share it.
    for (size_t at = tree.find(" \"" + title + "\":"); at != std::string::npos;
         at = tree.find(" \"" + title + "\":", at + 1)) {
      size_t line = tree.rfind('\n', at);
      // The id stands between the line's start and the title; base 16 takes the blanks and the 0x,
      // so "  0x20000b" gives 2097163.
      unsigned long id = std::stoul(tree.substr(line + 1, at - line - 1), nullptr, 16);
      if (Visible(id)) return id;
    }
    std::this_thread::sleep_for(50ms);
  }
  return 0;
}

bool Visible(unsigned long window) {
  // X calls a window viewable only when it and all its ancestors are mapped, so one inside an
  // unmapped frame does not count.
  return xvfb::Run({"xwininfo", "-id", std::to_string(window)}).output.find("IsViewable") !=
         std::string::npos;
}

host::Image Screenshot(const std::string& display) {
  xvfb::ScreenPixels screen = xvfb::CaptureScreen(display);
  host::Image image;
  image.width = screen.width;
  image.height = screen.height;
  image.pixels = std::move(screen.pixels);
  // This does not stop the test: the caller still receives the empty image.
  if (image.width == 0) ADD_FAILURE() << "cannot read the screen";
  return image;
}

// A skip or failed assertion leaves only this function, so a caller must check for both before
// going on.
void ToolOnDisplayTest::StartOn(int width, int height, const Start& how) {
  if (!xvfb::Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
  if (how.with_manager && !xvfb::OnPath("openbox")) {
    GTEST_SKIP() << "openbox is not installed (make test installs it)";
  }
  std::string error;
  ASSERT_TRUE(server_.Start(width, height, &error, how.depth)) << error;
  if (how.with_manager) StartWindowManager();
  // The assertion in StartWindowManager returns only from there; without this check the tool would
  // start with no manager.
  if (HasFatalFailure()) return;
  if (how.before_tool) how.before_tool();
  if (HasFatalFailure()) return;
  width_ = width;
  height_ = height;
  const std::vector<std::string> command =
      how.command.empty() ? std::vector<std::string>{VARNELO_PATH} : how.command;
  tool_ = std::make_unique<xvfb::Background>(command, "", how.errors);
  ASSERT_GT(tool_->pid(), 0) << "cannot start " << command.front();
  main_ = WaitForWindow("Varnelo");
  ASSERT_NE(main_, 0u) << "the main window never appeared";
}

void ToolOnDisplayTest::TearDown() {
  // The tool and the manager are clients of the display, so the server stops last.
  tool_.reset();  // stops the tool if a test left it running
  manager_.reset();
  server_.Stop();
}

host::Image ToolOnDisplayTest::MainWindowOnScreen() {
  host::Image screen = Screenshot();
  // Takes the main window to be centred on the screen; a window moved elsewhere would be cropped
  // wrongly.
  return screen.Crop({(width_ - kWidth) / 2, (height_ - kHeight) / 2, kWidth, kHeight});
}

void ToolOnDisplayTest::ExpectScreenShows(const std::vector<host::Image>& renderings,
                                          const std::string& name) {
  ASSERT_FALSE(renderings.empty());
  host::Image shown;
  auto deadline = std::chrono::steady_clock::now() + 15s;
  // The caret's phase on screen is unknown, so an exact match with any one rendering is enough.
  while (std::chrono::steady_clock::now() < deadline) {
    shown = MainWindowOnScreen();
    for (const host::Image& r : renderings) {
      if (r.width == shown.width && r.height == shown.height && r.pixels == shown.pixels) {
        return;
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  const std::string base = ::testing::TempDir() + "varnelo_" + name;
  shown.WritePng(base + "_actual.png");
  renderings.front().WritePng(base + "_expected.png");
  ADD_FAILURE() << "the screen never showed the headless rendering (" << renderings.size()
                << " caret phases); see " << base << "_actual.png and _expected.png";
}

void ToolOnDisplayTest::Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  // Waits for xdotool to end; the tool takes its events meanwhile in its own process.
  ASSERT_EQ(xvfb::Run(args).exit_code, 0) << "xdotool failed";
}

void ToolOnDisplayTest::ExpectExitCode(int expected) {
  ASSERT_TRUE(tool_->WaitFinished(20s)) << "varnelo did not end";
  EXPECT_EQ(tool_->result().exit_code, expected) << tool_->result().errors;
}

void ToolOnDisplayTest::ExpectFatalEnd(const std::string& reason) {
  ASSERT_TRUE(tool_->WaitFinished(20s)) << "varnelo did not end";
  const std::string& errors = tool_->result().errors;
  EXPECT_EQ(tool_->result().exit_code, kExitFatal) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  // Searching back from position 0 can match only at the very start of the text.
  EXPECT_EQ(errors.rfind("varnelo: ", 0), 0u)
      << "not in the form of the program's lines: " << errors;
  EXPECT_NE(errors.find(reason), std::string::npos) << errors;
}

void ToolOnDisplayTest::StartWindowManager() {
  manager_ = xvfb::StartOpenbox();
  ASSERT_NE(manager_, nullptr) << "openbox did not start";
}

}  // namespace xvfb_tool

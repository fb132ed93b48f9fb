// What the end-to-end tests of the built varnelo on a private X display share, whichever host
// it runs on: the headless host's renderings of the same steps to compare the screen with,
// the tool's windows found by title as the window manager reads it, the screen's pixels, and
// the fixture that starts the display, openbox where asked, and the tool on it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "xvfb/xvfb_server.h"

namespace xvfb_tool {

using Step = std::function<void(host::HeadlessHost&)>;

// The main window as the headless host draws it after the steps (one per wait of the
// program), in every phase of the caret's blink, at a scale of dpi.
std::vector<host::Image> HeadlessRenderings(int screen_width, int screen_height,
                                            const std::vector<Step>& steps, int dpi = 96);

// The visible window with this title (UTF-8, as the window manager reads it), once it is
// mapped; 0 after 20 seconds or once the tool has ended.
unsigned long WaitForWindow(xvfb::Background& tool, const std::string& title);
bool Visible(unsigned long window);

// The screen read through X itself, which knows every depth's channel layout; an empty
// image (and a test failure) when it cannot be read.
host::Image Screenshot(const std::string& display);

// The main window's outer size.
constexpr int kWidth = 728;
constexpr int kHeight = 413;
constexpr int kExitFatal = 255;  // exit code -1 as a POSIX parent sees it

class ToolOnDisplayTest : public ::testing::Test {
 protected:
  struct Start {
    std::vector<std::string> command{};  // empty: the built varnelo
    int depth = 24;
    bool with_manager = false;            // openbox manages the display before the tool starts
    std::function<void()> before_tool{};  // runs on the display before the tool starts
    xvfb::ErrorOutput errors = xvfb::ErrorOutput::kCaptured;
  };
  // Starts Xvfb of this size, then the tool, and waits for its main window (main_).
  void StartOn(int width, int height, const Start& how);
  void StartOn(int width, int height) { StartOn(width, height, Start{}); }
  void TearDown() override;

  unsigned long WaitForWindow(const std::string& title) {
    return xvfb_tool::WaitForWindow(*tool_, title);
  }
  bool Visible(unsigned long window) { return xvfb_tool::Visible(window); }
  host::Image Screenshot() { return xvfb_tool::Screenshot(server_.display()); }
  // The main window, centred where the tool puts it.
  host::Image MainWindowOnScreen();
  // Waits until the screen shows the main window as one of the renderings; a mismatch writes
  // both pictures to the test's temporary folder.
  void ExpectScreenShows(const std::vector<host::Image>& renderings, const std::string& name);
  void Xdotool(std::vector<std::string> args);
  void ExpectExitCode(int expected);
  // The program ended with exit code -1 and said why in one line.
  void ExpectFatalEnd(const std::string& reason);
  // Starts openbox and waits until it manages the screen.
  void StartWindowManager();

  xvfb::Server server_;
  std::unique_ptr<xvfb::Background> tool_;
  std::unique_ptr<xvfb::Background> manager_;
  unsigned long main_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace xvfb_tool

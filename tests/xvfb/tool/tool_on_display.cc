/*
 * Supplies both sides of a screen comparison: reference images from a run of the program on the
 * headless host, and windows and pixels read from a live X display. The X side polls xwininfo's
 * text output, since the tool runs there as a separate process.
 */
#include "tool_on_display.h"

#include <gtest/gtest.h>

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
                                            const std::vector<Step>& steps) {
  host::HeadlessHost host(screen_width, screen_height);
  std::vector<host::Image> images;
  size_t next = 0;
  int captures = 0;
  // Steps run first, one per call, so the program handles each before the next; captures start
  // only when none are left.
  host.SetDriver([&](host::HeadlessHost& h) {
    if (next < steps.size()) {
      steps[next++](h);
      return true;
    }
    // Calls 0 to 3 capture and the fifth ends the run, so at most four images come back, taken
    // over 4 x 260 = 1040 ms.
    if (captures++ == 4) return false;
    host::Image image = h.CaptureWindow(MainWindowOf(h));
    bool known = false;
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
    if (tool.Finished()) return 0;
    // xwininfo names windows by _NET_WM_NAME: "  0x20000b "详情": (...)  105x116+907+482".
    std::string tree = xvfb::Run({"xwininfo", "-root", "-tree"}).output;
    // The quotes and colon keep a longer title that merely contains this one from matching.
    for (size_t at = tree.find(" \"" + title + "\":"); at != std::string::npos;
         at = tree.find(" \"" + title + "\":", at + 1)) {
      // The id is the text between the line's start and the title; stoul skips the indent and
      // accepts the 0x. On the first line npos + 1 wraps to 0.
      size_t line = tree.rfind('\n', at);
      unsigned long id = std::stoul(tree.substr(line + 1, at - line - 1), nullptr, 16);
      if (Visible(id)) return id;
    }
    std::this_thread::sleep_for(50ms);
  }
  return 0;
}

bool Visible(unsigned long window) {
  return xvfb::Run({"xwininfo", "-id", std::to_string(window)}).output.find("IsViewable") !=
         std::string::npos;
}

host::Image Screenshot(const std::string& display) {
  xvfb::ScreenPixels screen = xvfb::CaptureScreen(display);
  host::Image image;
  image.width = screen.width;
  image.height = screen.height;
  image.pixels = std::move(screen.pixels);
  // Not fatal: the caller still receives the empty image.
  if (image.width == 0) ADD_FAILURE() << "cannot read the screen";
  return image;
}

}  // namespace xvfb_tool

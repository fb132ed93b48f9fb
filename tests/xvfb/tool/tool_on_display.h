// What the end-to-end tests of the built varnelo on a private X display share, whichever host
// it runs on: the headless host's renderings of the same steps to compare the screen with,
// the tool's windows found by title as the window manager reads it, and the screen's pixels.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "xvfb/xvfb_server.h"

namespace xvfb_tool {

using Step = std::function<void(host::HeadlessHost&)>;

// The main window as the headless host draws it after the steps (one per wait of the
// program), in every phase of the caret's blink.
std::vector<host::Image> HeadlessRenderings(int screen_width, int screen_height,
                                            const std::vector<Step>& steps);

// The visible window with this title (UTF-8, as the window manager reads it), once it is
// mapped; 0 after 20 seconds or once the tool has ended.
unsigned long WaitForWindow(xvfb::Background& tool, const std::string& title);
bool Visible(unsigned long window);

// The screen read through X itself, which knows every depth's channel layout; an empty
// image (and a test failure) when it cannot be read.
host::Image Screenshot(const std::string& display);

}  // namespace xvfb_tool

/*
 * Asks the X server about windows and the screen from outside the host, and keeps the host's
 * events flowing while a test waits. Window facts come from running xwininfo and xprop and picking
 * values out of their text, while the screen's pixels are captured directly. Both pumping
 * functions append what they take to the caller's list, so later checks can look back over it.
 */
#include "xvfb/host_on_display.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "xvfb/x_client.h"

namespace xvfb {
namespace {

// A missing label gives -99999, so a failed xwininfo shows up as an impossible place or size. A
// label with no number after it makes stoi throw.
int FieldAfter(const std::string& text, const std::string& label) {
  size_t at = text.find(label);
  if (at == std::string::npos) return -99999;
  return std::stoi(text.substr(at + label.size()));
}

}  // namespace

std::string XHex(unsigned long xid) {
  std::ostringstream out;
  out << "0x" << std::hex << xid;
  return out.str();
}

Geometry XGeometry(unsigned long xid) {
  CommandResult r = Run({"xwininfo", "-id", XHex(xid)});
  Geometry g;
  g.x = FieldAfter(r.output, "Absolute upper-left X:");
  g.y = FieldAfter(r.output, "Absolute upper-left Y:");
  g.width = FieldAfter(r.output, "Width:");
  g.height = FieldAfter(r.output, "Height:");
  g.viewable = r.output.find("IsViewable") != std::string::npos;
  return g;
}

std::string XProperty(unsigned long xid, const std::string& name, const std::string& format) {
  std::vector<std::string> argv = {"xprop", "-id", XHex(xid), "-notype"};
  // xprop reads a format as belonging to the property named after it, so it must come before the
  // name.
  if (!format.empty()) argv.push_back(format);
  argv.push_back(name);
  return Run(argv).output;
}

host::Image XScreenshot(int width, int height) {
  const char* display = std::getenv("DISPLAY");
  ScreenPixels screen = CaptureScreen(display != nullptr ? display : "");
  host::Image image;
  if (screen.width == 0) {
    ADD_FAILURE() << "cannot read the screen";
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, 0x12345678);
    return image;
  }
  image.width = screen.width;
  image.height = screen.height;
  image.pixels = std::move(screen.pixels);
  return image;
}

host::Image ReducedToDepth(const host::Image& picture, int depth) {
  int bits[3] = {8, 8, 8};
  if (depth == 15) bits[0] = bits[1] = bits[2] = 5;
  if (depth == 16) bits[0] = bits[2] = 5, bits[1] = 6;
  if (depth == 30) bits[0] = bits[1] = bits[2] = 10;
  host::Image out = picture;
  for (std::uint32_t& p : out.pixels) {
    std::uint32_t reduced = 0xFF000000;
    for (int c = 0; c < 3; ++c) {
      const int shift = 16 - 8 * c;
      const double top = (1 << bits[c]) - 1;
      // At depth 16 a red of 128 becomes level 16 of 31 (15.56 rounded) and reads back as 132. At
      // 24 and 30 each value comes back unchanged.
      const double level = std::round(((p >> shift) & 0xFF) * top / 255.0);
      reduced |= static_cast<std::uint32_t>(std::lround(level * 255.0 / top)) << shift;
    }
    p = reduced;
  }
  return out;
}

bool PumpHost(host::Host* host, std::vector<host::Event>* seen,
              const std::function<bool(const host::Event&)>& done,
              std::chrono::milliseconds limit) {
  // An old match ends the wait at once, so a caller that wants a fresh event must clear the list
  // first.
  for (const host::Event& e : *seen) {
    if (done(e)) return true;
  }
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    host::Event event;
    if (!host->WaitEvent(&event, 20)) continue;
    // Stored before the test, so a newly matched event is the list's last.
    seen->push_back(event);
    if (done(event)) return true;
  }
  return false;
}

void RunWhilePumping(host::Host* host, std::vector<host::Event>* seen,
                     const std::vector<std::string>& argv) {
  Background command(argv);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!command.Finished() && std::chrono::steady_clock::now() < deadline) {
    host::Event event;
    if (host->WaitEvent(&event, 10)) seen->push_back(event);
  }
  // A failed assertion returns from this function only; the caller's test runs on.
  ASSERT_TRUE(command.Finished()) << argv[0] << " did not finish within 20 s";
  ASSERT_EQ(command.result().exit_code, 0) << argv[0] << " failed";
}

}  // namespace xvfb

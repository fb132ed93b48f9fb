#include "xvfb/host_on_display.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>

namespace xvfb {
namespace {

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
  if (!format.empty()) argv.push_back(format);
  argv.push_back(name);
  return Run(argv).output;
}

host::Image XScreenshot(int width, int height) {
  // Tests run side by side, each on its own display: each keeps its own picture.
  std::string path = ::testing::TempDir() + "host_screen_" + std::to_string(getpid()) + ".png";
  CommandResult r = Run({"import", "-window", "root", "-depth", "8", "png24:" + path});
  host::Image image;
  std::string error;
  EXPECT_EQ(r.exit_code, 0) << "import failed";
  if (!host::Image::ReadPng(path, &image, &error)) {
    ADD_FAILURE() << error;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, 0x12345678);
  }
  std::remove(path.c_str());
  return image;
}

bool PumpHost(host::Host* host, std::vector<host::Event>* seen,
              const std::function<bool(const host::Event&)>& done,
              std::chrono::milliseconds limit) {
  for (const host::Event& e : *seen) {
    if (done(e)) return true;
  }
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    host::Event event;
    if (!host->WaitEvent(&event, 20)) continue;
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
  ASSERT_TRUE(command.Finished()) << argv[0] << " did not finish within 20 s";
  ASSERT_EQ(command.result().exit_code, 0) << argv[0] << " failed";
}

}  // namespace xvfb

/*
 * Runs the X11 host against a private Xvfb and observes it from outside with command-line X tools.
 * StartDisplay has to succeed before the other helpers are used, as they work on host_ and server_
 * without checking. Events reach a test through the pumping helpers, which append them to seen_;
 * PumpUntil looks there first, so a test clears seen_ when older events must not count. Commands
 * that need the host's cooperation go through RunPumping, while the plain queries for geometry,
 * properties and screenshots block without taking events.
 */
#include "xvfb/x11/x11_host_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>

namespace xvfb {
namespace {

// stoi skips the blanks and stops at the first character after the digits: "Width: 728" gives 728.
// A missing label gives -99999, which matches no expected position or size.
int FieldAfter(const std::string& text, const std::string& label) {
  size_t at = text.find(label);
  if (at == std::string::npos) return -99999;
  return std::stoi(text.substr(at + label.size()));
}

}  // namespace

// The host goes first, while its display still exists; losing the server under a live host would
// end the test process.
void X11HostFixture::TearDown() {
  host_.reset();
  server_.Stop();
}

// Can be called again within a test: the old host is closed before the server is started anew with
// the new size. A skip or failure here returns from this function only.
void X11HostFixture::StartDisplay(int width, int height,
                                  const std::vector<std::string>& xvfb_args) {
  if (!Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
  host_.reset();
  std::string error;
  ASSERT_TRUE(server_.Start(width, height, &error, 24, xvfb_args)) << error;
  host_ = host::X11Host::Create(&error);
  ASSERT_NE(host_, nullptr) << error;
}

// Waits in slices of 20 ms so that the deadline is checked even when no events come.
bool X11HostFixture::PumpUntil(const std::function<bool(const host::Event&)>& done,
                               std::chrono::milliseconds limit) {
  for (const host::Event& e : seen_) {
    if (done(e)) return true;
  }
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    host::Event event;
    if (!host_->WaitEvent(&event, 20)) continue;
    seen_.push_back(event);
    if (done(event)) return true;
  }
  return false;
}

// The condition is never true, so the whole span passes and what arrives is kept in seen_.
void X11HostFixture::PumpFor(std::chrono::milliseconds span) {
  PumpUntil([](const host::Event&) { return false; }, span);
}

// Waiting without pumping could deadlock with a client that needs an answer from the host. A
// failed ASSERT leaves this function only; the calling test carries on.
void X11HostFixture::RunPumping(std::vector<std::string> argv) {
  Background command(argv);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!command.Finished() && std::chrono::steady_clock::now() < deadline) {
    host::Event event;
    if (host_->WaitEvent(&event, 10)) seen_.push_back(event);
  }
  ASSERT_TRUE(command.Finished()) << argv[0] << " did not finish within 20 s";
  ASSERT_EQ(command.result().exit_code, 0) << argv[0] << " failed";
}

void X11HostFixture::Xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  RunPumping(args);
}

// The check is an EXPECT because a fatal assertion may only stand in a function returning void.
host::WindowId X11HostFixture::ShowWindow(const host::Rect& bounds, std::uint32_t colour,
                                          const std::string& title) {
  host::WindowId id =
      host_->CreateWindow(host::WindowSpec{bounds, title, host::WindowRole::kNormal});
  EXPECT_NE(id, 0u);
  Surface s(bounds.width, bounds.height, colour);
  host::Rect all{0, 0, bounds.width, bounds.height};
  host_->ShowWindow(id, true);
  host_->Present(id, s.View(), &all, 1);
  return id;
}

// Clears seen_ at the end, so a test that starts here counts only the events it causes itself.
host::WindowId X11HostFixture::ShowFocusedWindow(const host::Rect& bounds) {
  host::WindowId id = ShowWindow(bounds, 0xFFD4D0C8);
  PumpFor(std::chrono::milliseconds(100));
  host_->RaiseWindow(id, true);
  EXPECT_TRUE(PumpUntil([id](const host::Event& e) {
    return e.type == host::Event::Type::kFocusGained && e.window == id;
  })) << "the window never got the focus";
  seen_.clear();
  return id;
}

std::vector<host::Event> X11HostFixture::Only(host::Event::Type type) const {
  std::vector<host::Event> out;
  for (const host::Event& e : seen_) {
    if (e.type == type) out.push_back(e);
  }
  return out;
}

std::string X11HostFixture::Hex(host::WindowId id) const {
  std::ostringstream out;
  out << "0x" << std::hex << host_->XWindowOf(id);
  return out.str();
}

Geometry X11HostFixture::GeometryOf(host::WindowId id) {
  CommandResult r = xvfb::Run({"xwininfo", "-id", Hex(id)});
  Geometry g;
  g.x = FieldAfter(r.output, "Absolute upper-left X:");
  g.y = FieldAfter(r.output, "Absolute upper-left Y:");
  g.width = FieldAfter(r.output, "Width:");
  g.height = FieldAfter(r.output, "Height:");
  g.viewable = r.output.find("IsViewable") != std::string::npos;
  return g;
}

// The format, such as "32c", has to stand before the property's name on xprop's command line.
std::string X11HostFixture::Property(host::WindowId id, const std::string& name,
                                     const std::string& format) {
  std::vector<std::string> argv = {"xprop", "-id", Hex(id), "-notype"};
  if (!format.empty()) argv.push_back(format);
  argv.push_back(name);
  return xvfb::Run(argv).output;
}

// The "png24:" prefix makes import write plain 24-bit colour whatever the picture contains, so a
// screen of few colours does not become a palette image.
host::Image X11HostFixture::Screenshot() {
  // Tests run side by side, each on its own display: each keeps its own picture.
  std::string path = ::testing::TempDir() + "x11_host_screen_" + std::to_string(getpid()) + ".png";
  CommandResult r = xvfb::Run({"import", "-window", "root", "-depth", "8", "png24:" + path});
  host::Image image;
  std::string error;
  EXPECT_EQ(r.exit_code, 0) << "import failed";
  if (!host::Image::ReadPng(path, &image, &error)) {
    ADD_FAILURE() << error;
    // A picture that matches nothing, so the comparisons fail instead of reading past it.
    image.width = host_->ScreenWidth();
    image.height = host_->ScreenHeight();
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0x12345678);
  }
  std::remove(path.c_str());
  return image;
}

}  // namespace xvfb

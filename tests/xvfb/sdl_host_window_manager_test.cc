// The SDL host under a window manager (openbox on a private Xvfb): activation through the
// manager, and dragging a window by the caption the platform names in its hit test.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "host/headless/headless_host.h"
#include "host/sdl/sdl_host.h"
#include "xvfb/sdl_host_fixture.h"
#include "xvfb/x_client.h"
#include "xvfb/xvfb_server.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using xvfb::Surface;

HitArea CaptionAbove19(WindowId, int, int y, void*) {
  return y < 19 ? HitArea::kCaption : HitArea::kClient;
}

class SdlHostWindowManagerTest : public xvfb::SdlHostFixture {
 protected:
  void SetUp() override {
    if (!xvfb::Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
    if (!xvfb::OnPath("openbox"))
      GTEST_SKIP() << "openbox is not installed (make test installs it)";
    std::string error;
    ASSERT_TRUE(server_.Start(1280, 800, &error)) << error;
    manager_ = std::make_unique<xvfb::Background>(std::vector<std::string>{"openbox"});
    // SDL looks for a window manager once, when it starts: wait for openbox to announce itself.
    auto deadline = std::chrono::steady_clock::now() + 15s;
    while (xvfb::Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.find("window id") ==
           std::string::npos) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "openbox did not start";
      std::this_thread::sleep_for(50ms);
    }
    // openbox announces itself before it has finished starting; a window mapped in that
    // moment is never managed, and SDL then waits for its MapNotify for ever. Let it settle.
    std::this_thread::sleep_for(500ms);
    host_ = SdlHost::Create(&error);
    ASSERT_NE(host_, nullptr) << error;
  }

  void TearDown() override {
    // The window manager goes after the host's windows and before the display it manages.
    host_.reset();
    manager_.reset();
    SdlHostFixture::TearDown();
  }

  WindowId ShowActiveWindow(const Rect& bounds) {
    WindowId id = host_->CreateWindow(WindowSpec{bounds, "managed", WindowRole::kNormal});
    Surface s(bounds.width, bounds.height, 0xFF0A246A);
    Rect all{0, 0, bounds.width, bounds.height};
    host_->Present(id, s.View(), &all, 1);
    host_->ShowWindow(id, true);
    host_->RaiseWindow(id, true);
    EXPECT_TRUE(PumpUntil([id](const Event& e) {
      return e.type == Event::Type::kFocusGained && e.window == id;
    })) << "the window manager did not activate the window";
    return id;
  }

  std::unique_ptr<xvfb::Background> manager_;
};

TEST_F(SdlHostWindowManagerTest, DraggingTheCaptionMovesTheWindowAndReportsWhereTo) {
  WindowId id = ShowActiveWindow({100, 100, 300, 200});
  host_->SetHitTest(id, CaptionAbove19, nullptr);
  // Where the window manager put it: the drag is measured from there.
  std::string info =
      xvfb::Run({"xwininfo", "-id", std::to_string(xvfb::XWindowOf(host_->SdlWindow(id)))}).output;
  auto field = [&](const std::string& label) {
    size_t at = info.find(label);
    return at == std::string::npos ? -99999 : std::stoi(info.substr(at + label.size()));
  };
  const int x = field("Absolute upper-left X:");
  const int y = field("Absolute upper-left Y:");
  seen_.clear();
  Xdotool({"mousemove", std::to_string(x + 50), std::to_string(y + 8), "mousedown", "1"});
  for (int step = 1; step <= 10; ++step) {
    Xdotool({"mousemove", std::to_string(x + 50 + step * 15), std::to_string(y + 8 + step * 10)});
  }
  Xdotool({"mouseup", "1"});
  ASSERT_TRUE(PumpUntil([&](const Event& e) {
    return e.type == Event::Type::kMoved && e.x == x + 150 && e.y == y + 100;
  })) << "the window did not follow the drag";
  for (const Event& e : seen_) {
    if (e.type == Event::Type::kMoved) EXPECT_EQ(e.window, id);
    EXPECT_NE(e.type, Event::Type::kMouseDown) << "the press started the manager's drag";
  }

  // Below the caption a press is the program's own.
  seen_.clear();
  Xdotool({"mousemove", std::to_string(x + 150 + 50), std::to_string(y + 100 + 60), "click", "1"});
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kMouseUp; }));
}

TEST_F(SdlHostWindowManagerTest, ActivationGoesThroughTheWindowManager) {
  WindowId a = ShowActiveWindow({50, 50, 200, 100});
  WindowId b = ShowActiveWindow({400, 50, 200, 100});
  seen_.clear();
  host_->RaiseWindow(a, true);
  ASSERT_TRUE(PumpUntil(
      [a](const Event& e) { return e.type == Event::Type::kFocusGained && e.window == a; }));
  bool b_lost = false;
  for (const Event& e : seen_)
    b_lost = b_lost || (e.type == Event::Type::kFocusLost && e.window == b);
  EXPECT_TRUE(b_lost);
}

TEST_F(SdlHostWindowManagerTest, RestackingAndRaisingReachTheManagersFrames) {
  WindowId a = ShowActiveWindow({50, 50, 200, 150});
  WindowId b = ShowActiveWindow({150, 100, 200, 150});
  auto on_top_at_overlap = [&] {
    std::string path = ::testing::TempDir() + "wm_screen_" + std::to_string(getpid()) + ".png";
    xvfb::Run({"import", "-window", "root", "-depth", "8", "png24:" + path});
    Image image;
    std::string error;
    EXPECT_TRUE(Image::ReadPng(path, &image, &error)) << error;
    std::remove(path.c_str());
    return image.width > 200 ? image.At(200, 150) : 0u;
  };
  Surface red(200, 150, 0xFFFF0000);
  Surface green(200, 150, 0xFF00FF00);
  Rect all{0, 0, 200, 150};
  host_->Present(a, red.View(), &all, 1);
  host_->Present(b, green.View(), &all, 1);
  for (int round = 0; round < 2; ++round) {
    const WindowId a_first[] = {a, b};
    host_->SetStacking(a_first, 2);
    PumpUntil([](const Event&) { return false; }, 300ms);
    EXPECT_EQ(on_top_at_overlap(), 0xFFFF0000u) << "round " << round;
    host_->RaiseWindow(b, false);
    PumpUntil([](const Event&) { return false; }, 300ms);
    EXPECT_EQ(on_top_at_overlap(), 0xFF00FF00u) << "round " << round;
  }
}

// A window manager that starts while a window opens: whatever it does with the window, the
// window is shown with its pixels and gets the focus.
class SdlHostStartingWindowManagerTest : public xvfb::SdlHostFixture {
 protected:
  void SetUp() override {
    if (!xvfb::Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
    if (!xvfb::OnPath("openbox"))
      GTEST_SKIP() << "openbox is not installed (make test installs it)";
    std::string error;
    ASSERT_TRUE(server_.Start(1280, 800, &error)) << error;
    host_ = SdlHost::Create(&error);
    ASSERT_NE(host_, nullptr) << error;
  }
  void TearDown() override {
    host_.reset();
    manager_.reset();
    SdlHostFixture::TearDown();
  }
  void PumpFor(std::chrono::milliseconds span) {
    PumpUntil([](const Event&) { return false; }, span);
  }
  std::unique_ptr<xvfb::Background> manager_;
};

TEST_F(SdlHostStartingWindowManagerTest, AWindowOpenedMeanwhileIsShownAndFocused) {
  const Rect bounds{200, 150, 160, 120};
  for (int delay_ms : {0, 20, 60, 150, 400}) {
    SCOPED_TRACE(testing::Message() << "window opened " << delay_ms << " ms after openbox started");
    manager_ = std::make_unique<xvfb::Background>(std::vector<std::string>{"openbox"});
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    WindowId id = host_->CreateWindow(WindowSpec{bounds, "box", WindowRole::kNormal});
    Surface s(bounds.width, bounds.height, 0xFF0A246A);
    Rect all{0, 0, bounds.width, bounds.height};
    host_->Present(id, s.View(), &all, 1);
    host_->ShowWindow(id, true);
    host_->RaiseWindow(id, true);
    // Once the manager has settled, the window has the focus (openbox puts it on a window of
    // its own when it starts).
    auto deadline = std::chrono::steady_clock::now() + 15s;
    while (xvfb::Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.find("window id") ==
           std::string::npos) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "openbox did not start";
      PumpFor(50ms);
    }
    PumpFor(1500ms);
    const unsigned long ours = xvfb::XWindowOf(host_->SdlWindow(id));
    EXPECT_EQ(xvfb::Run({"xdotool", "getwindowfocus"}).output, std::to_string(ours) + "\n");
    std::string path = ::testing::TempDir() + "wm_start_" + std::to_string(getpid()) + ".png";
    xvfb::Run({"import", "-window", "root", "-depth", "8", "png24:" + path});
    Image image;
    std::string error;
    EXPECT_TRUE(Image::ReadPng(path, &image, &error)) << error;
    std::remove(path.c_str());
    // Wherever the manager put it, its middle is on the screen and shows its pixels.
    std::string info =
        xvfb::Run({"xwininfo", "-id", std::to_string(xvfb::XWindowOf(host_->SdlWindow(id)))})
            .output;
    auto field = [&](const std::string& label) {
      size_t at = info.find(label);
      return at == std::string::npos ? -99999 : std::stoi(info.substr(at + label.size()));
    };
    const int x = field("Absolute upper-left X:") + bounds.width / 2;
    const int y = field("Absolute upper-left Y:") + bounds.height / 2;
    ASSERT_TRUE(x >= 0 && y >= 0 && x < image.width && y < image.height) << info;
    EXPECT_EQ(image.At(x, y), 0xFF0A246Au);
    host_->DestroyWindow(id);
    kill(manager_->pid(), SIGKILL);
    manager_.reset();
    seen_.clear();
  }
}

}  // namespace
}  // namespace host

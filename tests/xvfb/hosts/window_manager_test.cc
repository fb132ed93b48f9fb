// The hosts for X under a window manager (openbox on a private Xvfb), each test run against
// each: our own frame kept where and as large as asked, dragging a window by the caption the
// platform names in its hit test, activation and restacking through the manager, and a
// manager that starts while a window opens.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "host_kinds.h"
#include "xvfb/xvfb_server.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using xvfb::Surface;

HitArea CaptionAbove19(WindowId, int, int y, void*) {
  return y < 19 ? HitArea::kCaption : HitArea::kClient;
}

bool ManagerAnnounced() {
  return xvfb::Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.find("window id") !=
         std::string::npos;
}

class WindowManagerTest : public HostTestBase, public ::testing::WithParamInterface<HostKind> {
 protected:
  void SetUp() override {
    if (!xvfb::Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
    if (!xvfb::OnPath("openbox"))
      GTEST_SKIP() << "openbox is not installed (make test installs it)";
    std::string error;
    ASSERT_TRUE(server_.Start(1280, 800, &error)) << error;
    // The host starts after openbox has announced itself, and after it has settled (a window
    // mapped while it finishes starting is never managed).
    manager_ = xvfb::StartOpenbox();
    ASSERT_NE(manager_, nullptr) << "openbox did not start";
    host_ = MakeHost(&error);
    ASSERT_NE(host_, nullptr) << error;
  }

  void TearDown() override {
    // The window manager goes after the host's windows and before the display it manages.
    host_.reset();
    manager_.reset();
    HostTestBase::TearDown();
  }

  const HostKind& Kind() const override { return GetParam(); }

  WindowId ShowActiveWindow(const Rect& bounds, std::uint32_t colour = 0xFF0A246A) {
    WindowId id = host_->CreateWindow(WindowSpec{bounds, "managed", WindowRole::kNormal});
    Surface s(bounds.width, bounds.height, colour);
    Rect all{0, 0, bounds.width, bounds.height};
    host_->ShowWindow(id, true);
    host_->Present(id, s.View(), &all, 1);
    host_->RaiseWindow(id, true);
    EXPECT_TRUE(PumpUntil([id](const Event& e) {
      return e.type == Event::Type::kFocusGained && e.window == id;
    })) << "the window manager did not activate the window";
    return id;
  }

  std::unique_ptr<xvfb::Background> manager_;
};

INSTANTIATE_TEST_SUITE_P(Hosts, WindowManagerTest, ::testing::ValuesIn(kHosts), HostName);

TEST_P(WindowManagerTest, TheWindowStaysWhereAndAsLargeAsAskedWithoutDecorations) {
  WindowId id = ShowActiveWindow({100, 120, 300, 200});
  PumpFor(200ms);
  xvfb::Geometry g = GeometryOf(id);
  EXPECT_EQ(g.x, 100);
  EXPECT_EQ(g.y, 120);
  EXPECT_EQ(g.width, 300);
  EXPECT_EQ(g.height, 200);
  std::string extents = xvfb::Run({"xprop", "-id", Hex(id), "_NET_FRAME_EXTENTS"}).output;
  EXPECT_NE(extents.find("= 0, 0, 0, 0"), std::string::npos) << extents;
}

TEST_P(WindowManagerTest, DraggingTheCaptionMovesTheWindowAndReportsWhereTo) {
  WindowId id = ShowActiveWindow({100, 100, 300, 200});
  host_->SetHitTest(id, CaptionAbove19, nullptr);
  PumpFor(100ms);
  // Where the window manager put it: the drag is measured from there.
  const xvfb::Geometry at = GeometryOf(id);
  const int x = at.x;
  const int y = at.y;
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
    if (e.type == Event::Type::kMoved) {
      EXPECT_EQ(e.window, id);
    }
    EXPECT_NE(e.type, Event::Type::kMouseDown) << "the press started the manager's drag";
  }

  // Below the caption a press is the program's own.
  seen_.clear();
  Xdotool({"mousemove", std::to_string(x + 150 + 50), std::to_string(y + 100 + 60), "click", "1"});
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kMouseUp; }));
  EXPECT_EQ(Only(Event::Type::kMouseDown).size(), 1u);
}

TEST_P(WindowManagerTest, ActivationGoesThroughTheWindowManager) {
  WindowId a = ShowActiveWindow({50, 50, 200, 100});
  WindowId b = ShowActiveWindow({400, 50, 200, 100});
  seen_.clear();
  host_->RaiseWindow(a, true);
  ASSERT_TRUE(PumpUntil(
      [a](const Event& e) { return e.type == Event::Type::kFocusGained && e.window == a; }));
  bool b_lost = false;
  for (const Event& e : seen_) {
    b_lost = b_lost || (e.type == Event::Type::kFocusLost && e.window == b);
  }
  EXPECT_TRUE(b_lost);
}

TEST_P(WindowManagerTest, RestackingAndRaisingReachTheManagersFrames) {
  WindowId a = ShowActiveWindow({50, 50, 200, 150}, 0xFFFF0000);
  WindowId b = ShowActiveWindow({150, 100, 200, 150}, 0xFF00FF00);
  for (int round = 0; round < 2; ++round) {
    const WindowId a_first[] = {a, b};
    host_->SetStacking(a_first, 2);
    PumpFor(300ms);
    EXPECT_EQ(Screenshot().At(200, 150), 0xFFFF0000u) << "round " << round;
    host_->RaiseWindow(b, false);
    PumpFor(300ms);
    EXPECT_EQ(Screenshot().At(200, 150), 0xFF00FF00u) << "round " << round;
  }
}

// A window manager that starts while a window opens: whatever it does with the window, the
// window is shown with its pixels and gets the focus.
class StartingWindowManagerTest : public HostTestBase,
                                  public ::testing::WithParamInterface<HostKind> {
 protected:
  void SetUp() override {
    if (!xvfb::OnPath("openbox"))
      GTEST_SKIP() << "openbox is not installed (make test installs it)";
    StartDisplay(1280, 800);
  }
  void TearDown() override {
    host_.reset();
    manager_.reset();
    HostTestBase::TearDown();
  }
  const HostKind& Kind() const override { return GetParam(); }
  std::unique_ptr<xvfb::Background> manager_;
};

INSTANTIATE_TEST_SUITE_P(Hosts, StartingWindowManagerTest, ::testing::ValuesIn(kHosts), HostName);

TEST_P(StartingWindowManagerTest, AWindowOpenedMeanwhileIsShownAndFocused) {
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
    while (!ManagerAnnounced()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "openbox did not start";
      PumpFor(50ms);
    }
    PumpFor(1500ms);
    EXPECT_EQ(xvfb::Run({"xdotool", "getwindowfocus"}).output,
              std::to_string(XWindowOf(id)) + "\n");
    // Wherever the manager put it, its middle is on the screen and shows its pixels.
    const Image image = Screenshot();
    const xvfb::Geometry at = GeometryOf(id);
    const int x = at.x + bounds.width / 2;
    const int y = at.y + bounds.height / 2;
    ASSERT_TRUE(x >= 0 && y >= 0 && x < image.width && y < image.height) << x << "," << y;
    EXPECT_EQ(image.At(x, y), 0xFF0A246Au);
    host_->DestroyWindow(id);
    kill(manager_->pid(), SIGKILL);
    manager_.reset();
    seen_.clear();
  }
}

}  // namespace
}  // namespace host

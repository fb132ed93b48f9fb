// The varnelo executable on a Wayland compositor, where it runs on its Wayland host: weston's
// headless backend, drawing with pixman, on a private socket, with the tests' own input seat
// (compositor/test_seat.c). The window is found where weston placed it and read back through
// weston's screenshooter; what it shows must be what the headless host draws, pixel for pixel
// (in any phase of the caret's blink). Keys go through the seat as a keyboard's would, the
// close request as weston's own close would, and every way of ending must give exit code 0.
// Nothing of a GL stack is loaded, and the Wayland host is chosen over an X display beside it.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/headless/headless_host.h"
#include "tool_on_display.h"
#include "weston_session.h"
#include "xvfb/xvfb_server.h"

namespace {

using namespace std::chrono_literals;
using host::HeadlessHost;
using host::Image;
using wayland_test::View;
using wayland_test::WestonSession;
using xvfb_tool::HeadlessRenderings;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kWidth = 728;
constexpr int kHeight = 413;

// A menu is open (a window of its own, untitled), and Esc closes it and nothing else.
void ExpectMenuClosedByEscape(WestonSession& session, xvfb::Background& tool) {
  View menu;
  ASSERT_TRUE(session.WaitForView("", &menu, 10s)) << "the menu never appeared";
  ASSERT_TRUE(session.Chord({KEY_ESC}));
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (session.Shown("")) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "Esc did not close the menu";
    std::this_thread::sleep_for(50ms);
  }
  std::this_thread::sleep_for(300ms);
  ASSERT_FALSE(tool.Finished()) << "Esc in the menu ended the tool";
}

class VarneloOnWestonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = WestonSession::Unavailable();
    if (!missing.empty()) GTEST_SKIP() << missing;
    std::string error;
    ASSERT_TRUE(session_.Start(kScreenWidth, kScreenHeight, &error,
                               {.scale = scale_, .activation = activation_}))
        << error;
  }

  void TearDown() override { tool_.reset(); }  // stops a tool a test left running

  // The output's integer scale: the screen in the compositor's units is kScreenWidth x
  // kScreenHeight, in the output's pixels this many times that.
  int scale_ = 1;
  // Whether the compositor offers xdg-activation (the tests' module's).
  bool activation_ = false;

  // Starts the tool with its standard error captured: what it says there is all its own (the
  // sanitizer build's leak check names its standing suppressions otherwise).
  void Launch() {
    xvfb::ScopedEnv lsan("LSAN_OPTIONS", "print_suppressions=0", xvfb::ScopedEnv::Mode::kAppend);
    tool_ = std::make_unique<xvfb::Background>(std::vector<std::string>{VARNELO_PATH}, "",
                                               xvfb::ErrorOutput::kCaptured);
  }

  // Starts the tool and waits until weston shows its main window.
  void StartTool() {
    Launch();
    ASSERT_GT(tool_->pid(), 0) << "cannot start " << VARNELO_PATH;
    ASSERT_TRUE(session_.WaitForView("Varnelo", &main_))
        << "the main window never appeared: " << Errors();
  }

  std::string Errors() {
    tool_->Finished();
    return tool_->result().errors;
  }

  // Waits until weston shows the main window as one of the renderings.
  void ExpectWindowShows(const std::vector<Image>& renderings, const std::string& name) {
    ASSERT_FALSE(renderings.empty());
    Image shown;
    std::string error;
    auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
      // Where the window is now (a drag moves it), with the pointer's sprite away from it, on
      // the other half of the screen.
      ASSERT_TRUE(session_.WaitForView("Varnelo", &main_, 5s));
      ASSERT_TRUE(session_.MovePointer(
          main_.x + main_.width / 2 > kScreenWidth / 2 ? 5 : kScreenWidth - 5, kScreenHeight - 5));
      Image screen = session_.Screenshot(&error);
      ASSERT_GT(screen.width, 0) << error;
      // The screenshot is in the output's pixels, the view's place in the compositor's units.
      const Image& first = renderings.front();
      shown = screen.Crop({main_.x * scale_, main_.y * scale_, first.width, first.height});
      for (const Image& r : renderings) {
        if (r.width == shown.width && r.height == shown.height && r.pixels == shown.pixels) {
          return;
        }
      }
      std::this_thread::sleep_for(100ms);
    }
    const std::string base = ::testing::TempDir() + "varnelo_wayland_" + name;
    shown.WritePng(base + "_actual.png");
    renderings.front().WritePng(base + "_expected.png");
    ADD_FAILURE() << "weston never showed the headless rendering (" << renderings.size()
                  << " caret phases); see " << base << "_actual.png and _expected.png";
  }

  void ExpectExitCode(int expected) {
    ASSERT_TRUE(tool_->WaitFinished(20s)) << "varnelo did not end";
    EXPECT_EQ(tool_->result().exit_code, expected) << tool_->result().errors;
  }

  WestonSession session_;
  std::unique_ptr<xvfb::Background> tool_;
  View main_;
};

TEST_F(VarneloOnWestonTest, ShowsTheClassicWindowAndTakesTypedKeys) {
  StartTool();
  // The whole outer rectangle is the surface: no decoration of the compositor's or libdecor's.
  EXPECT_EQ(main_.width, kWidth);
  EXPECT_EQ(main_.height, kHeight);
  ExpectWindowShows(HeadlessRenderings(kScreenWidth, kScreenHeight, {}), "start");
  ASSERT_TRUE(session_.Type("AB12 x9"));
  ExpectWindowShows(HeadlessRenderings(kScreenWidth, kScreenHeight,
                                       {[](HeadlessHost& h) { h.TypeText("AB12 x9"); }}),
                    "typed");
  ASSERT_TRUE(session_.Close("Varnelo"));
  ExpectExitCode(0);
  EXPECT_EQ(tool_->result().errors, "");
}

// At an output's integer scale (weston --scale=2) the window is laid out at 192 DPI in the
// output's pixels and shown at buffer scale 2: every pixel as the platform drew it, nothing
// stretched, and a click lands on the control under it.
class VarneloAtTwiceTheScaleTest : public VarneloOnWestonTest {
 protected:
  void SetUp() override {
    scale_ = 2;
    VarneloOnWestonTest::SetUp();
  }
};

TEST_F(VarneloAtTwiceTheScaleTest, IsDrawnAt192DpiPixelForPixel) {
  StartTool();
  const std::vector<Image> at_2x = HeadlessRenderings(kScreenWidth * 2, kScreenHeight * 2, {}, 192);
  ASSERT_FALSE(at_2x.empty());
  // The compositor's view is half the platform's pixels (a half pixel rounded up).
  EXPECT_EQ(main_.width, (at_2x.front().width + 1) / 2);
  EXPECT_EQ(main_.height, (at_2x.front().height + 1) / 2);
  ExpectWindowShows(at_2x, "scale_2");
  ASSERT_TRUE(session_.Type("A1"));
  ExpectWindowShows(HeadlessRenderings(kScreenWidth * 2, kScreenHeight * 2,
                                       {[](HeadlessHost& h) { h.TypeText("A1"); }}, 192),
                    "scale_2_typed");
  // The Query button, at the form's place doubled, in the compositor's units as ever.
  ASSERT_TRUE(session_.Click(main_.x + 610, main_.y + 150, BTN_LEFT));
  View box;
  ASSERT_TRUE(session_.WaitForView("详情", &box)) << "a click on Query opened no box";
  ASSERT_TRUE(session_.Close("详情"));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(session_.Close("Varnelo"));
  ExpectExitCode(0);
  EXPECT_EQ(tool_->result().errors, "");
}

// The pointer: the compositor's placement is the window's, so a click lands on the control
// under it (the Query button opens its box), and the caption drags the window (the compositor
// moves it, asked by the host when the platform's hit test names the caption).
TEST_F(VarneloOnWestonTest, ClicksLandOnTheirControlAndTheCaptionDragsTheWindow) {
  StartTool();
  const View start = main_;
  // Towards the middle of the screen, wherever weston placed the window: it stays on it.
  const int dx = start.x + start.width / 2 < kScreenWidth / 2 ? 100 : -100;
  const int dy = start.y + start.height / 2 < kScreenHeight / 2 ? 50 : -50;
  ASSERT_TRUE(session_.Drag(start.x + 200, start.y + 10, start.x + 200 + dx, start.y + 10 + dy));
  View moved;
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (session_.Shown("Varnelo", &moved) && moved.x == start.x && moved.y == start.y &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(moved.x, start.x + dx);
  EXPECT_EQ(moved.y, start.y + dy);
  main_ = moved;
  ExpectWindowShows(HeadlessRenderings(kScreenWidth, kScreenHeight, {}), "dragged");
  ASSERT_TRUE(session_.Click(moved.x + 610, moved.y + 150, BTN_LEFT));  // 查询
  View box;
  ASSERT_TRUE(session_.WaitForView("详情", &box)) << "a click on Query opened no box";
  ASSERT_TRUE(session_.Close("详情"));
  deadline = std::chrono::steady_clock::now() + 10s;
  while (session_.Shown("详情")) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the box did not close";
    std::this_thread::sleep_for(50ms);
  }
  std::this_thread::sleep_for(200ms);  // the main window is enabled as the box goes
  ASSERT_TRUE(session_.Close("Varnelo"));
  ExpectExitCode(0);
  EXPECT_EQ(tool_->result().errors, "");
}

// A menu is a window of its own on Wayland and takes the keyboard while it is up; once it is
// closed, keys reach the field again.
TEST_F(VarneloOnWestonTest, KeysReachTheFieldAgainAfterTheContextMenu) {
  StartTool();
  ASSERT_TRUE(session_.Click(main_.x + 300, main_.y + 150, BTN_RIGHT));
  ASSERT_NO_FATAL_FAILURE(ExpectMenuClosedByEscape(session_, *tool_));
  ASSERT_TRUE(session_.Type("A1"));
  ExpectWindowShows(HeadlessRenderings(kScreenWidth, kScreenHeight,
                                       {[](HeadlessHost& h) {
                                          h.Click((kScreenWidth - kWidth) / 2 + 300,
                                                  (kScreenHeight - kHeight) / 2 + 150,
                                                  host::MouseButton::kRight);
                                        },
                                        [](HeadlessHost& h) { h.PressKey(0x1B); },
                                        [](HeadlessHost& h) { h.TypeText("A1"); }}),
                    "after_menu");
}

// The clipboard on Wayland is the compositor's data device: a copy from the field pastes back
// into it.
TEST_F(VarneloOnWestonTest, CopyAndPasteGoThroughTheClipboard) {
  StartTool();
  ASSERT_TRUE(session_.Type("AB12"));
  ASSERT_TRUE(session_.Chord({KEY_LEFTSHIFT, KEY_HOME}));
  ASSERT_TRUE(session_.Chord({KEY_LEFTCTRL, KEY_C}));
  ASSERT_TRUE(session_.Chord({KEY_END}));
  ASSERT_TRUE(session_.Chord({KEY_LEFTCTRL, KEY_V}));
  // The caret after the pasted copy, nothing selected: as if AB12AB12 had been typed.
  ExpectWindowShows(HeadlessRenderings(kScreenWidth, kScreenHeight,
                                       {[](HeadlessHost& h) { h.TypeText("AB12AB12"); }}),
                    "pasted");
  ASSERT_TRUE(session_.Close("Varnelo"));
  ExpectExitCode(0);
}

// Another program that would hold a paste for good, as a source of the compositor's own: one
// that sends the text again every 0.9 s, and one that sends it again and again as fast as it
// is read, neither ever its end. The paste is given up within its bounds and its pipe closed:
// nothing is pasted, what was typed meanwhile lands in the empty field, the tool never grows
// by much more than the most a paste takes (64 MiB), and Esc ends it with 0.
struct HoldingSource {
  const char* name;
  const char* mode;  // the seat's source's
  long count;
  const char* piece;
};
void PrintTo(const HoldingSource& s, std::ostream* os) { *os << s.name; }

class VarneloHeldPasteTest : public VarneloOnWestonTest,
                             public ::testing::WithParamInterface<HoldingSource> {};

TEST_P(VarneloHeldPasteTest, IsGivenUpAndTheToolGoesOn) {
  const HoldingSource& holder = GetParam();
  // Memory the tool frees goes back at once (the address sanitizer's quarantine would keep it).
  xvfb::ScopedEnv asan("ASAN_OPTIONS", "quarantine_size_mb=0", xvfb::ScopedEnv::Mode::kAppend);
  StartTool();
  ASSERT_TRUE(session_.Offer(holder.mode, holder.count, holder.piece));
  // A first key sets up what keys need before the measure.
  ASSERT_TRUE(session_.Chord({KEY_END}));
  ExpectWindowShows(HeadlessRenderings(kScreenWidth, kScreenHeight, {}), "before_held_paste");
  const long before = xvfb::ResidentKib(tool_->pid());
  ASSERT_TRUE(xvfb::ResetPeakResident(tool_->pid()));
  ASSERT_TRUE(session_.Chord({KEY_LEFTCTRL, KEY_V}));
  ASSERT_TRUE(session_.Type("A1"));
  // The tool's memory is watched until it has let the source go, so a pipe read without end
  // fails here rather than taking the machine's memory.
  constexpr long kMostGrowthKib = 256 * 1024;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (session_.Said("reader gone") == 0 && std::chrono::steady_clock::now() < deadline) {
    const long grown = xvfb::PeakResidentKib(tool_->pid()) - before;
    ASSERT_LT(grown, kMostGrowthKib) << "the paste has taken the tool " << grown << " KiB larger";
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(session_.Said("reader gone"), 1) << "the tool never let the source go";
  ExpectWindowShows(
      HeadlessRenderings(kScreenWidth, kScreenHeight, {[](HeadlessHost& h) { h.TypeText("A1"); }}),
      std::string("held_paste_") + holder.name);
  const long grown = xvfb::PeakResidentKib(tool_->pid()) - before;
  EXPECT_LT(grown, kMostGrowthKib) << "the paste took the tool " << grown << " KiB larger";
  EXPECT_EQ(session_.Said("asked "), 1);
  ASSERT_TRUE(session_.Chord({KEY_ESC}));
  ExpectExitCode(0);
}

INSTANTIATE_TEST_SUITE_P(Sources, VarneloHeldPasteTest,
                         ::testing::Values(HoldingSource{"Trickling", "trickle", 1, "沪A 00001"},
                                           HoldingSource{"WithoutEnd", "endless", 4096,
                                                         "QQQQQQQQQQQQQQQQ"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A compositor that dies is a lost display, as an X server that dies is: one line on standard
// error and exit code -1, never a close (0) nor a signal.
TEST_F(VarneloOnWestonTest, TheCompositorKilledEndsItWithMinusOneAndOneLine) {
  StartTool();
  session_.Kill();
  ExpectExitCode(255);
  const std::string& errors = tool_->result().errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("connection to the Wayland display was lost"), std::string::npos) << errors;
}

// The window is drawn in shared memory: no EGL, GL or Mesa, nor a driver of theirs, is loaded
// (a graphics stack costs a start tens of milliseconds and megabytes), and no SDL.
TEST_F(VarneloOnWestonTest, LoadsNoGraphicsStack) {
  StartTool();
  std::ifstream maps("/proc/" + std::to_string(tool_->pid()) + "/maps");
  std::string line;
  bool wayland = false;
  std::vector<std::string> graphics;
  while (std::getline(maps, line)) {
    if (line.find("libwayland-client") != std::string::npos) wayland = true;
    for (const char* library : {"libEGL", "libGL", "libgbm", "libdrm", "_dri.so", "mesa",
                                "libwayland-egl", "libvulkan", "libSDL2"}) {
      if (line.find(library) != std::string::npos) graphics.push_back(line);
    }
  }
  ASSERT_TRUE(wayland) << "the tool's maps were not read";
  EXPECT_TRUE(graphics.empty()) << graphics.front();
  ASSERT_TRUE(session_.Close("Varnelo"));
  ExpectExitCode(0);
}

// On a Wayland desktop DISPLAY names its Xwayland too: the tool opens on the compositor. Where
// WAYLAND_DISPLAY names a socket nobody answers on, it opens on the X display.
TEST_F(VarneloOnWestonTest, PrefersTheCompositorToTheXDisplayBesideIt) {
  if (!xvfb::Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
  const std::string compositor = std::getenv("WAYLAND_DISPLAY");
  xvfb::Server x;
  std::string error;
  ASSERT_TRUE(x.Start(1024, 768, &error)) << error;
  // Starting Xvfb points this process at it alone; the session's compositor is named again.
  xvfb::ScopedEnv wayland("WAYLAND_DISPLAY", compositor.c_str());
  StartTool();
  EXPECT_EQ(xvfb::Run({"xwininfo", "-root", "-tree"}).output.find("Varnelo"), std::string::npos)
      << "a window on the X display too";
  ASSERT_TRUE(session_.Close("Varnelo"));
  ExpectExitCode(0);

  xvfb::ScopedEnv nobody("WAYLAND_DISPLAY", "varnelo-nobody-here");
  Launch();
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (xvfb::Run({"xwininfo", "-root", "-tree"}).output.find("\"Varnelo\"") ==
         std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline)
        << "the tool never opened on the X display: " << Errors();
    std::this_thread::sleep_for(100ms);
  }
  kill(tool_->pid(), SIGTERM);
  ExpectExitCode(0);
  EXPECT_EQ(tool_->result().errors, "");
}

// A compositor with no input seat (a display nobody types on, weston's headless backend on
// its own): the window is shown all the same, nothing crashes, and the end comes as ever.
TEST(VarneloOnASeatlessCompositor, ShowsTheWindowAndEndsWithZeroOnSigterm) {
  const std::string missing = WestonSession::Unavailable();
  if (!missing.empty()) GTEST_SKIP() << missing;
  WestonSession session;
  std::string error;
  ASSERT_TRUE(session.Start(kScreenWidth, kScreenHeight, &error, {.seat = false})) << error;
  xvfb::ScopedEnv lsan("LSAN_OPTIONS", "print_suppressions=0", xvfb::ScopedEnv::Mode::kAppend);
  xvfb::Background tool({VARNELO_PATH}, "", xvfb::ErrorOutput::kCaptured);
  // The window's button face, wherever weston put it.
  bool shown = false;
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!shown && !tool.Finished() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(200ms);
    const Image screen = session.Screenshot(&error);
    shown = std::count(screen.pixels.begin(), screen.pixels.end(), 0xFFD4D0C8u) > 20000;
  }
  ASSERT_FALSE(tool.Finished()) << "varnelo ended: " << tool.result().errors;
  EXPECT_TRUE(shown) << "the window never showed";
  kill(tool.pid(), SIGTERM);
  ASSERT_TRUE(tool.WaitFinished(20s)) << "varnelo did not end";
  EXPECT_EQ(tool.result().exit_code, 0);
  EXPECT_EQ(tool.result().errors, "");
}

// Where the compositor judges activations (the tests' module: granted for a token made with the
// seat's latest input), the Query box opened by a click asks for the keyboard with the
// click's serial from the main window, and closing it from the keyboard asks for the main
// window back with the key's; the keyboard goes to each in turn, so Return closes the box and
// typing reaches the field again. A compositor that refuses every token, or offers no
// activation at all, shows the user the same: it gives the keyboard to the new box and back to
// its parent of its own accord.
enum class Activations { kGranted, kRefused, kNotOffered };
class VarneloActivationTest : public VarneloOnWestonTest,
                              public ::testing::WithParamInterface<Activations> {
 protected:
  void SetUp() override {
    activation_ = GetParam() != Activations::kNotOffered;
    VarneloOnWestonTest::SetUp();
    if (GetParam() == Activations::kRefused) {
      ASSERT_TRUE(session_.RefuseActivations(true));
    }
  }
  // The first activation asked for the toplevel with this title after the first `after`,
  // waited for.
  WestonSession::Activation ActivationOf(const std::string& title, size_t after) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    do {
      const std::vector<WestonSession::Activation> asked = session_.Activations();
      for (size_t i = after; i < asked.size(); ++i) {
        if (asked[i].to == title) return asked[i];
      }
      std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < deadline);
    ADD_FAILURE() << "no activation was asked for " << title;
    return {};
  }
};

TEST_P(VarneloActivationTest, TheBoxHasTheKeyboardAndReturnGivesItBackToTheField) {
  StartTool();
  ASSERT_TRUE(session_.WaitForKeyboard("Varnelo")) << "the new main window has no keyboard";
  size_t asked = session_.Activations().size();
  ASSERT_TRUE(session_.Click(main_.x + 610, main_.y + 150, BTN_LEFT));  // 查询
  View box;
  ASSERT_TRUE(session_.WaitForView("详情", &box)) << "a click on Query opened no box";
  if (GetParam() != Activations::kNotOffered) {
    const WestonSession::Activation opened = ActivationOf("详情", asked);
    EXPECT_EQ(opened.granted, GetParam() == Activations::kGranted);
    EXPECT_EQ(opened.input, "button");
    EXPECT_EQ(opened.from, "Varnelo");
    EXPECT_EQ(opened.app_id, "varnelo");
  }
  ASSERT_TRUE(session_.WaitForKeyboard("详情")) << "the box has no keyboard";
  asked = session_.Activations().size();
  ASSERT_TRUE(session_.Chord({KEY_ENTER}));
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (session_.Shown("详情")) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "Return did not close the box";
    std::this_thread::sleep_for(50ms);
  }
  if (GetParam() != Activations::kNotOffered) {
    const WestonSession::Activation back = ActivationOf("Varnelo", asked);
    EXPECT_EQ(back.granted, GetParam() == Activations::kGranted);
    EXPECT_EQ(back.input, "key");
  }
  ASSERT_TRUE(session_.WaitForKeyboard("Varnelo")) << "the main window did not get it back";
  ASSERT_TRUE(session_.Type("A1"));
  const int query_x = (kScreenWidth - kWidth) / 2 + 610;
  const int query_y = (kScreenHeight - kHeight) / 2 + 150;
  ExpectWindowShows(HeadlessRenderings(kScreenWidth, kScreenHeight,
                                       {[&](HeadlessHost& h) { h.Click(query_x, query_y); },
                                        [](HeadlessHost& h) { h.PressKey(0x0D); },
                                        [](HeadlessHost& h) { h.TypeText("A1"); }}),
                    "after_box");
  ASSERT_TRUE(session_.Close("Varnelo"));
  ExpectExitCode(0);
  EXPECT_EQ(tool_->result().errors, "");
}

INSTANTIATE_TEST_SUITE_P(Compositors, VarneloActivationTest,
                         ::testing::Values(Activations::kGranted, Activations::kRefused,
                                           Activations::kNotOffered),
                         [](const auto& info) {
                           switch (info.param) {
                             case Activations::kGranted:
                               return std::string("Granting");
                             case Activations::kRefused:
                               return std::string("Refusing");
                             case Activations::kNotOffered:
                               break;
                           }
                           return std::string("NotOffering");
                         });

// Started by a launcher, the tool spends the launcher's token on its main window.
class VarneloLaunchedTest : public VarneloOnWestonTest {
 protected:
  void SetUp() override {
    activation_ = true;
    VarneloOnWestonTest::SetUp();
  }
};

TEST_F(VarneloLaunchedTest, ActivatesItsWindowWithTheLaunchersToken) {
  const std::string token = session_.LaunchToken();
  ASSERT_FALSE(token.empty());
  {
    xvfb::ScopedEnv launched("XDG_ACTIVATION_TOKEN", token.c_str());
    StartTool();
  }
  ASSERT_TRUE(session_.WaitForActivations(1)) << "the tool asked for no activation";
  const WestonSession::Activation got = session_.Activations().front();
  EXPECT_TRUE(got.granted);
  EXPECT_EQ(got.input, "launch");
  EXPECT_EQ(got.to, "Varnelo");
  ASSERT_TRUE(session_.WaitForKeyboard("Varnelo"));
  ASSERT_TRUE(session_.Close("Varnelo"));
  ExpectExitCode(0);
  EXPECT_EQ(tool_->result().errors, "");
}

// The ways the tool ends on Wayland, each with exit code 0 and nothing on standard error.
struct Ending {
  const char* name;
  // What is done with the tool once its window is shown; may open the Query box first.
  std::function<void(WestonSession&, xvfb::Background&)> end;
};
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class VarneloEndsOnWestonTest : public VarneloOnWestonTest,
                                public ::testing::WithParamInterface<Ending> {};

TEST_P(VarneloEndsOnWestonTest, WithExitCodeZero) {
  StartTool();
  GetParam().end(session_, *tool_);
  ExpectExitCode(0);
  EXPECT_EQ(tool_->result().errors, "");
}

// Tab to the Query button and Space: the box "详情" opens, modal, as a toplevel of its own.
void OpenQueryBox(WestonSession& session) {
  ASSERT_TRUE(session.Chord({KEY_TAB}));
  ASSERT_TRUE(session.Chord({KEY_SPACE}));
  View box;
  ASSERT_TRUE(session.WaitForView("详情", &box)) << "the Query box never appeared";
}

INSTANTIATE_TEST_SUITE_P(
    Endings, VarneloEndsOnWestonTest,
    ::testing::Values(
        Ending{"SigTerm",
               [](WestonSession&, xvfb::Background& tool) { kill(tool.pid(), SIGTERM); }},
        // A compositor that has stopped answers nothing: the caret blinks on (each frame
        // waited for within a bound), and the end comes as ever.
        Ending{"SigTermWithTheCompositorStopped",
               [](WestonSession& session, xvfb::Background& tool) {
                 session.Freeze();
                 std::this_thread::sleep_for(1500ms);
                 kill(tool.pid(), SIGTERM);
                 ASSERT_TRUE(tool.WaitFinished(15s)) << "SIGTERM did not end it";
                 session.Thaw();
               }},
        Ending{"CloseRequest", [](WestonSession& session,
                                  xvfb::Background&) { ASSERT_TRUE(session.Close("Varnelo")); }},
        Ending{"Escape", [](WestonSession& session,
                            xvfb::Background&) { ASSERT_TRUE(session.Chord({KEY_ESC})); }},
        // The box's own loop takes the end as the main loop does.
        Ending{"SigTermWithTheQueryBoxOpen",
               [](WestonSession& session, xvfb::Background& tool) {
                 ASSERT_NO_FATAL_FAILURE(OpenQueryBox(session));
                 kill(tool.pid(), SIGTERM);
               }},
        // The main window is disabled while the box is up: its close request waits for the
        // box, which the box's own close request ends.
        Ending{"CloseRequestsOfTheBoxThenTheWindow",
               [](WestonSession& session, xvfb::Background& tool) {
                 ASSERT_NO_FATAL_FAILURE(OpenQueryBox(session));
                 ASSERT_TRUE(session.Close("Varnelo"));
                 std::this_thread::sleep_for(300ms);
                 ASSERT_FALSE(tool.Finished()) << "a disabled window closed";
                 ASSERT_TRUE(session.Close("详情"));
                 View main;
                 ASSERT_TRUE(session.WaitForView("Varnelo", &main));
                 std::this_thread::sleep_for(300ms);
                 ASSERT_TRUE(session.Close("Varnelo"));
               }},
        // The system menu opened from the keyboard, with the pointer over none of the tool's
        // windows: a popup of the window with the keyboard, granted for the keys' input.
        Ending{"SystemMenuFromTheKeyboardThenCloseRequest",
               [](WestonSession& session, xvfb::Background& tool) {
                 ASSERT_TRUE(session.Chord({KEY_LEFTALT, KEY_SPACE}));
                 ASSERT_NO_FATAL_FAILURE(ExpectMenuClosedByEscape(session, tool));
                 ASSERT_TRUE(session.Close("Varnelo"));
               }},
        // The field's context menu, opened by a right click with the pointer over the window.
        Ending{"ContextMenuOfTheFieldThenCloseRequest",
               [](WestonSession& session, xvfb::Background& tool) {
                 View main;
                 ASSERT_TRUE(session.WaitForView("Varnelo", &main));
                 ASSERT_TRUE(session.Click(main.x + 300, main.y + 150, BTN_RIGHT));
                 ASSERT_NO_FATAL_FAILURE(ExpectMenuClosedByEscape(session, tool));
                 ASSERT_TRUE(session.Close("Varnelo"));
               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

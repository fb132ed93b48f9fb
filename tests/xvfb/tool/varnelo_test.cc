// The varnelo executable on a real (virtual) X display, driven with xdotool as a user would:
// where its window appears, that what it shows is what the headless host draws, typing,
// the Query box, and the ways it ends; and a hostile world: other programs' clipboards, a
// window manager that comes late or dies, another client destroying the window, a session
// without a bus, and the X server killed at any moment.
//
// Each comparison renders the same steps on the headless host, at every phase of the caret's
// blink, and waits until the X screen shows one of them; a mismatch writes both pictures to
// the test's temporary folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "headless_entry.h"
#include "host/headless/headless_host.h"
#include "tool_on_display.h"
#include "xvfb/clipboard_owner.h"
#include "xvfb/host_on_display.h"
#include "xvfb/x_client.h"
#include "xvfb/xvfb_server.h"

namespace {

using namespace std::chrono_literals;
using host::HeadlessHost;
using host::Image;
using host::WindowId;

using xvfb_tool::kHeight;
using xvfb_tool::kWidth;
constexpr int VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SPACE = 0x20, VK_V = 0x56;
constexpr unsigned kShift = static_cast<unsigned>(host::Modifier::kShift);
constexpr unsigned kCtrl = static_cast<unsigned>(host::Modifier::kCtrl);
using xvfb_tool::kExitFatal;

using xvfb::ScopedEnv;

using xvfb_tool::HeadlessRenderings;
using xvfb_tool::Step;

class VarneloOnXvfbTest : public xvfb_tool::ToolOnDisplayTest {
 protected:
  // A click in the main window where no control is (it stands centred on a 1920x1080 screen).
  void ClickBanner() { Xdotool({"mousemove", "896", "393", "click", "1"}); }
};

struct Screen {
  int width;
  int height;
  int x;
  int y;
};
void PrintTo(const Screen& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class VarneloPlacementTest : public VarneloOnXvfbTest,
                             public ::testing::WithParamInterface<Screen> {};

TEST_P(VarneloPlacementTest, OpensCentredAtItsOuterSizeTitledVarneloAndEscEndsIt) {
  const Screen& s = GetParam();
  StartOn(s.width, s.height);
  xvfb::CommandResult info = xvfb::Run({"xwininfo", "-id", std::to_string(main_)});
  auto field = [&](const std::string& label) {
    size_t at = info.output.find(label);
    return at == std::string::npos ? -99999 : std::stoi(info.output.substr(at + label.size()));
  };
  EXPECT_EQ(field("Absolute upper-left X:"), s.x);
  EXPECT_EQ(field("Absolute upper-left Y:"), s.y);
  EXPECT_EQ(field("Width:"), kWidth);
  EXPECT_EQ(field("Height:"), kHeight);
  std::string name =
      xvfb::Run({"xprop", "-id", std::to_string(main_), "-notype", "_NET_WM_NAME"}).output;
  EXPECT_NE(name.find("= \"Varnelo\""), std::string::npos) << name;
  Xdotool({"key", "Escape"});
  ExpectExitCode(0);
}

INSTANTIATE_TEST_SUITE_P(Screens, VarneloPlacementTest,
                         ::testing::Values(Screen{1920, 1080, 596, 333},
                                           Screen{1366, 768, 319, 177}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

TEST_F(VarneloOnXvfbTest, ShowsWhatTheHeadlessHostDrawsAndTypedTextLandsInTheField) {
  StartOn(1920, 1080);
  ExpectScreenShows(HeadlessRenderings(1920, 1080, {}), "start");

  // 粤 gets a key of its own first, so xdotool does not remap a key under the tool's feet.
  ASSERT_TRUE(xvfb::MapCharactersToSpareKeys(server_.display(), U"粤"));
  Xdotool({"type", "--delay", "30", "粤B12345 x"});
  ExpectScreenShows(
      HeadlessRenderings(1920, 1080, {[](HeadlessHost& h) { h.TypeText("粤B12345 x"); }}), "typed");
  Xdotool({"key", "alt+F4"});
  ExpectExitCode(0);
}

TEST_F(VarneloOnXvfbTest, TabSpaceOpensTheQueryBoxAndReturnGivesTheWindowBack) {
  StartOn(1920, 1080);
  Xdotool({"key", "--delay", "50", "Tab", "space"});
  unsigned long box = WaitForWindow("详情");
  ASSERT_NE(box, 0u) << "no window titled 详情 appeared";
  EXPECT_NE(box, main_);

  Xdotool({"key", "Return"});
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (Visible(box) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_FALSE(Visible(box)) << "Return did not dismiss the box";

  // Back in the main window: Shift+Tab returns to the field, and typing reaches it.
  Xdotool({"key", "--delay", "50", "shift+Tab"});
  Xdotool({"type", "--delay", "30", "A1"});
  ExpectScreenShows(HeadlessRenderings(1920, 1080,
                                       {[](HeadlessHost& h) { h.PressKey(VK_TAB); },
                                        [](HeadlessHost& h) { h.PressKey(VK_SPACE); },
                                        [](HeadlessHost& h) { h.PressKey(VK_RETURN); },
                                        [](HeadlessHost& h) {
                                          h.PressKey(VK_TAB, kShift);
                                          h.TypeText("A1");
                                        }}),
                    "after_box");
  Xdotool({"key", "Escape"});
  ExpectExitCode(0);
}

// With no font on the system the window still opens, showing what needs no system face
// (the banner's own face, the picture, the frames), and one line on standard error says
// what to install.
TEST_F(VarneloOnXvfbTest, WithoutFontsOpensTheWindowAndNamesThePackageToInstall) {
  const std::string dir = ::testing::TempDir();
  const std::string config = dir + "varnelo_no_fonts_" + std::to_string(getpid()) + ".conf";
  const std::string errors = dir + "varnelo_no_fonts_" + std::to_string(getpid()) + ".err";
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  StartOn(1024, 768,
          {.command = {"env", "FONTCONFIG_FILE=" + config, "sh", "-c", "exec \"$0\" 2>\"$1\"",
                       VARNELO_PATH, errors}});
  Xdotool({"key", "Escape"});
  ExpectExitCode(0);
  std::ifstream in(errors);
  const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("varnelo: "), std::string::npos) << said;
  EXPECT_NE(said.find("\"WenQuanYi Zen Hei Sharp\""), std::string::npos) << said;
  EXPECT_NE(said.find("fonts-wqy-zenhei"), std::string::npos) << said;
  std::remove(config.c_str());
  std::remove(errors.c_str());
}

// Where no window can be shown, varnelo says so in the one line the README promises, naming
// what it tried, and ends with -1 (255 to a shell), whatever the libraries beneath it would
// say.
struct NoWindowCase {
  const char* name;
  std::vector<std::string> env;   // arguments to env(1) before the program
  std::vector<std::string> says;  // what the line names
};

class VarneloWithoutAWindowTest : public ::testing::TestWithParam<NoWindowCase> {};

TEST_P(VarneloWithoutAWindowTest, IsRefusedWithOneLineAndExitCodeMinusOne) {
  const NoWindowCase& c = GetParam();
  std::vector<std::string> argv{"env"};
  argv.insert(argv.end(), c.env.begin(), c.env.end());
  argv.insert(argv.end(), {"sh", "-c", "exec \"$0\" 2>&1", VARNELO_PATH});
  xvfb::CommandResult r = xvfb::Run(argv, "", 20s);
  EXPECT_EQ(r.exit_code, 255) << r.output;
  const std::string prefix = "varnelo: cannot open a display: ";
  EXPECT_EQ(r.output.compare(0, prefix.size(), prefix), 0) << r.output;
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  EXPECT_EQ(r.output.back(), '\n') << r.output;
  for (const std::string& part : c.says) EXPECT_NE(r.output.find(part), std::string::npos) << part;
  // What to do about it.
  EXPECT_NE(r.output.find("set DISPLAY to a running X server"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, VarneloWithoutAWindowTest,
    ::testing::Values(
        NoWindowCase{"NoDisplayNoRuntimeDir",
                     {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "XDG_RUNTIME_DIR"},
                     {"DISPLAY is not set"}},
        NoWindowCase{"WaylandNamedButNoRuntimeDir",
                     {"-u", "DISPLAY", "-u", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY=wayland-0"},
                     {"Wayland: ", "XDG_RUNTIME_DIR", "X11: ", "DISPLAY is not set"}},
        NoWindowCase{
            "NeitherAnswers",
            {"XDG_RUNTIME_DIR=/tmp", "WAYLAND_DISPLAY=varnelo-nobody-here", "DISPLAY=:7999"},
            {"Wayland: ", "\"varnelo-nobody-here\": no compositor answers",
             "X11: ", "\":7999\": no X server answers"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Screens of every depth ----

// The renderings as a screen of this depth holds them.
std::vector<Image> AtDepth(const std::vector<Image>& renderings, int depth) {
  std::vector<Image> out;
  for (const Image& r : renderings) out.push_back(xvfb::ReducedToDepth(r, depth));
  return out;
}

class VarneloDepthTest : public VarneloOnXvfbTest, public ::testing::WithParamInterface<int> {};

TEST_P(VarneloDepthTest, DrawsWhatTheHeadlessHostDrawsTakesTypingAndCloses) {
  const int depth = GetParam();
  StartOn(1920, 1080, {.depth = depth});
  ExpectScreenShows(AtDepth(HeadlessRenderings(1920, 1080, {}), depth),
                    "depth_" + std::to_string(depth));
  Xdotool({"type", "--delay", "30", "B12345 x"});
  ExpectScreenShows(
      AtDepth(HeadlessRenderings(1920, 1080, {[](HeadlessHost& h) { h.TypeText("B12345 x"); }}),
              depth),
      "depth_" + std::to_string(depth) + "_typed");
  Xdotool({"key", "alt+F4"});
  ExpectExitCode(0);
}

INSTANTIATE_TEST_SUITE_P(TrueColor, VarneloDepthTest, ::testing::Values(16, 24, 30),
                         [](const auto& info) { return "Depth" + std::to_string(info.param); });

TEST_F(VarneloOnXvfbTest, AScreenWithAPaletteIsRefusedInOneLine) {
  if (!xvfb::Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
  std::string error;
  ASSERT_TRUE(server_.Start(1024, 768, &error, 8)) << error;
  tool_ = std::make_unique<xvfb::Background>(std::vector<std::string>{VARNELO_PATH}, "",
                                             xvfb::ErrorOutput::kCaptured);
  ExpectFatalEnd("PseudoColor");
}

// ---- A screen that changes its size ----

TEST_F(VarneloOnXvfbTest, AfterTheScreenShrinksTheBoxOpensOnIt) {
  if (!xvfb::Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
  if (!xvfb::OnPath("Xephyr")) GTEST_SKIP() << "Xephyr is not installed (make test installs it)";
  std::string error;
  ASSERT_TRUE(server_.Start(2400, 1400, &error)) << error;
  const std::string outer = server_.display();
  // A nested server whose screen follows the size of its window, as a monitor's change of
  // mode does (Xvfb's screen has one size only).
  const int number = xvfb::FreeDisplayNumber();
  ASSERT_GE(number, 0) << "no free X display number for Xephyr";
  // GCC 12 reports an overlapping copy inside std::string's operator+(const char*, string&&),
  // a false positive of that release series' -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  const std::string inner = ":" + std::to_string(number);
#pragma GCC diagnostic pop
  xvfb::Background nested(
      {"Xephyr", inner, "-resizeable", "-screen", "1920x1080", "-nolisten", "tcp", "-noreset"});
  ScopedEnv inner_display("DISPLAY", inner.c_str());
  auto deadline = std::chrono::steady_clock::now() + 15s;
  while (xvfb::Run({"xwininfo", "-root"}).exit_code != 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "Xephyr did not start";
    std::this_thread::sleep_for(50ms);
  }
  tool_ = std::make_unique<xvfb::Background>(std::vector<std::string>{VARNELO_PATH}, "",
                                             xvfb::ErrorOutput::kCaptured);
  main_ = WaitForWindow("Varnelo");
  ASSERT_NE(main_, 0u) << "the main window never appeared";

  std::string nested_window =
      xvfb::Run({"env", "DISPLAY=" + outer, "xdotool", "search", "--name", "Xephyr"}).output;
  nested_window = nested_window.substr(0, nested_window.find('\n'));
  ASSERT_FALSE(nested_window.empty()) << "no Xephyr window on the outer display";
  xvfb::Run({"env", "DISPLAY=" + outer, "xdotool", "windowsize", nested_window, "640", "480"});
  while (xvfb::Run({"xwininfo", "-root"}).output.find("Width: 640") == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline + 15s) << "the screen kept its size";
    std::this_thread::sleep_for(50ms);
  }

  Xdotool({"key", "--delay", "50", "Tab", "space"});
  const unsigned long box = WaitForWindow("详情");
  ASSERT_NE(box, 0u) << "Tab and Space did not open the box";
  std::string info = xvfb::Run({"xwininfo", "-id", std::to_string(box)}).output;
  auto field = [&](const std::string& label) {
    size_t at = info.find(label);
    return at == std::string::npos ? -99999 : std::stoi(info.substr(at + label.size()));
  };
  const int x = field("Absolute upper-left X:");
  const int y = field("Absolute upper-left Y:");
  EXPECT_GE(x, 0) << info;
  EXPECT_GE(y, 0) << info;
  EXPECT_LE(x + field("Width:"), 640) << info;
  EXPECT_LE(y + field("Height:"), 480) << info;
  Xdotool({"key", "Return"});
  Xdotool({"key", "Escape"});
  ExpectExitCode(0);
}

// ---- Other programs' clipboards ----

TEST_F(VarneloOnXvfbTest, PastingFromASilentOwnerPastesNothingAndLeavesTheClipboardTheirs) {
  StartOn(1920, 1080);
  std::unique_ptr<xvfb::Background> owner = xvfb::StartClipboardOwner("silent", "沪A 00001");
  ASSERT_NE(owner, nullptr) << "the clipboard owner did not start";
  const unsigned long theirs = xvfb::SelectionOwner(server_.display(), "CLIPBOARD");
  Xdotool({"key", "ctrl+v"});
  // The paste gives up after a second; typing then lands in an empty field.
  Xdotool({"type", "--delay", "30", "A1"});
  ExpectScreenShows(HeadlessRenderings(1920, 1080, {[](HeadlessHost& h) { h.TypeText("A1"); }}),
                    "silent_owner");
  EXPECT_EQ(xvfb::SelectionOwner(server_.display(), "CLIPBOARD"), theirs);
  EXPECT_FALSE(xvfb::Cleared(*owner));
  Xdotool({"key", "Escape"});
  ExpectExitCode(0);
}

struct PasteCase {
  const char* name;
  const char* mode;  // the clipboard owner's
  const char* piece;
  long count;
};
void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.name; }

class VarneloPasteTest : public VarneloOnXvfbTest,
                         public ::testing::WithParamInterface<PasteCase> {};

TEST_P(VarneloPasteTest, PastesTheWholeTextInOneTransfer) {
  const PasteCase& c = GetParam();
  StartOn(1920, 1080);
  std::unique_ptr<xvfb::Background> owner = xvfb::StartClipboardOwner(c.mode, c.piece, c.count);
  ASSERT_NE(owner, nullptr) << "the clipboard owner did not start";
  Xdotool({"key", "ctrl+v"});
  std::string text;
  for (long i = 0; i < c.count; ++i) text += c.piece;
  ExpectScreenShows(HeadlessRenderings(1920, 1080, {[&](HeadlessHost& h) {
                                         h.SetClipboardText(text);
                                         h.PressKey(VK_V, kCtrl);
                                       }}),
                    std::string("paste_") + c.name);
  EXPECT_TRUE(owner->WaitForOutput("served ", 5s)) << owner->Output();
  std::this_thread::sleep_for(200ms);  // time for a second transfer to show, were there one
  EXPECT_EQ(xvfb::TransfersServed(*owner), 1);
  Xdotool({"key", "Escape"});
  ExpectExitCode(0);
}

INSTANTIATE_TEST_SUITE_P(Owners, VarneloPasteTest,
                         ::testing::Values(PasteCase{"InOnePiece", "once", "沪A 00001", 1},
                                           PasteCase{"TwoMegabytesByIncr", "incr", "Q", 2000000}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Window managers that come late or die ----

TEST_F(VarneloOnXvfbTest, AWindowManagerStartedLaterDrawsNoFrameAroundTheWindow) {
  StartOn(1920, 1080);
  if (!xvfb::OnPath("openbox")) GTEST_SKIP() << "openbox is not installed (make test installs it)";
  StartWindowManager();
  // A managing window manager says how wide a frame it drew.
  std::string extents;
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (extents.find(" = ") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    extents = xvfb::Run({"xprop", "-id", std::to_string(main_), "_NET_FRAME_EXTENTS"}).output;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_NE(extents.find("= 0, 0, 0, 0"), std::string::npos) << extents;
  xvfb::CommandResult info = xvfb::Run({"xwininfo", "-id", std::to_string(main_)});
  EXPECT_NE(info.output.find("Absolute upper-left X:  596"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Absolute upper-left Y:  333"), std::string::npos) << info.output;
  // openbox activates no window that was there before it; a click on the banner does.
  ClickBanner();
  Xdotool({"key", "Escape"});
  ExpectExitCode(0);
}

TEST_F(VarneloOnXvfbTest, AfterTheWindowManagerDiesTheKeysStillWork) {
  StartOn(1920, 1080);
  if (!xvfb::OnPath("openbox")) GTEST_SKIP() << "openbox is not installed (make test installs it)";
  StartWindowManager();
  // Killed, it leaves its announcement on the root window, naming a window that is gone.
  kill(manager_->pid(), SIGKILL);
  ASSERT_TRUE(manager_->WaitFinished(5s));

  // With no window manager the program gives its window the focus itself, on a click and
  // when the box closes.
  ClickBanner();
  Xdotool({"key", "--delay", "50", "Tab", "space"});
  unsigned long box = WaitForWindow("详情");
  ASSERT_NE(box, 0u) << "Tab and Space did not open the box";
  Xdotool({"key", "Return"});
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (Visible(box) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_FALSE(Visible(box)) << "Return did not dismiss the box";
  Xdotool({"key", "Escape"});
  ExpectExitCode(0);
}

// ---- Losing the window or the display ----

TEST_F(VarneloOnXvfbTest, AnotherClientDestroyingTheWindowEndsTheProgram) {
  StartOn(1920, 1080);
  ASSERT_TRUE(xvfb::DestroyWindowOfAnother(server_.display(), main_));
  ExpectFatalEnd("destroyed");
}

TEST_F(VarneloOnXvfbTest, TheServerKilledAtAnyMomentEndsItWithOneLineAndExitCodeMinusOne) {
  if (!xvfb::Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
  std::mt19937 random(20261218);
  std::uniform_int_distribution<int> moment_ms(0, 600);
  for (int run = 0; run < 50; ++run) {
    std::string error;
    ASSERT_TRUE(server_.Start(1024, 768, &error)) << error;
    xvfb::Background tool({VARNELO_PATH}, "", xvfb::ErrorOutput::kCaptured);
    const int moment = moment_ms(random);
    std::this_thread::sleep_for(std::chrono::milliseconds(moment));
    server_.Stop();
    ASSERT_TRUE(tool.WaitFinished(20s)) << "run " << run << ": varnelo hung after the server died";
    const std::string& errors = tool.result().errors;
    EXPECT_EQ(tool.result().exit_code, kExitFatal)
        << "run " << run << ", killed after " << moment << " ms (-1: a signal): " << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1)
        << "run " << run << ", killed after " << moment << " ms: " << errors;
    EXPECT_EQ(errors.rfind("varnelo: ", 0), 0u)
        << "run " << run << ", killed after " << moment << " ms: " << errors;
  }
}

// ---- A session without a bus ----

TEST_F(VarneloOnXvfbTest, WithoutASessionBusItStartsNoBusAndWritesNoFiles) {
  if (!xvfb::Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
  std::string error;
  ASSERT_TRUE(server_.Start(1920, 1080, &error)) << error;
  namespace fs = std::filesystem;
  const fs::path home =
      fs::path(::testing::TempDir()) / ("varnelo_home_" + std::to_string(getpid()));
  const fs::path runtime = home.string() + "_runtime";
  fs::create_directories(home);
  fs::create_directories(runtime);
  ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  ScopedEnv empty_home("HOME", home.c_str());
  ScopedEnv empty_runtime("XDG_RUNTIME_DIR", runtime.c_str());
  tool_ = std::make_unique<xvfb::Background>(std::vector<std::string>{VARNELO_PATH}, "",
                                             xvfb::ErrorOutput::kCaptured);
  width_ = 1920;
  height_ = 1080;
  main_ = WaitForWindow("Varnelo");
  ASSERT_NE(main_, 0u) << "the main window never appeared";
  Xdotool({"key", "Tab"});  // the field's input method is set up on its first focus change
  Xdotool({"key", "Escape"});
  ExpectExitCode(0);

  EXPECT_TRUE(fs::is_empty(home)) << "files were written under " << home;
  EXPECT_TRUE(fs::is_empty(runtime)) << "files were written under " << runtime;
  // A bus launched through X owns a selection named after the user and the machine.
  std::string machine;
  std::ifstream("/etc/machine-id") >> machine;
  const char* user = std::getenv("USER");
  std::string name =
      std::string("_DBUS_SESSION_BUS_SELECTION_") + (user ? user : "root") + "_" + machine;
  EXPECT_EQ(xvfb::SelectionOwner(server_.display(), name), 0u) << "a session bus was launched";
  fs::remove_all(home);
  fs::remove_all(runtime);
}

}  // namespace

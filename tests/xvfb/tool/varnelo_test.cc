// The varnelo executable on a real (virtual) X display, driven with xdotool as a user would:
// where its window appears, that what it shows is what the headless host draws, typing,
// the Query box, and the ways it ends.
//
// Each comparison renders the same steps on the headless host, at every phase of the caret's
// blink, and waits until the X screen shows one of them; a mismatch writes both pictures to
// the test's temporary folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "headless_entry.h"
#include "host/headless/headless_host.h"
#include "xvfb/x_client.h"
#include "xvfb/xvfb_server.h"

namespace {

using namespace std::chrono_literals;
using host::HeadlessHost;
using host::Image;
using host::WindowId;

constexpr int kWidth = 728;
constexpr int kHeight = 413;
constexpr int VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SPACE = 0x20;
constexpr unsigned kShift = static_cast<unsigned>(host::Modifier::kShift);

using Step = std::function<void(HeadlessHost&)>;

WindowId MainWindowOf(const HeadlessHost& host) {
  for (WindowId id : host.Stacking()) {
    if (host.Info(id).title == "Varnelo") return id;
  }
  return 0;
}

// The main window as the headless host draws it after the steps (one per wait of the
// program), in every phase of the caret's blink.
std::vector<Image> HeadlessRenderings(int screen_width, int screen_height,
                                      const std::vector<Step>& steps) {
  HeadlessHost host(screen_width, screen_height);
  std::vector<Image> images;
  size_t next = 0;
  int captures = 0;
  host.SetDriver([&](HeadlessHost& h) {
    if (next < steps.size()) {
      steps[next++](h);
      return true;
    }
    if (captures++ == 4) return false;
    Image image = h.CaptureWindow(MainWindowOf(h));
    bool known = false;
    for (const Image& seen : images) known = known || seen.pixels == image.pixels;
    if (!known) images.push_back(std::move(image));
    h.AdvanceClock(260);  // a quarter and a bit of the blink: every phase is met
    return true;
  });
  varnelo::RunToolHeadless(host);
  return images;
}

class VarneloOnXvfbTest : public ::testing::Test {
 protected:
  void StartOn(int width, int height, const std::vector<std::string>& command = {VARNELO_PATH}) {
    if (!xvfb::Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
    std::string error;
    ASSERT_TRUE(server_.Start(width, height, &error)) << error;
    width_ = width;
    height_ = height;
    tool_ = std::make_unique<xvfb::Background>(command, "", xvfb::ErrorOutput::kOurs);
    ASSERT_GT(tool_->pid(), 0) << "cannot start " << VARNELO_PATH;
    main_ = WaitForWindow("Varnelo");
    ASSERT_NE(main_, 0u) << "the main window never appeared";
  }

  void TearDown() override {
    tool_.reset();  // stops the tool if a test left it running
    server_.Stop();
  }

  // The visible window with this title (UTF-8, as the window manager reads it), once it is
  // mapped; 0 after 20 seconds.
  unsigned long WaitForWindow(const std::string& title) {
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (tool_->Finished()) return 0;
      // xwininfo names windows by _NET_WM_NAME: "  0x20000b "详情": (...)  105x116+907+482".
      std::string tree = xvfb::Run({"xwininfo", "-root", "-tree"}).output;
      for (size_t at = tree.find(" \"" + title + "\":"); at != std::string::npos;
           at = tree.find(" \"" + title + "\":", at + 1)) {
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

  Image Screenshot() {
    std::string path = ::testing::TempDir() + "varnelo_screen_" + std::to_string(getpid()) + ".png";
    xvfb::Run({"import", "-window", "root", "-depth", "8", "png24:" + path});
    Image image;
    std::string error;
    if (!Image::ReadPng(path, &image, &error)) ADD_FAILURE() << error;
    std::remove(path.c_str());
    return image;
  }

  Image MainWindowOnScreen() {
    Image screen = Screenshot();
    return screen.Crop({(width_ - kWidth) / 2, (height_ - kHeight) / 2, kWidth, kHeight});
  }

  // Waits until the screen shows the main window as one of the renderings.
  void ExpectScreenShows(const std::vector<Image>& renderings, const std::string& name) {
    ASSERT_FALSE(renderings.empty());
    Image shown;
    auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
      shown = MainWindowOnScreen();
      for (const Image& r : renderings) {
        if (r.width == shown.width && r.height == shown.height && r.pixels == shown.pixels) {
          return;
        }
      }
      std::this_thread::sleep_for(100ms);
    }
    const std::string base = ::testing::TempDir() + "varnelo_" + name;
    shown.WritePng(base + "_actual.png");
    renderings.front().WritePng(base + "_expected.png");
    ADD_FAILURE() << "the screen never showed the headless rendering (" << renderings.size()
                  << " caret phases); see " << base << "_actual.png and _expected.png";
  }

  void Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ASSERT_EQ(xvfb::Run(args).exit_code, 0) << "xdotool failed";
  }

  void ExpectExitCode(int expected) {
    ASSERT_TRUE(tool_->WaitFinished(20s)) << "varnelo did not end";
    EXPECT_EQ(tool_->result().exit_code, expected);
  }

  xvfb::Server server_;
  std::unique_ptr<xvfb::Background> tool_;
  unsigned long main_ = 0;
  int width_ = 0;
  int height_ = 0;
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
          {"env", "FONTCONFIG_FILE=" + config, "sh", "-c", "exec \"$0\" 2>\"$1\"", VARNELO_PATH,
           errors});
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

// Where no window can be shown, varnelo says so in the one line the README promises and
// ends with -1 (255 to a shell), whatever SDL or the libraries beneath it would say.
struct NoWindowCase {
  const char* name;
  std::vector<std::string> env;  // arguments to env(1) before the program
  bool needs_x = false;          // a reachable X display, which the driver choice overrides
};

class VarneloWithoutAWindowTest : public ::testing::TestWithParam<NoWindowCase> {};

TEST_P(VarneloWithoutAWindowTest, IsRefusedWithOneLineAndExitCodeMinusOne) {
  const NoWindowCase& c = GetParam();
  xvfb::Server server;
  if (c.needs_x) {
    if (!xvfb::Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
    std::string error;
    ASSERT_TRUE(server.Start(640, 480, &error)) << error;
  }
  std::vector<std::string> argv{"env"};
  argv.insert(argv.end(), c.env.begin(), c.env.end());
  argv.insert(argv.end(), {"sh", "-c", "exec \"$0\" 2>&1", VARNELO_PATH});
  xvfb::CommandResult r = xvfb::Run(argv, "", 20s);
  EXPECT_EQ(r.exit_code, 255) << r.output;
  const std::string prefix = "varnelo: cannot open a display: ";
  EXPECT_EQ(r.output.compare(0, prefix.size(), prefix), 0) << r.output;
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  EXPECT_EQ(r.output.back(), '\n') << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, VarneloWithoutAWindowTest,
    ::testing::Values(
        NoWindowCase{"NoDisplayNoRuntimeDir",
                     {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "XDG_RUNTIME_DIR"}},
        NoWindowCase{"WaylandNamedButNoRuntimeDir",
                     {"-u", "DISPLAY", "-u", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY=wayland-0"}},
        NoWindowCase{"EvdevDriver", {"-u", "DISPLAY", "SDL_VIDEODRIVER=evdev"}},
        NoWindowCase{"DummyDriver", {"-u", "DISPLAY", "SDL_VIDEODRIVER=dummy"}},
        NoWindowCase{"OffscreenDriverBesideADisplay", {"SDL_VIDEODRIVER=offscreen"}, true},
        NoWindowCase{"EvdevDriverBesideADisplay", {"SDL_VIDEODRIVER=evdev"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The varnelo executable on the X11 host on a private Xvfb, driven as a user would: the
// clipboard with other clients (5 MB included), the window manager's close and caption
// drags, SIGTERM in each of its waits, input methods (IBus and fcitx5: the composition, the
// commit, and where the candidate window goes). Each
// comparison renders the same steps on the headless host, at every phase of the caret's
// blink, and waits until the X screen shows one of them; a mismatch writes both pictures to
// the test's temporary folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "headless_entry.h"
#include "host/headless/headless_host.h"
#include "tool_on_display.h"
#include "xvfb/clipboard_owner.h"
#include "xvfb/x11/ibus_test_panel.h"
#include "xvfb/x11/input_method_session.h"
#include "xvfb/x11/other_client.h"
#include "xvfb/x_client.h"
#include "xvfb/xvfb_server.h"

namespace {

using namespace std::chrono_literals;
using host::HeadlessHost;
using host::Image;
using host::WindowId;

using xvfb_tool::kHeight;
using xvfb_tool::kWidth;
constexpr int VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SPACE = 0x20;
constexpr unsigned kShift = static_cast<unsigned>(host::Modifier::kShift);

using xvfb_tool::HeadlessRenderings;
using xvfb_tool::Step;

class VarneloOnX11Test : public xvfb_tool::ToolOnDisplayTest {
 protected:
  // with_manager: openbox manages the display before the tool starts; before_tool runs on
  // the display before the tool starts (an input method's session, say).
  void StartOn(int width, int height, bool with_manager = false,
               const std::function<void()>& before_tool = {}) {
    ToolOnDisplayTest::StartOn(width, height,
                               {.with_manager = with_manager,
                                .before_tool = before_tool,
                                .errors = xvfb::ErrorOutput::kOurs});
  }
};

// Where the window's upper-left corner stands on the screen, as X reports it.
std::pair<int, int> PlaceOf(unsigned long window) {
  xvfb::CommandResult info = xvfb::Run({"xwininfo", "-id", std::to_string(window)});
  auto field = [&](const std::string& label) {
    size_t at = info.output.find(label);
    return at == std::string::npos ? -99999 : std::stoi(info.output.substr(at + label.size()));
  };
  return std::make_pair(field("Absolute upper-left X:"), field("Absolute upper-left Y:"));
}

// The clipboard as another client reads it, once it reads `expected` (the tool serves it
// from its message loop, after the keys that copied it); what it read last otherwise.
std::string ClipboardOfTheDisplay(const std::string& expected) {
  std::string read;
  auto deadline = std::chrono::steady_clock::now() + 10s;
  do {
    read = xvfb::Run({"xclip", "-o", "-selection", "clipboard"}, "", 30s).output;
    if (read == expected) break;
    std::this_thread::sleep_for(100ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return read;
}

constexpr unsigned kCtrl = static_cast<unsigned>(host::Modifier::kCtrl);
constexpr int VK_END = 0x23, VK_HOME = 0x24;

TEST_F(VarneloOnX11Test, CopiesToAndPastesFromOtherClientsIncludingFiveMegabytes) {
  StartOn(1920, 1080);
  ASSERT_TRUE(xvfb::MapCharactersToSpareKeys(server_.display(), U"粤"));
  Xdotool({"type", "--delay", "30", "粤B12345"});
  Xdotool({"key", "--delay", "50", "Home", "shift+End", "ctrl+c"});
  EXPECT_EQ(ClipboardOfTheDisplay("粤B12345"), "粤B12345");

  // Offered by another client, a plate and then 5 MB: the field shows what it shows on the
  // headless host with the same text on its clipboard, and the tool stays responsive.
  std::string big;
  for (int i = 0; big.size() < 5 * 1024 * 1024; ++i) big += "沪A" + std::to_string(i) + " ";
  std::vector<Step> steps = {[](HeadlessHost& h) { h.TypeText("粤B12345"); },
                             [](HeadlessHost& h) {
                               h.PressKey(VK_HOME);
                               h.PressKey(VK_END, kShift);
                             }};
  for (const std::string& offered : {std::string("沪A00001"), big}) {
    SCOPED_TRACE(offered.size());
    const std::string path = ::testing::TempDir() + "varnelo_paste_" + std::to_string(getpid());
    std::ofstream(path, std::ios::binary) << offered;
    // The platform reads the clipboard more than once for one paste: xclip stays for it.
    xvfb::Background offer({"xclip", "-i", "-selection", "clipboard", "-quiet", path});
    // Until xclip owns the selection: the display's clipboard then begins with the offer.
    const std::string head = offered.substr(0, 64);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (xvfb::Run({"xclip", "-o", "-selection", "clipboard"}).output.rfind(head, 0) != 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "xclip never owned the clipboard";
      std::this_thread::sleep_for(50ms);
    }
    Xdotool({"key", "--delay", "50", "Home", "shift+End", "ctrl+v"});
    steps.push_back([offered](HeadlessHost& h) {
      h.SetClipboardText(offered);
      h.PressKey(VK_HOME);
      h.PressKey(VK_END, kShift);
    });
    steps.push_back([](HeadlessHost& h) { h.PressKey('V', kCtrl); });
    ExpectScreenShows(HeadlessRenderings(1920, 1080, steps), "pasted");
    std::remove(path.c_str());
  }
  Xdotool({"key", "Escape"});
  ExpectExitCode(0);
}

TEST_F(VarneloOnX11Test, TheWindowManagersCloseEndsItWithZero) {
  StartOn(1920, 1080);
  ASSERT_TRUE(xvfb::SendDeleteWindow(server_.display(), main_));
  ExpectExitCode(0);
}

// SIGTERM (a session ending, a service manager) ends the tool in order, with 0, in every wait
// it can be in: its own loop, the Query box's, a menu's, the move loop (from the keyboard and
// from a caption drag), a caption button held down, a paste whose owner sends pieces without
// end, and with the X server stopped; on a 24-bit screen, whose frames
// are lent, and on a 30-bit one, where presenting converts (a screen another host once served).
enum class Wait {
  kMainWindow,
  kQueryBox,
  kSystemMenu,
  kContextMenu,
  kKeyboardMove,
  kCloseBoxHeld,
  kCaptionDrag,
  kTricklingPaste,
  kServerStopped,
};
struct SigtermWait {
  const char* name;
  Wait wait;
};
using SigtermCase = std::tuple<int, SigtermWait>;

class VarneloSigtermTest : public VarneloOnX11Test,
                           public ::testing::WithParamInterface<SigtermCase> {
 protected:
  void TearDown() override {
    if (stopped_) kill(server_.pid(), SIGCONT);
    VarneloOnX11Test::TearDown();
  }
  // The tool's windows on the screen: the main window, with a menu or a box besides.
  int ToolWindowsShown() {
    const std::string out =
        xvfb::Run({"xdotool", "search", "--onlyvisible", "--class", "varnelo"}).output;
    return static_cast<int>(std::count(out.begin(), out.end(), '\n'));
  }
  void ExpectToolWindowsShown(int count) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (ToolWindowsShown() != count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(ToolWindowsShown(), count);
  }
  bool stopped_ = false;
};

TEST_P(VarneloSigtermTest, EndsItInOrderWithZero) {
  const auto& [depth, wait] = GetParam();
  ToolOnDisplayTest::StartOn(1920, 1080, {.depth = depth, .errors = xvfb::ErrorOutput::kOurs});
  if (HasFatalFailure()) return;
  // The window stands centred at (596, 333); its caption is 19 pixels from y 336, the close
  // box at its right end, the field 120 and 112 pixels into the client area.
  std::unique_ptr<xvfb::Background> owner;
  switch (wait.wait) {
    case Wait::kMainWindow:
      break;
    case Wait::kQueryBox:
      Xdotool({"key", "--delay", "50", "Tab", "space"});
      ASSERT_NE(WaitForWindow("详情"), 0u) << "the Query box did not open";
      break;
    case Wait::kSystemMenu:
      Xdotool({"key", "alt+space"});
      ExpectToolWindowsShown(2);
      break;
    case Wait::kContextMenu:
      Xdotool({"mousemove", "719", "467", "click", "3"});
      ExpectToolWindowsShown(2);
      break;
    case Wait::kKeyboardMove:
      Xdotool({"key", "alt+space"});
      ExpectToolWindowsShown(2);
      Xdotool({"key", "m"});
      ExpectToolWindowsShown(1);
      Xdotool({"key", "Right"});
      break;
    case Wait::kCloseBoxHeld:
      Xdotool({"mousemove", "1311", "345", "mousedown", "1"});
      break;
    case Wait::kCaptionDrag:
      Xdotool({"mousemove", "800", "343", "mousedown", "1", "mousemove", "850", "360"});
      break;
    case Wait::kTricklingPaste:
      // A piece every 0.9 s without end: SIGTERM comes before the paste's own bound.
      owner = xvfb::StartClipboardOwner("trickle", "x", 4000);
      ASSERT_NE(owner, nullptr);
      Xdotool({"key", "ctrl+v"});
      ASSERT_TRUE(owner->WaitForOutput("asked UTF8_STRING\n", 10s)) << "the paste never asked";
      // Past the wait for any one piece.
      std::this_thread::sleep_for(1500ms);
      break;
    case Wait::kServerStopped:
      // Once the tool has set up what the first key needs, and waits for the next.
      Xdotool({"key", "End"});
      std::this_thread::sleep_for(300ms);
      ASSERT_EQ(kill(server_.pid(), SIGSTOP), 0);
      stopped_ = true;
      break;
  }
  std::this_thread::sleep_for(300ms);
  ASSERT_FALSE(tool_->Finished()) << "the tool ended before SIGTERM";
  ASSERT_EQ(kill(tool_->pid(), SIGTERM), 0);
  ExpectExitCode(0);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, VarneloSigtermTest,
    ::testing::Combine(::testing::Values(24, 30),
                       ::testing::Values(SigtermWait{"MainWindow", Wait::kMainWindow},
                                         SigtermWait{"QueryBox", Wait::kQueryBox},
                                         SigtermWait{"SystemMenu", Wait::kSystemMenu},
                                         SigtermWait{"ContextMenu", Wait::kContextMenu},
                                         SigtermWait{"KeyboardMove", Wait::kKeyboardMove},
                                         SigtermWait{"CloseBoxHeld", Wait::kCloseBoxHeld},
                                         SigtermWait{"CaptionDrag", Wait::kCaptionDrag},
                                         SigtermWait{"TricklingPaste", Wait::kTricklingPaste},
                                         SigtermWait{"ServerStopped", Wait::kServerStopped})),
    [](const auto& info) {
      return std::string(std::get<1>(info.param).name) + "_Depth" +
             std::to_string(std::get<0>(info.param));
    });

// A compositor WAYLAND_DISPLAY names that takes the connection and never answers: the tool
// gives it up and opens on the X server beside it, where SIGTERM still ends it in order with
// 0 (the Wayland host gives SIGTERM back as it declines, for the X11 host to take).
TEST_F(VarneloOnX11Test, AfterACompositorThatNeverAnswersSigtermEndsItWithZero) {
  char folder[] = "/tmp/varnelo-silent-compositor-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/wayland-silent";
  const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listening, 4), 0);
  ToolOnDisplayTest::StartOn(1920, 1080,
                             {.command = {"env", std::string("XDG_RUNTIME_DIR=") + folder,
                                          "WAYLAND_DISPLAY=wayland-silent", VARNELO_PATH},
                              .errors = xvfb::ErrorOutput::kOurs});
  if (!HasFatalFailure()) {
    ASSERT_EQ(kill(tool_->pid(), SIGTERM), 0);
    ExpectExitCode(0);
  }
  close(listening);
  unlink(path.c_str());
  rmdir(folder);
}

TEST_F(VarneloOnX11Test, ALostDisplayEndsItWithMinusOne) {
  StartOn(1920, 1080);
  server_.Stop();
  ExpectExitCode(255);
}

TEST_F(VarneloOnX11Test, ItsWindowDestroyedByAnotherClientEndsItWithMinusOne) {
  StartOn(1920, 1080);
  ASSERT_EQ(xvfb::Run({"xdotool", "windowclose", std::to_string(main_)}).exit_code, 0);
  ExpectExitCode(255);
}

TEST_F(VarneloOnX11Test, UnderAWindowManagerTheCaptionDragsTheWindow) {
  StartOn(1920, 1080, true);
  auto place = [&] { return PlaceOf(main_); };
  const auto [x, y] = place();
  EXPECT_EQ(x, 596) << "the window manager moved the window";
  EXPECT_EQ(y, 333);
  Xdotool({"mousemove", std::to_string(x + 200), std::to_string(y + 8), "mousedown", "1"});
  for (int step = 1; step <= 10; ++step) {
    Xdotool({"mousemove", std::to_string(x + 200 + step * 10), std::to_string(y + 8 + step * 5)});
  }
  Xdotool({"mouseup", "1"});
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (place() != std::make_pair(x + 100, y + 50) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(place(), std::make_pair(x + 100, y + 50)) << "the caption did not drag the window";
  Xdotool({"key", "Escape"});
  ExpectExitCode(0);
}

// How many pixels of a differ from b (of the same size); all of them otherwise.
int DifferingPixels(const Image& a, const Image& b) {
  if (a.width != b.width || a.height != b.height) return a.width * a.height;
  int count = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) count += a.pixels[i] != b.pixels[i];
  return count;
}

// The input method daemon: IBus with ibus-libpinyin, or fcitx5 with its pinyin.
using xvfb::Daemon;
std::string CaseName(const ::testing::TestParamInfo<Daemon>& info) {
  return xvfb::DaemonName(info.param);
}

class VarneloInputMethodTest : public VarneloOnX11Test,
                               public ::testing::WithParamInterface<Daemon> {
 protected:
  // Starts the daemon's session and then the tool, as a desktop session
  // would: the tool finds the daemon the way the session's programs do (the address file and
  // the session bus, not IBUS_ADDRESS, which a session does not set).
  // candidate_window: fcitx5 draws its own candidate window on the display.
  void StartWithInputMethod(bool with_manager, const std::function<void()>& after_daemon = {},
                            bool candidate_window = false) {
    const Daemon daemon = GetParam();
    if (!xvfb::Server::Available() || !xvfb::IbusSession::Installed(daemon)) {
      GTEST_SKIP() << xvfb::kDaemonMissing;
    }
    StartOn(1920, 1080, with_manager, [&] {
      std::string error;
      ASSERT_TRUE(session_.StartPinyin(daemon, &error, candidate_window)) << error;
      if (after_daemon) after_daemon();
      unsetenv("IBUS_ADDRESS");
    });
  }

  xvfb::IbusSession session_;
};

TEST_P(VarneloInputMethodTest, TypingPinyinShowsTheCompositionAndCommitsIt) {
  StartWithInputMethod(false);
  if (HasFatalFailure() || IsSkipped()) return;
  const std::vector<Image> empty_field = HeadlessRenderings(1920, 1080, {});

  Xdotool({"key", "--delay", "80", "j", "i", "n", "g"});
  // The composition stands in the field: the window is none of the empty field's renderings
  // (in any phase of the caret's blink), by more than a caret's pixels.
  auto shows_composition = [&] {
    Image shown = MainWindowOnScreen();
    for (const Image& r : empty_field) {
      if (DifferingPixels(shown, r) < 40) return false;
    }
    return true;
  };
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!shows_composition() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(shows_composition()) << "the composition is not drawn in the field";

  Xdotool({"key", "space"});
  std::this_thread::sleep_for(500ms);
  Xdotool({"key", "--delay", "50", "Home", "shift+End", "ctrl+c"});
  std::string committed;
  deadline = std::chrono::steady_clock::now() + 10s;
  while (committed.empty() && std::chrono::steady_clock::now() < deadline) {
    committed = xvfb::Run({"xclip", "-o", "-selection", "clipboard"}).output;
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_GE(committed.size(), 3u) << "Space committed no Chinese character: " << committed;
  EXPECT_GE(static_cast<unsigned char>(committed[0]), 0xE4u) << committed;
  Xdotool({"key", "End"});
  ExpectScreenShows(
      HeadlessRenderings(1920, 1080, {[committed](HeadlessHost& h) { h.TypeText(committed); }}),
      "committed");

  // Esc while composing cancels the composition; the window stays.
  Xdotool({"key", "--delay", "80", "j", "i"});
  std::this_thread::sleep_for(500ms);
  Xdotool({"key", "Escape"});
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(tool_->Finished()) << "Esc while composing ended the tool";
  ExpectScreenShows(
      HeadlessRenderings(1920, 1080, {[committed](HeadlessHost& h) { h.TypeText(committed); }}),
      "cancelled");
  Xdotool({"key", "Escape"});
  ExpectExitCode(0);
}

INSTANTIATE_TEST_SUITE_P(Daemons, VarneloInputMethodTest,
                         ::testing::Values(Daemon::kIbus, Daemon::kFcitx5), CaseName);

// Where the input method puts its candidate window, at the caret as the screen shows it:
// in the empty field, after a commit moved the caret, and after the window manager dragged
// the window. IBus tells its panel (here a stand-in on the daemon's bus) the focused
// context's cursor, and the panel puts the window there; fcitx5 draws its own candidate
// window, an X window whose upper-left corner it puts at the caret's lower-left.
class VarneloCandidateWindowTest : public VarneloInputMethodTest {
 protected:
  // The caret as the screen shows it: the only pixels that change between two pictures of
  // the idle screen are the blinking caret's. Empty when nothing changed for 4 s.
  host::Rect CaretOnScreen() {
    const Image first = Screenshot();
    auto deadline = std::chrono::steady_clock::now() + 4s;
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(60ms);
      const Image next = Screenshot();
      if (next.width != first.width || next.height != first.height) break;
      int left = next.width, top = next.height, right = -1, bottom = -1;
      for (int y = 0; y < next.height; ++y) {
        for (int x = 0; x < next.width; ++x) {
          const size_t at = static_cast<size_t>(y) * next.width + x;
          if (next.pixels[at] == first.pixels[at]) continue;
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
      if (right >= 0) return {left, top, right - left + 1, bottom - top + 1};
    }
    return {};
  }

  // Types keys that begin a composition and waits until the input method shows candidates
  // for it, then until they stand at the caret's rectangle.
  void ExpectCandidatesAt(const host::Rect& caret, const std::vector<std::string>& keys) {
    ASSERT_EQ(caret.width, 1) << "no caret found on the screen";
    panel_.ClearLookupTables();
    std::vector<std::string> args = {"key", "--delay", "80"};
    args.insert(args.end(), keys.begin(), keys.end());
    Xdotool(args);
    if (GetParam() == Daemon::kFcitx5) {
      const unsigned long popup = WaitForWindow("Fcitx5 Input Window");
      ASSERT_NE(popup, 0u) << "fcitx5 showed no candidate window";
      const auto expected = std::make_pair(caret.x, caret.y + caret.height);
      auto deadline = std::chrono::steady_clock::now() + 5s;
      while (PlaceOf(popup) != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
      }
      EXPECT_EQ(PlaceOf(popup), expected) << "the candidate window is not under the caret";
      return;
    }
    auto deadline = std::chrono::steady_clock::now() + 10s;
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < deadline) {
      for (const auto& table : panel_.LookupTables()) {
        shown = shown || (table.visible && !table.candidates.empty());
      }
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(shown) << "the panel was never given candidates to show";
    using Location = xvfb::IbusTestPanel::CursorLocation;
    const Location expected{caret.x, caret.y, caret.width, caret.height};
    EXPECT_EQ(panel_.WaitForCursor([&](const Location& l) { return l == expected; }, 5s), expected);
  }

  xvfb::IbusTestPanel panel_;
};

TEST_P(VarneloCandidateWindowTest, StandsAtTheCaretAsTextAndTheWindowMoveIt) {
  const bool ibus = GetParam() == Daemon::kIbus;
  StartWithInputMethod(
      true,
      [&] {
        std::string error;
        if (ibus) {
          ASSERT_TRUE(panel_.Start(std::getenv("IBUS_ADDRESS"), &error)) << error;
        }
      },
      true);
  if (HasFatalFailure() || IsSkipped()) return;
  // Once the window is drawn: the empty field, the caret at its start.
  ExpectScreenShows(HeadlessRenderings(1920, 1080, {}), "candidates_empty_field");
  const host::Rect start = CaretOnScreen();
  ExpectCandidatesAt(start, {"j", "i", "n", "g"});
  // A committed character moves the caret to the right, and the candidates go along.
  Xdotool({"key", "space"});
  std::this_thread::sleep_for(500ms);
  const host::Rect after_one = CaretOnScreen();
  EXPECT_GT(after_one.x, start.x) << "the commit did not move the caret";
  EXPECT_EQ(after_one.y, start.y);
  ExpectCandidatesAt(after_one, {"j"});
  Xdotool({"key", "Escape"});

  // The window manager drags the window by its caption: the caret goes with the window.
  const auto [x, y] = PlaceOf(main_);
  Xdotool({"mousemove", std::to_string(x + 200), std::to_string(y + 8), "mousedown", "1"});
  for (int step = 1; step <= 10; ++step) {
    Xdotool({"mousemove", std::to_string(x + 200 + step * 10), std::to_string(y + 8 + step * 5)});
  }
  Xdotool({"mouseup", "1"});
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (PlaceOf(main_) != std::make_pair(x + 100, y + 50) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(PlaceOf(main_), std::make_pair(x + 100, y + 50)) << "the window was not dragged";
  std::this_thread::sleep_for(300ms);
  const host::Rect moved = CaretOnScreen();
  EXPECT_EQ(moved.x, after_one.x + 100);
  EXPECT_EQ(moved.y, after_one.y + 50);
  ExpectCandidatesAt(moved, {"j"});
  Xdotool({"key", "Escape"});
  std::this_thread::sleep_for(300ms);
  Xdotool({"key", "Escape"});
  ExpectExitCode(0);
}

INSTANTIATE_TEST_SUITE_P(Daemons, VarneloCandidateWindowTest,
                         ::testing::Values(Daemon::kIbus, Daemon::kFcitx5), CaseName);

// The tool's resident memory once it has stopped changing (for half a second) and has grown
// by at least `at_least` KiB over `from`; what it was at the deadline otherwise.
long SteadyResidentKib(pid_t tool, long from, long at_least) {
  long last = xvfb::ResidentKib(tool);
  auto steady_since = std::chrono::steady_clock::now();
  const auto deadline = steady_since + 60s;
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
    const long now = xvfb::ResidentKib(tool);
    if (std::abs(now - last) > 256 || now - from < at_least) {
      steady_since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - steady_since >= 500ms) {
      return now;
    }
    last = now;
  }
  return last;
}

// A large text pasted from another program and deleted again leaves the one copy the field
// keeps to undo the delete (as Windows keeps it), and nothing of the text as it came from the
// other program: the host lets go of what it fetched once the paste has used it.
TEST_F(VarneloOnX11Test, ALargePasteDeletedAgainKeepsOnlyItsUndoCopy) {
  // Memory the tool frees goes back at once (the address sanitizer's quarantine would keep it).
  xvfb::ScopedEnv asan("ASAN_OPTIONS", "quarantine_size_mb=0", xvfb::ScopedEnv::Mode::kAppend);
  StartOn(1920, 1080);
  constexpr long kPastedKib = 16 * 1024;
  const std::string path =
      ::testing::TempDir() + "varnelo_paste_memory_" + std::to_string(getpid());
  std::ofstream(path, std::ios::binary) << std::string(kPastedKib * 1024, 'Q');
  xvfb::Background offer({"xclip", "-i", "-selection", "clipboard", "-quiet", path});
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (xvfb::SelectionOwner(server_.display(), "CLIPBOARD") == 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "xclip never owned the clipboard";
    std::this_thread::sleep_for(50ms);
  }
  // A first key sets up what keys need (the keyboard map, the compose table, an input method's
  // look) before the measure.
  Xdotool({"key", "End"});
  const long before = SteadyResidentKib(tool_->pid(), 0, 0);
  Xdotool({"key", "ctrl+v"});
  // The field shows the text (the window is none of the empty field's renderings), then
  // shows none again.
  const std::vector<Image> empty_field = HeadlessRenderings(1920, 1080, {});
  auto shows_text = [&] {
    const Image shown = MainWindowOnScreen();
    return std::all_of(empty_field.begin(), empty_field.end(),
                       [&](const Image& r) { return DifferingPixels(shown, r) >= 40; });
  };
  deadline = std::chrono::steady_clock::now() + 60s;
  while (!shows_text() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(shows_text()) << "the paste never showed in the field";
  Xdotool({"key", "--delay", "50", "Home", "shift+End", "Delete"});
  ExpectScreenShows(empty_field, "paste_deleted");
  const long retained = SteadyResidentKib(tool_->pid(), before, 0) - before;
  // The undo copy is one byte a byte; a second copy kept anywhere makes it two.
  EXPECT_LT(retained, kPastedKib * 3 / 2) << "the tool kept " << retained << " KiB of a "
                                          << kPastedKib << " KiB paste after deleting it";
  Xdotool({"key", "Escape"});
  ExpectExitCode(0);
  std::remove(path.c_str());
}

// A storm of input (100,000 key and mouse events through XTEST, typing into the field and
// clicking in it) is taken in its order and costs no memory to speak of: what the tool has
// not taken yet waits with the display, not in queues of the tool's, so the tool never grows
// by more than a few megabytes, during the storm or after it.
TEST_F(VarneloOnX11Test, AStormOfInputCostsNoMemoryToSpeakOf) {
  // Memory the tool frees goes back at once (the address sanitizer's quarantine would keep it).
  xvfb::ScopedEnv asan("ASAN_OPTIONS", "quarantine_size_mb=0", xvfb::ScopedEnv::Mode::kAppend);
  StartOn(1920, 1080);
  Xdotool({"key", "End"});
  const long before = SteadyResidentKib(tool_->pid(), 0, 0);
  ASSERT_TRUE(xvfb::ResetPeakResident(tool_->pid()));
  // The field on the screen: the window is centred, its client area 3 and 22 pixels in.
  const int left = (1920 - kWidth) / 2 + 3 + 120, top = (1080 - kHeight) / 2 + 22 + 112;
  const xvfb::CommandResult storm =
      xvfb::Run({XVFB_HOSTILE_CLIENT, "storm", "100000", std::to_string(left), std::to_string(top),
                 "400", "32"},
                "", 120s);
  ASSERT_EQ(storm.exit_code, 0) << "the storm was not sent";
  // The tool answers a ping sent after the storm once it has come through what was before.
  xvfb::PingWatcher ping(server_.display(), static_cast<std::uint32_t>(main_));
  bool answered = false;
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (!answered && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
    answered = ping.Answered();
  }
  ASSERT_TRUE(answered) << "the tool did not come through the storm";
  SteadyResidentKib(tool_->pid(), 0, 0);
  const long peak = xvfb::PeakResidentKib(tool_->pid()) - before;
  // The field holds what was typed (some ten thousand characters); queues that hold the
  // storm take tens of megabytes.
  EXPECT_LT(peak, 6 * 1024) << "the storm took the tool " << peak << " KiB larger";
  Xdotool({"key", "Escape"});
  ExpectExitCode(0);
}

// Another program that would hold a paste for good: one that sends a part just before the
// tool would take it for silent, again and again, and one that sends parts without end as
// fast as they are read. The paste is given up within its bounds: nothing is pasted, what was
// typed meanwhile then lands in the empty field, the tool never grows by much more than the
// most a paste takes (64 MiB), and Esc ends it with 0.
struct HoldingOwner {
  const char* name;
  const char* mode;  // the clipboard owner's
  const char* piece;
  long count;
};
void PrintTo(const HoldingOwner& o, std::ostream* os) { *os << o.name; }

class VarneloHeldPasteTest : public VarneloOnX11Test,
                             public ::testing::WithParamInterface<HoldingOwner> {};

TEST_P(VarneloHeldPasteTest, IsGivenUpAndTheToolGoesOn) {
  const HoldingOwner& holder = GetParam();
  // Memory the tool frees goes back at once (the address sanitizer's quarantine would keep it).
  xvfb::ScopedEnv asan("ASAN_OPTIONS", "quarantine_size_mb=0", xvfb::ScopedEnv::Mode::kAppend);
  StartOn(1920, 1080);
  std::unique_ptr<xvfb::Background> owner =
      xvfb::StartClipboardOwner(holder.mode, holder.piece, holder.count);
  ASSERT_NE(owner, nullptr) << "the clipboard owner did not start";
  Xdotool({"key", "End"});
  const long before = SteadyResidentKib(tool_->pid(), 0, 0);
  ASSERT_TRUE(xvfb::ResetPeakResident(tool_->pid()));
  Xdotool({"key", "ctrl+v"});
  Xdotool({"type", "--delay", "30", "A1"});
  // The tool's memory is watched while the paste lasts, so a transfer read without end fails
  // here rather than taking the machine's memory.
  constexpr long kMostGrowthKib = 256 * 1024;
  const std::vector<Image> typed =
      HeadlessRenderings(1920, 1080, {[](HeadlessHost& h) { h.TypeText("A1"); }});
  auto shows_typed = [&] {
    const Image shown = MainWindowOnScreen();
    return std::any_of(typed.begin(), typed.end(),
                       [&](const Image& r) { return DifferingPixels(shown, r) == 0; });
  };
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!shows_typed() && std::chrono::steady_clock::now() < deadline) {
    const long grown = xvfb::PeakResidentKib(tool_->pid()) - before;
    ASSERT_LT(grown, kMostGrowthKib) << "the paste has taken the tool " << grown << " KiB larger";
    std::this_thread::sleep_for(100ms);
  }
  ExpectScreenShows(typed, std::string("held_paste_") + holder.name);
  const long grown = xvfb::PeakResidentKib(tool_->pid()) - before;
  EXPECT_LT(grown, kMostGrowthKib) << "the paste took the tool " << grown << " KiB larger";
  // Asked once: the paste asked, and nothing after it asked again.
  EXPECT_EQ(xvfb::RequestsAsked(*owner), 1) << owner->Output();
  Xdotool({"key", "Escape"});
  ExpectExitCode(0);
}

INSTANTIATE_TEST_SUITE_P(Owners, VarneloHeldPasteTest,
                         ::testing::Values(HoldingOwner{"Trickling", "trickle", "沪A 00001", 1},
                                           HoldingOwner{"WithoutEnd", "endless", "Q", 65536}),
                         [](const auto& info) { return std::string(info.param.name); });

// An input method's address that leads to a daemon that hangs: one that takes the connection
// and never reads, and one whose listen queue is full (it hangs while clients keep
// connecting, and connecting waits for room in the queue). The tool gives up on it within
// its bound: typing goes straight to the field, and Esc ends it with 0.
struct HungDaemon {
  const char* name;
  bool queue_full;
};
void PrintTo(const HungDaemon& d, std::ostream* os) { *os << d.name; }

class VarneloHungInputMethodTest : public VarneloOnX11Test,
                                   public ::testing::WithParamInterface<HungDaemon> {};

TEST_P(VarneloHungInputMethodTest, IsGivenUpAndTypingGoesToTheField) {
  char folder[] = "/tmp/varnelo-hung-daemon-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/bus";
  const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listening, GetParam().queue_full ? 0 : 4), 0);
  // Clients of the test's own fill the queue, until a connection that would have to wait
  // for room is refused at once.
  std::vector<int> queued;
  while (GetParam().queue_full) {
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ASSERT_EQ(errno, EAGAIN) << "connecting to the full queue failed otherwise";
      close(client);
      break;
    }
    queued.push_back(client);
  }
  {
    xvfb::ScopedEnv ibus("IBUS_ADDRESS", ("unix:path=" + path).c_str());
    StartOn(1920, 1080);
  }
  Xdotool({"type", "--delay", "30", "A1"});
  ExpectScreenShows(HeadlessRenderings(1920, 1080, {[](HeadlessHost& h) { h.TypeText("A1"); }}),
                    std::string("typed_past_") + GetParam().name);
  Xdotool({"key", "Escape"});
  ExpectExitCode(0);
  for (int fd : queued) close(fd);
  close(listening);
  unlink(path.c_str());
  rmdir(folder);
}

INSTANTIATE_TEST_SUITE_P(Daemons, VarneloHungInputMethodTest,
                         ::testing::Values(HungDaemon{"NeverReading", false},
                                           HungDaemon{"WithItsQueueFull", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

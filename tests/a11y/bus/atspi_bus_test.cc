// The built varnelo on the accessibility bus, as a screen reader meets it: on a private Xvfb
// with a private session, its bus launcher and the registry, read and driven through the
// tests' own libatspi client. The tree and its states, typing told as text and caret events,
// the Query box opened and closed through actions, stale references, and when the module is
// loaded: only once the session asks, whether before the tool started or after, and never
// without a session bus or with accessibility off.
//
// libatspi connects once a process, to the first session's bus, and cannot connect again: each
// test needs a process of its own, as ctest runs them (by hand: --gtest_filter with one test).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "a11y/bus/accessibility_session.h"
#include "a11y/bus/atspi_client.h"
#include "a11y/bus/expected_tree.h"
#include "tool_on_display.h"
#include "xvfb/xvfb_server.h"

namespace a11y_bus {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

constexpr char kNumber[] = VARNELO_CONTACT_NUMBER;
// Where the X server shows the window: centred on the 1024 x 768 screen.
const std::optional<AtspiRect> kCentred =
    AtspiRect{(1024 - xvfb_tool::kWidth) / 2, (768 - xvfb_tool::kHeight) / 2, xvfb_tool::kWidth,
              xvfb_tool::kHeight};

std::string MapsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The display hosts that watch the bus beside the X server: the X11 host.
enum class Host { kX11 };
void PrintTo(Host, std::ostream* os) { *os << "X11"; }

class AtspiBusTest : public xvfb_tool::ToolOnDisplayTest {
 protected:
  enum class Launcher { kRunning, kNotYet };

  // The session first (the launcher with accessibility on or off, or no launcher yet), then
  // Xvfb and the tool on it.
  void StartTool(bool enabled, Launcher launcher = Launcher::kRunning) {
    if (!AccessibilitySession::Available()) GTEST_SKIP() << kLauncherMissing;
    Start how;
    how.before_tool = [&] {
      std::string error;
      ASSERT_TRUE(session_.Start(&error, launcher == Launcher::kRunning)) << error;
      if (enabled) {
        ASSERT_TRUE(session_.SetEnabled(true, &error)) << error;
      }
    };
    StartOn(1024, 768, how);
  }

  // The tool first, then what the session started, while the display still runs (the
  // registry ends with the display it watches).
  void TearDown() override {
    client_.reset();
    tool_.reset();
    session_.Stop();
    ToolOnDisplayTest::TearDown();
  }

  bool ModuleLoaded() {
    return MapsOf(tool_->pid()).find("libvarnelo_a11y.so") != std::string::npos;
  }

  // The tool's application on the bus, with a client of the tests' own.
  Object Application() {
    if (client_ == nullptr) client_ = std::make_unique<Client>();
    return client_->WaitForApplication("Varnelo", 20s);
  }

  AccessibilitySession session_;
  std::unique_ptr<Client> client_;
};

class AtspiBusOnHostTest : public AtspiBusTest, public ::testing::WithParamInterface<Host> {};

INSTANTIATE_TEST_SUITE_P(Hosts, AtspiBusOnHostTest, ::testing::Values(Host::kX11));

TEST_P(AtspiBusOnHostTest, TheTreeIsTheWindowAsAUserMeetsIt) {
  StartTool(/*enabled=*/true);
  Object app = Application();
  ASSERT_NE(app, nullptr) << "the tool never registered with the accessibility bus";
  ExpectTheMainWindow(app.get(), kCentred);
  EXPECT_TRUE(ModuleLoaded());
  // Ending the tool takes its application off the bus.
  Xdotool({"key", "Escape"});
  ExpectExitCode(0);
  EXPECT_TRUE(client_->WaitUntil([&] { return !client_->HasApplication("Varnelo"); }, 10s))
      << "the tool's application stayed on the bus after it ended";
}

// A registry that ends (crashes, or is restarted with the desktop's accessibility) and is
// started again by the next client that asks for it knows no application: the tool joins it
// again as it takes its name, and is read as before.
TEST_P(AtspiBusOnHostTest, ARegistryStartedAgainHasTheToolAgain) {
  StartTool(/*enabled=*/true);
  ASSERT_NE(Application(), nullptr) << "the tool never registered with the accessibility bus";
  ASSERT_TRUE(session_.EndRegistry()) << "no registry ran";
  Object app = Application();
  ASSERT_NE(app, nullptr) << "the tool did not join the registry that started again";
  ExpectTheMainWindow(app.get(), kCentred);
}

TEST_P(AtspiBusOnHostTest, TypingIsToldAsInsertedTextAndCaretMoves) {
  StartTool(/*enabled=*/true);
  Object app = Application();
  ASSERT_NE(app, nullptr);
  client_->Listen({"object:text-changed", "object:text-caret-moved"});
  Xdotool({"type", "--delay", "50", "京A12"});
  Object frame = Client::Child(app.get(), "frame", "Varnelo");
  Object field = Client::Child(frame.get(), "entry");
  ASSERT_NE(field, nullptr);
  const std::vector<std::string> expected = {
      "object:text-changed:insert 0 1 京|entry 车牌号码",
      "object:text-caret-moved 1 0 |entry 车牌号码",
      "object:text-changed:insert 1 1 A|entry 车牌号码",
      "object:text-caret-moved 2 0 |entry 车牌号码",
      "object:text-changed:insert 2 1 1|entry 车牌号码",
      "object:text-caret-moved 3 0 |entry 车牌号码",
      "object:text-changed:insert 3 1 2|entry 车牌号码",
      "object:text-caret-moved 4 0 |entry 车牌号码",
  };
  EXPECT_TRUE(client_->WaitUntil([&] { return client_->events().size() >= expected.size(); }, 15s));
  EXPECT_EQ(client_->events(), expected);
  const Seen seen = Client::Look(field.get());
  EXPECT_EQ(seen.text, "京A12");
  EXPECT_EQ(seen.characters, 4) << "offsets count characters, not GBK's bytes";
  EXPECT_EQ(seen.caret, 4);
}

TEST_P(AtspiBusOnHostTest, PressOpensTheModalBoxAndItsOkClosesIt) {
  StartTool(/*enabled=*/true);
  Object app = Application();
  ASSERT_NE(app, nullptr);
  client_->Listen({"window:create", "window:destroy"});
  Object frame = Client::Child(app.get(), "frame", "Varnelo");
  Object button = Client::Child(frame.get(), "push button", "查询");
  ASSERT_NE(button, nullptr);
  std::string error;
  ASSERT_TRUE(Client::DoAction(button.get(), 0, &error)) << error;

  Object box;
  ASSERT_TRUE(client_->WaitUntil(
      [&] { return (box = Client::Child(app.get(), "alert", "详情")) != nullptr; }, 15s))
      << "no alert named 详情 after the press";
  EXPECT_THAT(client_->events(), Contains("window:create 0 0 |alert 详情"));
  const Seen shown = Client::Look(box.get());
  EXPECT_THAT(shown.states, IsSupersetOf({"active", "enabled", "modal", "visible"}));
  Object message = Client::Child(box.get(), "label");
  ASSERT_NE(message, nullptr);
  EXPECT_THAT(Client::Look(message.get()).text, HasSubstr("详情咨询"));
  EXPECT_THAT(Client::Look(message.get()).text, HasSubstr(std::string("QQ:") + kNumber));
  // Task-modal: nothing of the main window takes input while the box shows.
  EXPECT_THAT(Client::Look(frame.get()).states, Not(Contains("enabled")));
  for (const Object& control : Client::Children(frame.get())) {
    const Seen seen = Client::Look(control.get());
    EXPECT_THAT(seen.states, Not(Contains("enabled"))) << seen.role << " " << seen.name;
    EXPECT_THAT(seen.states, Not(Contains("sensitive"))) << seen.role << " " << seen.name;
  }

  Object ok = Client::Child(box.get(), "push button");
  ASSERT_NE(ok, nullptr);
  const Seen ok_seen = Client::Look(ok.get());
  EXPECT_THAT(ok_seen.states, IsSupersetOf({"focused", "is-default"}));
  ASSERT_TRUE(Client::DoAction(ok.get(), 0, &error)) << error;
  ASSERT_TRUE(client_->WaitUntil([&] { return Client::Child(app.get(), "alert") == nullptr; }, 15s))
      << "the box is still there after its OK";
  EXPECT_TRUE(client_->WaitUntil(
      [&] {
        for (const std::string& event : client_->events()) {
          if (event.rfind("window:destroy", 0) == 0) return true;
        }
        return false;
      },
      5s))
      << "no window:destroy for the box";
  EXPECT_THAT(Client::Look(frame.get()).states, Contains("enabled"));
  EXPECT_THAT(Client::Look(button.get()).states, IsSupersetOf({"enabled", "focused"}));

  // The client still holds the box, its text and its button: each answers an error, at once.
  for (AtspiAccessible* stale : {box.get(), message.get(), ok.get()}) {
    const auto asked = std::chrono::steady_clock::now();
    const Seen gone = Client::Look(stale);
    EXPECT_THAT(gone.error, HasSubstr("does not exist"));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s)
        << "a stale object made the client wait";
    EXPECT_FALSE(Client::DoAction(stale, 0, &error));
  }
  // And the tool goes on answering.
  EXPECT_EQ(Client::Look(frame.get()).name, "Varnelo");
  EXPECT_FALSE(tool_->Finished());
}

TEST_P(AtspiBusOnHostTest, OffLoadsNothingUntilTheSessionAsks) {
  StartTool(/*enabled=*/false);
  // The first frame is up and the status asked for: still nothing.
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(ModuleLoaded());
  EXPECT_FALSE(session_.BusStarted()) << "the tool asked for the accessibility bus while off";

  std::string error;
  ASSERT_TRUE(session_.SetEnabled(true, &error)) << error;
  Object app = Application();
  ASSERT_NE(app, nullptr) << "the tool did not follow the status turned on";
  ExpectTheMainWindow(app.get(), kCentred);
  EXPECT_TRUE(ModuleLoaded());

  // Off again: the tool leaves the bus; on again: it is back.
  ASSERT_TRUE(session_.SetEnabled(false, &error)) << error;
  EXPECT_TRUE(client_->WaitUntil([&] { return !client_->HasApplication("Varnelo"); }, 15s))
      << "the tool stayed on the bus with accessibility off";
  ASSERT_TRUE(session_.SetEnabled(true, &error)) << error;
  app = Application();
  ASSERT_NE(app, nullptr) << "the tool did not come back";
  ExpectTheMainWindow(app.get(), kCentred);
}

TEST_F(AtspiBusTest, ALauncherStartedLaterIsHeardAndNoneIsStartedForTheTool) {
  StartTool(/*enabled=*/false, Launcher::kNotYet);
  std::this_thread::sleep_for(1s);
  // The launcher is a service the session bus could start on demand: asking must not.
  const xvfb::CommandResult owner = xvfb::Run(
      {"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
       "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"});
  EXPECT_THAT(owner.output, HasSubstr("boolean false")) << "the tool started the launcher";
  EXPECT_FALSE(ModuleLoaded());

  std::string error;
  ASSERT_TRUE(session_.StartLauncher(&error)) << error;
  ASSERT_TRUE(session_.SetEnabled(true, &error)) << error;
  Object app = Application();
  ASSERT_NE(app, nullptr) << "the tool did not hear the launcher that started after it";
  ExpectTheMainWindow(app.get(), kCentred);
}

// Orca itself, as a user starts it on a desktop whose accessibility is off: its start turns the
// status on, the tool joins the bus, and Orca's debug output (speech goes nowhere: no speech
// server runs; braille is off) names what it would say as Tab moves the focus. Orca writes that
// output in blocks and the rest as it ends, so it is read once Orca has ended on SIGTERM; each
// step is given time to be heard before the next.
TEST_F(AtspiBusTest, OrcaNamesTheFieldAndTheButtonAsTabMovesTheFocus) {
  if (!xvfb::OnPath("orca")) GTEST_SKIP() << "orca is not installed (make test installs it)";
  // Orca refuses to start while another Orca of the same user runs anywhere on the machine (a
  // developer's own screen reader, or another checkout's tests).
  if (!xvfb::Run({"pgrep", "-u", std::to_string(getuid()), "-x", "orca"}).output.empty()) {
    GTEST_SKIP() << "another Orca runs for this user, and Orca does not start beside it";
  }
  StartTool(/*enabled=*/false);
  const std::string log = ::testing::TempDir() + "orca_" + std::to_string(getpid()) + ".log";
  std::remove(log.c_str());
  std::unique_ptr<xvfb::Background> orca;
  {
    xvfb::ScopedEnv settings("GSETTINGS_BACKEND", "memory");
    orca = std::make_unique<xvfb::Background>(
        std::vector<std::string>{"orca", "--disable=braille", "--debug-file=" + log});
  }
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!ModuleLoaded() && !orca->Finished() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
  }
  if (orca->Finished() && orca->result().output.find("already running") != std::string::npos) {
    GTEST_SKIP() << "another Orca started for this user meanwhile, and Orca does not start "
                    "beside it";
  }
  ASSERT_TRUE(ModuleLoaded()) << "Orca's start did not turn the status on for the tool"
                              << (orca->Finished() ? "; Orca ended: " + orca->result().output
                                                   : std::string());
  constexpr auto kHeard = 3s;
  std::this_thread::sleep_for(kHeard);
  Xdotool({"key", "Tab"});
  std::this_thread::sleep_for(kHeard);
  Xdotool({"key", "Tab"});
  std::this_thread::sleep_for(kHeard);
  // Orca sees the signal once it next runs, which an event makes it do: the focus moving on,
  // which it may or may not still read.
  kill(orca->pid(), SIGTERM);
  const auto ending = std::chrono::steady_clock::now() + 30s;
  while (!orca->WaitFinished(500ms) && std::chrono::steady_clock::now() < ending) {
    Xdotool({"key", "Tab"});
  }
  ASSERT_TRUE(orca->Finished()) << "Orca did not end on SIGTERM";

  std::ifstream in(log);
  std::vector<std::string> spoken;
  std::string line;
  const std::string marker = "SPEECH OUTPUT: '";
  while (std::getline(in, line)) {
    const std::size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    const std::size_t from = at + marker.size();
    spoken.push_back(line.substr(from, line.find('\'', from) - from));
  }
  const std::vector<std::string> expected = {"Screen reader on.", "Varnelo frame.",
                                             "车牌号码 entry.", "查询 push button.",
                                             "车牌号码 entry."};
  ASSERT_GE(spoken.size(), expected.size()) << ::testing::PrintToString(spoken);
  spoken.resize(expected.size());
  EXPECT_EQ(spoken, expected);
  std::remove(log.c_str());
}

TEST_F(AtspiBusTest, WithoutASessionBusNothingIsLoadedOrSaid) {
  if (!AccessibilitySession::Available()) GTEST_SKIP() << kLauncherMissing;
  char folder[] = "/tmp/varnelo-nobus-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  Start how;
  std::unique_ptr<xvfb::ScopedEnv> runtime;
  std::unique_ptr<xvfb::ScopedEnv> bus;
  how.before_tool = [&] {
    runtime = std::make_unique<xvfb::ScopedEnv>("XDG_RUNTIME_DIR", folder);
    bus = std::make_unique<xvfb::ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", nullptr);
  };
  StartOn(1024, 768, how);
  std::this_thread::sleep_for(1s);
  const std::string maps = MapsOf(tool_->pid());
  EXPECT_THAT(maps, Not(HasSubstr("libdbus"))) << "libdbus loaded without a session bus";
  EXPECT_THAT(maps, Not(HasSubstr("libvarnelo_a11y.so")));
  Xdotool({"key", "Escape"});
  ExpectExitCode(0);
  EXPECT_EQ(tool_->result().errors.find("varnelo:"), std::string::npos) << tool_->result().errors;
  rmdir(folder);
}

}  // namespace
}  // namespace a11y_bus

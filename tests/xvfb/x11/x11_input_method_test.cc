// The X11 host with IBus and its pinyin engine, and with fcitx5 and its pinyin (through its
// IBus frontend), each on a private session: keys typed while text
// input is on go to the input method, its composition arrives as composition events, Space
// commits a Chinese character as text, and Esc cancels a composition without reaching the
// program. Without a daemon the keys are the program's as before (the other host tests).
// With IBus, a stand-in panel on the daemon's bus sees where the candidate window goes: at
// the caret the host was given, following it. With a stand-in daemon of the tests' own, the
// answers a real one gives only by chance: late, never, or of the wrong shape.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/x11/x11_host.h"
#include "host/x11/x11_ibus.h"
#include "xvfb/x11/ibus_stand_in.h"
#include "xvfb/x11/ibus_test_panel.h"
#include "xvfb/x11/input_method_session.h"
#include "xvfb/x11/x11_host_fixture.h"
#include "xvfb/xvfb_server.h"

namespace host {
namespace {

using namespace std::chrono_literals;

constexpr int VK_ESCAPE = 0x1B;

using xvfb::Daemon;
using xvfb::IbusStandIn;

// The composition the events leave behind: the text of the last one (empty: none).
std::string LastCompositionIn(const std::vector<Event>& events) {
  std::string last;
  for (const Event& e : events) {
    if (e.type == Event::Type::kComposition) last = e.text;
  }
  return last;
}

// The X11 host on a display with an input method of the daemon TheDaemon() names running
// for it, the host's window focused and text input on.
class X11InputMethodOnDisplay : public xvfb::X11HostFixture {
 protected:
  virtual Daemon TheDaemon() const = 0;
  void SetUp() override {
    if (!xvfb::Server::Available() || !xvfb::IbusSession::Installed(TheDaemon())) {
      GTEST_SKIP() << xvfb::kDaemonMissing;
    }
    std::string error;
    ASSERT_TRUE(server_.Start(800, 600, &error)) << error;
    ASSERT_TRUE(session_.StartPinyin(TheDaemon(), &error)) << error;
    BeforeHost();
    if (HasFatalFailure()) return;
    // The host finds the daemon through the file the daemon writes for the display.
    unsetenv("IBUS_ADDRESS");
    host_ = X11Host::Create(&error);
    ASSERT_NE(host_, nullptr) << error;
    id_ = ShowFocusedWindow({100, 100, 300, 100});
    host_->StartTextInput({150, 120, 1, 14});
  }

  // Runs once the input method is up, before the host connects to it.
  virtual void BeforeHost() {}

  std::string LastComposition() const { return LastCompositionIn(seen_); }

  xvfb::IbusSession session_;
  WindowId id_ = 0;
};

class X11InputMethodTest : public X11InputMethodOnDisplay,
                           public ::testing::WithParamInterface<Daemon> {
 protected:
  Daemon TheDaemon() const override { return GetParam(); }
};

TEST_P(X11InputMethodTest, PinyinComposesCommitsAndCancels) {
  Xdotool({"key", "--delay", "80", "j", "i", "n", "g"});
  PumpFor(300ms);
  // The engine shows the syllable (fcitx5) or its best guess for it (IBus: 经, say).
  const std::string composing = LastComposition();
  ASSERT_FALSE(composing.empty()) << "no composition while typing jing";
  EXPECT_TRUE(Only(Event::Type::kTextInput).empty()) << "composing typed text";
  EXPECT_TRUE(Only(Event::Type::kKeyDown).empty()) << "the input method's keys reached the program";

  seen_.clear();
  Xdotool({"key", "space"});
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kTextInput; }));
  const std::string committed = Only(Event::Type::kTextInput).front().text;
  EXPECT_GE(committed.size(), 3u) << "not a Chinese character: " << committed;
  EXPECT_GE(static_cast<unsigned char>(committed[0]), 0xE4u) << committed;
  PumpFor(200ms);
  EXPECT_EQ(LastComposition(), "") << "the composition did not end with the commit";

  seen_.clear();
  Xdotool({"key", "--delay", "80", "j", "i"});
  ASSERT_TRUE(PumpUntil(
      [](const Event& e) { return e.type == Event::Type::kComposition && !e.text.empty(); }));
  Xdotool({"key", "Escape"});
  PumpFor(300ms);
  EXPECT_EQ(LastComposition(), "") << "Esc did not cancel the composition";
  for (const Event& e : Only(Event::Type::kKeyDown)) EXPECT_NE(e.key, VK_ESCAPE);
  EXPECT_TRUE(Only(Event::Type::kTextInput).empty());

  // With text input off the keys are the program's again.
  host_->StopTextInput();
  seen_.clear();
  Xdotool({"key", "j"});
  PumpFor(200ms);
  EXPECT_FALSE(Only(Event::Type::kKeyDown).empty());
  for (const Event& e : Only(Event::Type::kComposition)) EXPECT_EQ(e.text, "");
}

// The input method goes while "jing" is being composed: killed (its bus closes) or stopped
// (nothing answers). Its composition is dropped at once, or once the key it does not answer
// is past its time, and before that key reaches the program: an Esc is then the program's
// Esc (which ends the tool), not the end of a composition nobody shows any more. Typing goes
// on.
struct GoneCase {
  const char* name;
  Daemon daemon;
  int signal;
};
void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

class X11InputMethodGoneTest : public X11InputMethodOnDisplay,
                               public ::testing::WithParamInterface<GoneCase> {
 protected:
  Daemon TheDaemon() const override { return GetParam().daemon; }
  void TearDown() override {
    if (GetParam().signal == SIGSTOP && session_.DaemonPid() > 0) {
      kill(session_.DaemonPid(), SIGCONT);
    }
    X11InputMethodOnDisplay::TearDown();
  }
};

TEST_P(X11InputMethodGoneTest, DropsTheCompositionBeforeTheKeysGoOn) {
  Xdotool({"key", "--delay", "80", "j", "i", "n", "g"});
  ASSERT_TRUE(PumpUntil(
      [](const Event& e) { return e.type == Event::Type::kComposition && !e.text.empty(); }));
  PumpFor(300ms);
  seen_.clear();
  ASSERT_EQ(kill(session_.DaemonPid(), GetParam().signal), 0);
  PumpFor(200ms);
  Xdotool({"key", "Escape"});
  const auto bound = std::chrono::milliseconds(X11InputMethod::kAnswerMs) + 5s;
  ASSERT_TRUE(PumpUntil(
      [](const Event& e) { return e.type == Event::Type::kKeyDown && e.key == VK_ESCAPE; }, bound))
      << "Esc never reached the program";
  const auto esc = std::find_if(seen_.begin(), seen_.end(), [](const Event& e) {
    return e.type == Event::Type::kKeyDown && e.key == VK_ESCAPE;
  });
  EXPECT_EQ(LastCompositionIn(std::vector<Event>(seen_.begin(), esc)), "")
      << "the composition still showed as Esc reached the program";
  EXPECT_NE(std::find_if(seen_.begin(), esc,
                         [](const Event& e) { return e.type == Event::Type::kComposition; }),
            esc)
      << "the composition was never ended";

  seen_.clear();
  Xdotool({"key", "a"});
  ASSERT_TRUE(PumpUntil(
      [](const Event& e) { return e.type == Event::Type::kKeyUp && e.key == 'A'; }, bound));
  const std::vector<Event> text = Only(Event::Type::kTextInput);
  ASSERT_EQ(text.size(), 1u) << "typing stopped with the input method";
  EXPECT_EQ(text[0].text, "a");
  EXPECT_EQ(LastComposition(), "");
}

INSTANTIATE_TEST_SUITE_P(Ends, X11InputMethodGoneTest,
                         ::testing::Values(GoneCase{"IBusKilled", Daemon::kIbus, SIGKILL},
                                           GoneCase{"IBusStopped", Daemon::kIbus, SIGSTOP},
                                           GoneCase{"Fcitx5Killed", Daemon::kFcitx5, SIGKILL}),
                         [](const auto& info) { return std::string(info.param.name); });

// IBus tells its panel where the focused context's cursor is, in screen pixels; the panel
// puts the candidate window there.
class X11CandidateWindowTest : public X11InputMethodTest {
 protected:
  void BeforeHost() override {
    std::string error;
    ASSERT_TRUE(panel_.Start(std::getenv("IBUS_ADDRESS"), &error)) << error;
  }
  xvfb::IbusTestPanel panel_;
};

TEST_P(X11CandidateWindowTest, StandsAtTheCaretAndFollowsIt) {
  using Location = xvfb::IbusTestPanel::CursorLocation;
  auto at = [](const Location& expected) {
    return [expected](const Location& l) { return l == expected; };
  };
  // Where SetUp put the caret, once the input context has the focus.
  const Location first{150, 120, 1, 14};
  EXPECT_EQ(panel_.WaitForCursor(at(first), 5s), first);
  Xdotool({"key", "--delay", "80", "j", "i", "n", "g"});
  ASSERT_TRUE(PumpUntil(
      [](const Event& e) { return e.type == Event::Type::kComposition && !e.text.empty(); }));
  // The engine offers its candidates to the panel, which shows them at the caret.
  auto deadline = std::chrono::steady_clock::now() + 5s;
  bool shown = false;
  while (!shown && std::chrono::steady_clock::now() < deadline) {
    for (const auto& table : panel_.LookupTables()) {
      shown = shown || (table.visible && !table.candidates.empty());
    }
    PumpFor(50ms);
  }
  ASSERT_TRUE(shown) << "the panel was never given candidates to show";
  EXPECT_EQ(panel_.CursorLocations().back(), first);

  // The caret moves (the committed character, say), and later moves back with no key between:
  // the candidate window goes along each time.
  for (const Location& next : {Location{166, 120, 1, 14}, Location{166, 140, 1, 20}, first}) {
    host_->StartTextInput({next.x, next.y, next.width, next.height});
    EXPECT_EQ(panel_.WaitForCursor(at(next), 5s), next);
  }
  // The program moves its window: the caret, given in screen pixels before, goes with it
  // without the program giving it again.
  host_->SetWindowBounds(id_, {140, 130, 300, 100});
  const Location moved{first.x + 40, first.y + 30, first.width, first.height};
  EXPECT_EQ(panel_.WaitForCursor(at(moved), 5s), moved);
  // A caret of no width still gives the panel a rectangle it can stand a window beside.
  host_->StartTextInput({200, 130, 0, 0});
  EXPECT_EQ(panel_.WaitForCursor(at({200, 130, 1, 1}), 5s), (Location{200, 130, 1, 1}));
}

// The X11 host with the stand-in daemon on a session bus of the test's own.
class X11InputMethodStandInTest : public xvfb::X11HostFixture {
 protected:
  void SetUp() override {
    if (!xvfb::Server::Available() || !xvfb::OnPath("dbus-daemon")) {
      GTEST_SKIP() << xvfb::kDaemonMissing;
    }
    std::string error;
    ASSERT_TRUE(server_.Start(800, 600, &error)) << error;
    ASSERT_TRUE(session_.StartBus(&error)) << error;
    const std::string bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (StandInAtStart()) {
      ASSERT_TRUE(stand_in_.Start(bus, StartingPolicy(), &error)) << error;
    }
    // IBus's own clients find a daemon through this as well; the session puts it back.
    setenv("IBUS_ADDRESS", bus.c_str(), 1);
    host_ = X11Host::Create(&error);
    ASSERT_NE(host_, nullptr) << error;
    id_ = ShowFocusedWindow({100, 100, 300, 100});
    host_->StartTextInput({150, 120, 1, 14});
  }
  virtual IbusStandIn::Policy StartingPolicy() const = 0;
  // Whether the stand-in is there before the host starts; if not, nothing owns IBus's name.
  virtual bool StandInAtStart() const { return true; }

  // Pumps until the stand-in has answered `count` keys and the host has read the answers.
  void PumpUntilAnswered(int count) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (stand_in_.Answered() < count && std::chrono::steady_clock::now() < deadline) {
      PumpFor(50ms);
    }
    ASSERT_GE(stand_in_.Answered(), count) << "the stand-in was not offered the keys";
    PumpFor(300ms);
  }
  std::string LastComposition() const { return LastCompositionIn(seen_); }
  std::vector<int> KeysDown() const {
    std::vector<int> keys;
    for (const Event& e : Only(Event::Type::kKeyDown)) keys.push_back(e.key);
    return keys;
  }

  xvfb::IbusSession session_;
  IbusStandIn stand_in_;
  WindowId id_ = 0;
};

struct AnswerCase {
  const char* name;
  IbusStandIn::Policy policy;
  bool taken;  // the keys are the input method's
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class X11InputMethodAnswerTest : public X11InputMethodStandInTest,
                                 public ::testing::WithParamInterface<AnswerCase> {
  IbusStandIn::Policy StartingPolicy() const override { return GetParam().policy; }
};

// The host never waits for the input method's answer: a key it did not take reaches the
// program once, in the order typed, when the answer comes; a key it took never does. A click
// made while the answers are awaited is not held up behind them.
TEST_P(X11InputMethodAnswerTest, KeysAreTheProgramsOnceAndInOrderUnlessTaken) {
  Xdotool({"key", "--delay", "20", "n", "i"});
  Xdotool({"mousemove", "200", "150", "click", "1"});
  ASSERT_NO_FATAL_FAILURE(PumpUntilAnswered(4));  // two presses, two releases
  if (GetParam().taken) {
    EXPECT_EQ(LastComposition(), "ni");
    EXPECT_TRUE(KeysDown().empty()) << "the input method's keys reached the program";
    EXPECT_TRUE(Only(Event::Type::kTextInput).empty());
  } else {
    EXPECT_EQ(KeysDown(), (std::vector<int>{'N', 'I'}));
    EXPECT_EQ(Only(Event::Type::kKeyUp).size(), 2u);
    const std::vector<Event> text = Only(Event::Type::kTextInput);
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(text[0].text, "n");
    EXPECT_EQ(text[1].text, "i");
    EXPECT_EQ(LastComposition(), "");
  }
  if (GetParam().policy.delay > 0ms) {
    auto first_of_keys = std::find_if(seen_.begin(), seen_.end(), [](const Event& e) {
      return e.type == Event::Type::kKeyDown || e.type == Event::Type::kComposition;
    });
    auto click = std::find_if(seen_.begin(), seen_.end(),
                              [](const Event& e) { return e.type == Event::Type::kMouseDown; });
    ASSERT_NE(click, seen_.end());
    EXPECT_LT(click, first_of_keys) << "the host waited for the input method's answers";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, X11InputMethodAnswerTest,
    ::testing::Values(AnswerCase{"TakenLate", {IbusStandIn::Answer::kTakeLetters, 1000ms}, true},
                      AnswerCase{"RefusedLate", {IbusStandIn::Answer::kTakeNothing, 1000ms}, false},
                      AnswerCase{"NotABoolean", {IbusStandIn::Answer::kNotABoolean, 0ms}, false},
                      AnswerCase{"AnError", {IbusStandIn::Answer::kError, 0ms}, false}),
    [](const auto& info) { return std::string(info.param.name); });

class X11SilentInputMethodTest : public X11InputMethodStandInTest {
  IbusStandIn::Policy StartingPolicy() const override { return {IbusStandIn::Answer::kNever, 0ms}; }
};

// An input method that stops answering costs one bounded wait: the key is the program's when
// its time is up, and later keys are not offered to it until it speaks again.
TEST_F(X11SilentInputMethodTest, CostsOneBoundedWaitUntilItAnswersAgain) {
  const auto bound = std::chrono::milliseconds(X11InputMethod::kAnswerMs) + 5s;
  Xdotool({"key", "a"});
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kKeyUp; }, bound))
      << "a key the input method never answered did not reach the program";
  Xdotool({"key", "b"});
  ASSERT_TRUE(PumpUntil(
      [](const Event& e) { return e.type == Event::Type::kKeyUp && e.key == 'B'; }, bound));
  EXPECT_EQ(KeysDown(), (std::vector<int>{'A', 'B'}));
  for (const IbusStandIn::Offered& offered : stand_in_.OfferedKeys()) {
    EXPECT_NE(offered.keysym, static_cast<std::uint32_t>('b'))
        << "offered to a silent input method";
  }

  // It answers the keys it held (too late: they were the program's), and is offered keys
  // again; it now takes letters.
  stand_in_.SetPolicy({IbusStandIn::Answer::kTakeNothing, 0ms});
  ASSERT_NO_FATAL_FAILURE(PumpUntilAnswered(2));
  stand_in_.SetPolicy({IbusStandIn::Answer::kTakeLetters, 0ms});
  seen_.clear();
  Xdotool({"key", "n"});
  ASSERT_NO_FATAL_FAILURE(PumpUntilAnswered(4));
  EXPECT_EQ(LastComposition(), "n");
  EXPECT_TRUE(KeysDown().empty());
}

class X11LateInputMethodTest : public X11InputMethodStandInTest {
 protected:
  IbusStandIn::Policy StartingPolicy() const override {
    return {IbusStandIn::Answer::kTakeLetters, 0ms};
  }
  bool StandInAtStart() const override { return false; }
};

// An input method started after the program (a session whose input method comes up late) is
// used once the field next takes the focus.
TEST_F(X11LateInputMethodTest, IsUsedFromTheFieldsNextFocus) {
  Xdotool({"key", "a"});
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kKeyUp; }));
  EXPECT_EQ(KeysDown(), std::vector<int>{'A'});

  std::string error;
  ASSERT_TRUE(stand_in_.Start(std::getenv("DBUS_SESSION_BUS_ADDRESS"), StartingPolicy(), &error))
      << error;
  // The host looks for one at most so often; the field loses the focus and takes it again.
  PumpFor(std::chrono::milliseconds(X11Host::kInputMethodLookMs) + 200ms);
  host_->StopTextInput();
  host_->StartTextInput({150, 120, 1, 14});
  seen_.clear();
  Xdotool({"key", "n"});
  ASSERT_NO_FATAL_FAILURE(PumpUntilAnswered(2));
  EXPECT_EQ(LastComposition(), "n");
  EXPECT_TRUE(KeysDown().empty()) << "the key went past the input method";
}

// A daemon whose bus takes the connection and then never answers (stopped, or hung) costs the
// host a bounded wait as it connects, and the keys are the program's.
using X11HungInputMethodTest = xvfb::X11HostFixture;
TEST_F(X11HungInputMethodTest, CostsABoundedWait) {
  char folder[] = "/tmp/varnelo-hung-bus-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/bus";
  // A socket that is listened on and never read: connecting succeeds, and nothing answers.
  const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listening, 4), 0);
  xvfb::ScopedEnv ibus("IBUS_ADDRESS", ("unix:path=" + path).c_str());

  StartDisplay(800, 600);
  if (HasFatalFailure() || IsSkipped()) return;
  const auto before = std::chrono::steady_clock::now();
  ShowFocusedWindow({100, 100, 300, 100});  // the first frame, then the input method
  host_->StartTextInput({150, 120, 1, 14});
  Xdotool({"key", "a"});
  ASSERT_TRUE(PumpUntil([](const Event& e) { return e.type == Event::Type::kKeyUp; }));
  EXPECT_LT(std::chrono::steady_clock::now() - before, 10s) << "the wait has no bound";
  EXPECT_EQ(Only(Event::Type::kKeyDown).size(), 1u);
  close(listening);
  unlink(path.c_str());
  rmdir(folder);
}

INSTANTIATE_TEST_SUITE_P(Daemons, X11CandidateWindowTest, ::testing::Values(Daemon::kIbus),
                         [](const auto&) { return "IBus"; });

INSTANTIATE_TEST_SUITE_P(Daemons, X11InputMethodTest,
                         ::testing::Values(Daemon::kIbus, Daemon::kFcitx5),
                         [](const auto& info) { return xvfb::DaemonName(info.param); });

}  // namespace
}  // namespace host

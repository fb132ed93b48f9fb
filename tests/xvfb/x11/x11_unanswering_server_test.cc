// The built varnelo on a private Xvfb that stops answering in the middle of a call that waits
// on it inside a library (xcb's connection set-up and BIG-REQUESTS, xkbcommon's reads of the
// keyboard, at start and after a layout change): the program must end within the host's
// watchdog limit with one line on standard error and -1, not hang. A preloaded library stops
// the server (SIGSTOP) just before the call; the test lets it go on (SIGCONT) and ends it.
// The same for what the host writes while the server has stopped reading: requests fill the
// socket, and a write waits on it. And SIGTERM while the program waits in one of those calls.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/x11/x11_host.h"
#include "xvfb/xvfb_server.h"

namespace {

using namespace std::chrono_literals;
using host::PixelsView;
using host::WindowId;
using host::X11Host;

// The watchdog's limit, and as much again for a slow machine: beyond that it hangs.
constexpr auto kEndsWithin = std::chrono::milliseconds(2 * X11Host::kServerCallTimeoutMs + 5000);

// One line, in the form of every line a program writes there: the program's name, then what
// happened.
bool OneLineSaying(const std::string& said, const std::string& program, const std::string& what) {
  return said.rfind(program + ": ", 0) == 0 && said.back() == '\n' &&
         std::count(said.begin(), said.end(), '\n') == 1 && said.find(what) != std::string::npos;
}

constexpr const char* kWhileReadingTheKeyboard = "while the keyboard map was read";

struct StopCase {
  const char* name;
  const char* function;  // the server stops just before this call...
  int call;              // ...the call-th one
  bool layout_changes;   // the layout is switched until the server stops
  const char* said;      // what the line says the program was doing
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

const StopCase kCases[] = {
    {"Connecting", "xcb_connect", 1, false, "while the program connected to it"},
    {"AskingTheRequestLength", "xcb_get_maximum_request_length", 1, false,
     "while the program started"},
    // Forty atoms asked at once: one wait for them all, not one each.
    {"InterningTheAtoms", "xcb_intern_atom", 1, false, "while the program started"},
    {"SettingUpXkb", "xkb_x11_setup_xkb_extension", 1, false, kWhileReadingTheKeyboard},
    {"FindingTheKeyboard", "xkb_x11_get_core_keyboard_device_id", 1, false,
     kWhileReadingTheKeyboard},
    {"ReadingTheKeymap", "xkb_x11_keymap_new_from_device", 1, false, kWhileReadingTheKeyboard},
    {"ReadingTheKeyboardState", "xkb_x11_state_new_from_device", 1, false,
     kWhileReadingTheKeyboard},
    {"ReadingTheKeymapAfterALayoutChange", "xkb_x11_keymap_new_from_device", 2, true,
     kWhileReadingTheKeyboard},
};

// Whether the process is stopped (state T in /proc).
bool Stopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t name_end = line.rfind(')');
  return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'T';
}

class X11UnansweringServerTest : public ::testing::TestWithParam<StopCase> {
 protected:
  void TearDown() override {
    // A stopped server neither ends nor lets its clients end: it goes on first.
    if (server_.running()) kill(server_.pid(), SIGCONT);
    layout_switches_.clear();
    tool_.reset();
    server_.Stop();
  }

  // Starts Xvfb and the built tool on it with the shim, and returns once the server has
  // stopped just before the case's call (a fatal failure, or a skip, otherwise).
  void StartUntilTheServerStops(const StopCase& c) {
#if defined(VARNELO_PATH) && defined(STOPPING_SHIM_PATH)
    if (!xvfb::Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
    if (c.layout_changes && !xvfb::OnPath("setxkbmap"))
      GTEST_SKIP() << "setxkbmap is not installed";
    std::string error;
    ASSERT_TRUE(server_.Start(1024, 768, &error)) << error;

    // The tool's environment, for it alone (what this test starts later, setxkbmap, runs
    // without the shim): the shim first (the debug build's AddressSanitizer wants to come first
    // in the library list, and is told not to mind).
    {
      xvfb::ScopedEnv asan("ASAN_OPTIONS", "verify_asan_link_order=0",
                           xvfb::ScopedEnv::Mode::kAppend);
      xvfb::ScopedEnv preload("LD_PRELOAD", STOPPING_SHIM_PATH);
      xvfb::ScopedEnv server_pid("STOPPING_SHIM_SERVER_PID", std::to_string(server_.pid()).c_str());
      xvfb::ScopedEnv function("STOPPING_SHIM_FUNCTION", c.function);
      xvfb::ScopedEnv call("STOPPING_SHIM_CALL", std::to_string(c.call).c_str());
      tool_ = std::make_unique<xvfb::Background>(std::vector<std::string>{VARNELO_PATH}, "",
                                                 xvfb::ErrorOutput::kCaptured);
    }
    ASSERT_GT(tool_->pid(), 0) << "cannot start " << VARNELO_PATH;

    // The server stops once the program makes the call; with a layout change, the layout is
    // switched (once the program reads the keyboard, each switch makes it read it again).
    auto deadline = std::chrono::steady_clock::now() + 30s;
    int switches = 0;
    while (!Stopped(server_.pid())) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline)
          << "the program never called " << c.function << " (call " << c.call << ")";
      ASSERT_FALSE(tool_->Finished())
          << "the program ended before the server stopped: " << tool_->result().errors;
      if (c.layout_changes) {
        layout_switches_.push_back(std::make_unique<xvfb::Background>(
            std::vector<std::string>{"setxkbmap", switches++ % 2 == 0 ? "de" : "us"}));
        for (int i = 0; i < 40 && !Stopped(server_.pid()) && !layout_switches_.back()->Finished();
             ++i) {
          std::this_thread::sleep_for(25ms);
        }
        std::this_thread::sleep_for(200ms);
      } else {
        std::this_thread::sleep_for(10ms);
      }
    }
#endif
  }

  xvfb::Server server_;
  std::unique_ptr<xvfb::Background> tool_;
  std::vector<std::unique_ptr<xvfb::Background>> layout_switches_;
};

TEST_P(X11UnansweringServerTest, TheProgramEndsWithOneLineAndMinusOne) {
#if !defined(VARNELO_PATH) || !defined(STOPPING_SHIM_PATH)
  GTEST_SKIP() << "varnelo is not built in this configuration";
#else
  const StopCase& c = GetParam();
  StartUntilTheServerStops(c);
  if (HasFatalFailure() || IsSkipped()) return;
  ASSERT_TRUE(tool_->WaitFinished(kEndsWithin))
      << "the program hangs on a server that stopped answering in " << c.function;
  EXPECT_EQ(tool_->result().exit_code, 255) << "varnelo did not end with -1 (a signal?)";
  EXPECT_TRUE(
      OneLineSaying(tool_->result().errors, "varnelo", std::string("stopped answering ") + c.said))
      << tool_->result().errors;
#endif
}

INSTANTIATE_TEST_SUITE_P(Calls, X11UnansweringServerTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// SIGTERM while the program waits in such a call once it runs (reading the keyboard, which it
// does after its first frame): it ends in order with 0 within half a second of the signal,
// rather than at the watchdog's limit with -1, and says nothing of a lost display.
class X11UnansweringServerSigtermTest : public X11UnansweringServerTest {};

TEST_P(X11UnansweringServerSigtermTest, EndsTheProgramInOrderWithZero) {
#if !defined(VARNELO_PATH) || !defined(STOPPING_SHIM_PATH)
  GTEST_SKIP() << "varnelo is not built in this configuration";
#else
  StartUntilTheServerStops(GetParam());
  if (HasFatalFailure() || IsSkipped()) return;
  ASSERT_EQ(kill(tool_->pid(), SIGTERM), 0);
  ASSERT_TRUE(tool_->WaitFinished(kEndsWithin)) << "SIGTERM did not end the program";
  EXPECT_EQ(tool_->result().exit_code, 0) << tool_->result().errors;
  EXPECT_EQ(tool_->result().errors.find("stopped answering"), std::string::npos)
      << tool_->result().errors;
#endif
}

// The calls the running program makes.
std::vector<StopCase> WhileRunning() {
  std::vector<StopCase> running;
  for (const StopCase& c : kCases) {
    if (std::string(c.said) == kWhileReadingTheKeyboard) running.push_back(c);
  }
  return running;
}

INSTANTIATE_TEST_SUITE_P(Calls, X11UnansweringServerSigtermTest,
                         ::testing::ValuesIn(WhileRunning()),
                         [](const auto& info) { return std::string(info.param.name); });

// Writes to a server that has stopped reading: many short requests (each flushed), and
// requests larger than xcb's buffer, which xcb writes at once.
struct WriteCase {
  const char* name;
  void (*send)(X11Host& host, WindowId id);
  std::vector<std::string> xvfb_args;
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

const WriteCase kWrites[] = {
    {"ShortRequests",
     [](X11Host& host, WindowId id) {
       const std::string title(1000, 'x');
       for (int i = 0; i < 100000; ++i) host.SetWindowTitle(id, title + std::to_string(i));
     },
     {}},
    {"LargeRequests",
     [](X11Host& host, WindowId id) {
       std::vector<std::uint32_t> pixels(256 * 256, 0xFF336699);
       const PixelsView big{pixels.data(), 256, 256, 256 * 4};
       const PixelsView small{pixels.data(), 16, 16, 256 * 4};
       for (int i = 0; i < 1000; ++i) host.SetWindowIcons(id, big, small);
     },
     {}},
    // Without MIT-SHM the frames go out in PutImage requests.
    {"FramesWithoutSharedMemory",
     [](X11Host& host, WindowId id) {
       std::vector<std::uint32_t> pixels(200 * 100, 0xFF336699);
       const PixelsView frame{pixels.data(), 200, 100, 200 * 4};
       const host::Rect all{0, 0, 200, 100};
       for (int i = 0; i < 10000; ++i) host.Present(id, frame, &all, 1);
     },
     {"-extension", "MIT-SHM"}},
};

class X11HostWritingToAStoppedServerTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(X11HostWritingToAStoppedServerTest, EndsTheProcessWithOneLineAndMinusOne) {
  if (!xvfb::Server::Available()) GTEST_SKIP() << "Xvfb is not installed (make test installs it)";
  xvfb::Server server;
  std::string error;
  ASSERT_TRUE(server.Start(800, 600, &error, 24, GetParam().xvfb_args)) << error;
  // The host runs in a child process, which the test can kill if it hangs.
  int ready[2];
  int go[2];
  int errors[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(errors), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(errors[1], 2);
    std::unique_ptr<X11Host> host = X11Host::Create(&error);
    if (host == nullptr) _exit(10);
    const WindowId id =
        host->CreateWindow(host::WindowSpec{{10, 10, 200, 100}, "w", host::WindowRole::kNormal});
    host->ShowWindow(id, true);
    // The first frame, and the keyboard set up after it, go before the server stops.
    std::vector<std::uint32_t> pixels(200 * 100, 0xFF808080);
    const host::Rect all{0, 0, 200, 100};
    host->Present(id, PixelsView{pixels.data(), 200, 100, 200 * 4}, &all, 1);
    host::Event event;
    host->WaitEvent(&event, 100);
    char byte = 0;
    if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(11);
    GetParam().send(*host, id);
    _exit(12);  // everything was sent: the server was not stopped
  }
  close(errors[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child could not open its window";
  ASSERT_EQ(kill(server.pid(), SIGSTOP), 0);
  ASSERT_EQ(write(go[1], &byte, 1), 1);

  int status = 0;
  const bool done = xvfb::ReapChild(child, kEndsWithin, &status);
  kill(server.pid(), SIGCONT);
  server.Stop();
  std::string said;
  char buffer[512];
  ssize_t n = 0;
  while ((n = read(errors[0], buffer, sizeof buffer)) > 0) said.append(buffer, n);
  for (int fd : {ready[0], ready[1], go[0], go[1], errors[0]}) close(fd);
  ASSERT_TRUE(done) << "the host hangs writing to a server that stopped reading";
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_TRUE(OneLineSaying(said, program_invocation_short_name,
                            std::string("stopped answering ") + X11Host::kWhileSending))
      << said;
}

INSTANTIATE_TEST_SUITE_P(Writes, X11HostWritingToAStoppedServerTest, ::testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

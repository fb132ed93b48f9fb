// A private input-method session for tests: its own HOME and runtime folder, its own session
// bus (dbus-daemon), and either ibus-daemon with the engine the test asks for or fcitx5 with
// its pinyin (which serves IBus clients through its IBus frontend), started for the test's X
// display and ended by their process ids. The variables that point clients at them are set
// in this process, for the host under test and the programs it starts, as a desktop
// session's start-up sets them: the bus, IBUS_ADDRESS for IBus, and XMODIFIERS naming the
// input method (the X11 host speaks IBus's protocol to both daemons).
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "xvfb/xvfb_server.h"

namespace xvfb {

// The input methods the tests type Chinese through, each with its pinyin: IBus with
// ibus-libpinyin, fcitx5 with fcitx5-chinese-addons.
enum class Daemon { kIbus, kFcitx5 };
// "IBus" or "Fcitx5", for the tests' names.
inline const char* DaemonName(Daemon daemon) { return daemon == Daemon::kIbus ? "IBus" : "Fcitx5"; }
inline void PrintTo(Daemon daemon, std::ostream* os) { *os << DaemonName(daemon); }
// What a test that needs a daemon the machine lacks says as it skips.
constexpr const char* kDaemonMissing =
    "the input method is not installed (make test installs ibus, ibus-libpinyin, fcitx5 and "
    "fcitx5-chinese-addons)";

class IbusSession {
 public:
  IbusSession() = default;
  ~IbusSession();
  IbusSession(const IbusSession&) = delete;
  IbusSession& operator=(const IbusSession&) = delete;

  // Whether ibus-daemon, dbus-daemon and the engine's program are installed.
  static bool Available(const std::string& engine_program);
  // Starts both daemons and selects `engine`; false with *error when they do not come up.
  bool Start(const std::string& engine, std::string* error);
  // Whether fcitx5 and its Chinese addons are installed.
  static bool Fcitx5Available();
  // Starts the session bus and fcitx5 with pinyin as its only input method; with its own
  // candidate window (the classic user interface, an X window named "Fcitx5 Input Window")
  // when asked, and with no window of its own otherwise.
  bool StartFcitx5(std::string* error, bool candidate_window = false);
  // The daemon and its pinyin: installed, and started (candidate_window as for fcitx5).
  static bool Installed(Daemon daemon);
  bool StartPinyin(Daemon daemon, std::string* error, bool candidate_window = false);
  // The session and its bus alone, without an input method (one of the test's own may take
  // IBus's name on it); false with *error when the bus does not come up.
  bool StartBus(std::string* error);
  // The input method's process (ibus-daemon, or fcitx5), for a test that kills or stops it;
  // -1 before one is started.
  pid_t DaemonPid() const { return daemon_ ? daemon_->pid() : -1; }

 private:
  std::string folder_;
  // The environment's values before the session set its own (none: unset), put back at its
  // end.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  std::unique_ptr<Background> bus_;
  std::unique_ptr<Background> daemon_;
};

}  // namespace xvfb

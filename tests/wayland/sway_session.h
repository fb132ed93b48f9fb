// A private sway session for the tests of Chinese input and of scales on Wayland: sway's
// headless backend (pixman) in a runtime folder of its own, offering text-input-v3 and the
// input-method protocol fcitx5 speaks, with fcitx5 and its pinyin as the input method, and
// outputs made and scaled at the test's command. sway refuses to run as root,
// so a test run as root runs it as the unprivileged user nobody (which can connect to
// nothing of root's; root's programs connect to it as ever). Keys are typed through a virtual
// keyboard (wtype), the screen read back with grim, and the windows' places asked of sway
// (swaymsg).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/headless/headless_host.h"
#include "weston_session.h"
#include "xvfb/xvfb_server.h"

namespace wayland_test {

class SwaySession {
 public:
  SwaySession() = default;
  SwaySession(const SwaySession&) = delete;
  SwaySession& operator=(const SwaySession&) = delete;
  // Ends the input method and sway, and puts the environment back as it was.
  ~SwaySession();

  // Why the session cannot be had here (sway, fcitx5 with pinyin, wtype, grim or swaymsg
  // missing), or empty when it can.
  static std::string Unavailable();

  // Starts sway with one output (HEADLESS-1) of this size and, unless told otherwise, fcitx5
  // on it, and points WAYLAND_DISPLAY and XDG_RUNTIME_DIR of this process, and of the programs
  // it starts, at it; DISPLAY is removed. False with *error when either does not come up.
  enum class InputMethod { kFcitx5, kNone };
  bool Start(int width, int height, std::string* error,
             InputMethod input_method = InputMethod::kFcitx5);
  // Runs a sway command (swaymsg): true when sway carried it out.
  bool Command(const std::string& command);

  // Where sway shows the window with this title: false while there is none.
  bool Shown(const std::string& title, View* view);
  bool WaitForView(const std::string& title, View* view);
  // Types through the virtual keyboard: text as keys, or one key by its name (Escape, space).
  bool Type(const std::string& text);
  bool Key(const std::string& name);
  // An output (all of them when empty) in its own pixels, opaque; empty (and *error) when it
  // cannot be read.
  host::Image Screenshot(std::string* error, const std::string& output = "");

 private:
  void SetEnv(const char* name, const char* value);
  // The command as the session's user runs it (root: as nobody).
  std::vector<std::string> AsUser(std::vector<std::string> argv) const;

  std::string folder_;
  std::string runtime_;
  std::unique_ptr<xvfb::Background> sway_;
  std::unique_ptr<xvfb::Background> fcitx5_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
};

}  // namespace wayland_test

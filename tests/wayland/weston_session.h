// A private Wayland session for the tests: weston's headless backend drawing with pixman on a
// socket in a runtime folder of its own, with no X display, and an input seat that the tests'
// weston module (compositor/test_seat.c) adds and works on the test's commands.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/headless/headless_host.h"
#include "xvfb/xvfb_server.h"

namespace wayland_test {

// Where the compositor has put a toplevel's surface, in screen pixels.
struct View {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class WestonSession {
 public:
  WestonSession() = default;
  WestonSession(const WestonSession&) = delete;
  WestonSession& operator=(const WestonSession&) = delete;
  // Stops the compositor and puts the environment back as it was.
  ~WestonSession();

  // Why the session cannot be had here (weston, its screenshooter or the seat module
  // missing), or empty when it can.
  static std::string Unavailable();

  // What the compositor is started with: the tests' seat (whose commands the methods below
  // send), or no input seat at all, as a compositor for a display nobody types on; and the
  // output's integer scale.
  // With the seat, the module can also offer the fractional scale protocol, preferring this
  // scale (in 120ths: 180 is 150 %) for every surface until PreferScale says another (0: not
  // offered, as weston 10 offers it not), text-input-v3 with no input method behind it, and
  // xdg-activation, granting only tokens made for the seat's latest input.
  struct Options {
    bool seat = true;
    int scale = 1;
    int fractional_scale = 0;
    bool text_input = false;
    bool activation = false;
  };
  // Starts weston with one output of this size, and points WAYLAND_DISPLAY and
  // XDG_RUNTIME_DIR of this process, and of the programs it starts, at it; DISPLAY is
  // removed. False with *error when weston does not come up.
  bool Start(int width, int height, std::string* error, Options options);
  bool Start(int width, int height, std::string* error) {
    return Start(width, height, error, Options{});
  }

  // Whether a mapped toplevel has this title (a menu's is empty), with its view in *view
  // where that is not null.
  bool Shown(const std::string& title, View* view = nullptr);
  // Waits until a mapped toplevel has this title: true with its view, false after `limit`.
  bool WaitForView(const std::string& title, View* view,
                   std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Presses and releases keys on the seat's keyboard: evdev codes, each pressed in order
  // and released in reverse (a chord such as Shift+A is {KEY_LEFTSHIFT, KEY_A}).
  bool Chord(const std::vector<int>& keys);
  // One key down, or up again, alone (a key held while time passes).
  bool Press(int key);
  bool Release(int key);
  bool MovePointer(int x, int y);
  // Presses or lets go of a pointer button where the pointer is (BTN_LEFT, ...).
  bool Button(int button, bool press);
  // Moves the pointer to (x, y) on the screen and clicks this button there (BTN_LEFT, ...).
  bool Click(int x, int y, int button);
  // Turns the wheel where the pointer is: notches towards the user (negative: away).
  bool Wheel(int notches);
  // Presses the left button at (x0, y0), moves the pointer to (x1, y1) and releases it.
  bool Drag(int x0, int y0, int x1, int y1);
  // Types ASCII letters (capitals with Shift), digits and spaces, one key at a time.
  bool Type(const std::string& text);
  // Asks the toplevel with this title to close (xdg_toplevel.close); false when there is
  // none.
  bool Close(const std::string& title);
  // Makes the clipboard a source of the compositor's own, holding the text `count` times and
  // serving it by `mode` ("once", "trickle" or "endless": see compositor/test_seat.c).
  bool Offer(const std::string& mode, long count, const std::string& text);
  // How many lines the seat has printed, asked or not, that begin with these words ("asked",
  // "reader gone").
  int Said(const std::string& words);

  // The scale the compositor prefers from now on (Options::fractional_scale), sent at once to
  // every surface on the screen that asked for one (a surface is told once it has shown its
  // first buffer).
  bool PreferScale(int scale120);
  // What a toplevel's surface (a menu's: "") showed at its latest commit, as the compositor
  // has it: a surface that asked for a fractional scale only.
  struct Buffer {
    int width = 0;  // the buffer's pixels
    int height = 0;
    int destination_width = -1;  // the viewport's destination, -1 for none
    int destination_height = -1;
    int buffer_scale = 1;
    host::Image pixels;  // opaque
  };
  bool LastBuffer(const std::string& title, Buffer* buffer);
  // What the newest text input last committed (Options::text_input): enabled, and the cursor
  // rectangle in the surface's own coordinates. False when no client has made one.
  struct TextInput {
    bool enabled = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
  };
  bool LastTextInput(TextInput* state);

  // What the clients asked of xdg-activation (Options::activation), in the order they asked:
  // each token as it was made, and each activation with the token it was asked with (see
  // compositor/test_activation.c).
  struct Token {
    std::string input;  // the token's serial: "key", "button", "enter", "stale" or "none"
    std::string app_id;
    std::string from;  // the title of the surface it was made with, "-" for none
  };
  struct Activation {
    bool granted = false;
    // As Token::input, "launch" for a launcher's token, or "unknown" for one never handed out.
    std::string input;
    std::string app_id;
    std::string from;
    std::string to;  // the title of the surface to be activated
  };
  std::vector<Token> Tokens();
  std::vector<Activation> Activations();
  // Waits until the clients have asked for this many activations: false after `limit`.
  bool WaitForActivations(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Whether the compositor refuses every token from now on, as one whose focus stealing
  // prevention refuses all does.
  bool RefuseActivations(bool refuse);
  // A launcher's token, made by the compositor for a program it starts (granted once); empty
  // when it cannot be had.
  std::string LaunchToken();
  // The title of the toplevel with the seat's keyboard; empty for none (or an untitled one).
  std::string KeyboardFocus();
  // Waits until the toplevel titled `title` has the keyboard: false after `limit`.
  bool WaitForKeyboard(const std::string& title,
                       std::chrono::milliseconds limit = std::chrono::seconds(10));

  // The whole output as weston's screenshooter reads it back from the renderer, opaque; an empty
  // image (and *error) when it cannot.
  host::Image Screenshot(std::string* error);

  // Kills weston at once (SIGKILL), as a compositor that crashes ends.
  void Kill();
  // Stops weston (SIGSTOP), as a compositor that hangs stops answering, and lets it go on.
  void Freeze();
  void Thaw();

  // weston's own log, for failure messages.
  std::string Log() const;
  const std::string& folder() const { return folder_; }

 private:
  // One start of weston, and with the seat module its desktop shell drawn.
  bool StartOnce(int width, int height, std::string* error, const Options& options);
  // Sends one command line to the seat module and waits for its answer: the first line it
  // prints afterwards that begins with one of `answers`; empty after a while.
  std::string Ask(const std::string& command, const std::vector<std::string>& answers);
  // The tab-separated fields after `first` of every line weston has printed that begins with it.
  std::vector<std::vector<std::string>> Lines(const std::string& first) const;
  void SetEnv(const char* name, const char* value);

  std::string folder_;
  std::string fifo_;
  int commands_ = -1;
  size_t read_to_ = 0;  // how much of weston's output the answers have used
  std::unique_ptr<xvfb::Background> weston_;
  std::vector<std::pair<std::string, std::unique_ptr<std::string>>> saved_env_;
};

}  // namespace wayland_test

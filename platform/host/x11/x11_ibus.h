// The X11 host's input method: IBus, spoken to over its own bus as its own clients do, when
// an ibus-daemon runs for this display (IBUS_ADDRESS, or the address file the daemon writes
// for the display). Nothing is started: without a running daemon there is no input method,
// and keys go through the keyboard and its compose table as before.
//
// Keys go to the input method while text input is on; those it takes come back as its
// composition (pre-edit) and its committed text. Every call waits with a bound, and a reply
// or signal of an unexpected shape is ignored. Left out: fcitx5's own protocol (fcitx5 serves
// IBus clients through its IBus frontend), surrounding text, and the input method's own
// property panel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"

struct DBusConnection;

namespace host {

class X11InputMethod {
 public:
  // Connects to the daemon for the X display `display` (DISPLAY's value); null when none runs.
  static std::unique_ptr<X11InputMethod> Connect(const std::string& display);
  ~X11InputMethod();
  X11InputMethod(const X11InputMethod&) = delete;
  X11InputMethod& operator=(const X11InputMethod&) = delete;

  // The descriptor to wait on beside the X connection's; -1 when the bus is gone.
  int fd() const;
  // Offers a key to the input method (keysym, X key code, X modifier state); true when it
  // took it.
  bool ProcessKey(std::uint32_t keysym, std::uint32_t keycode, std::uint32_t state, bool release);
  void FocusIn(const Rect& caret);
  void FocusOut();
  void SetCaret(const Rect& caret);

  struct Output {
    bool commit = false;  // committed text; otherwise the new composition (empty: none)
    std::string text;     // UTF-8
    int cursor = 0;       // in the composition, in characters
  };
  // What the input method sent since the last call, in order.
  std::vector<Output> Take();

 private:
  X11InputMethod() = default;
  void Read();
  void Call(const char* method, int first_type, ...);

  DBusConnection* connection_ = nullptr;
  std::string context_;  // the input context's object path
  bool focused_ = false;
  Rect caret_;
  std::vector<Output> output_;
};

}  // namespace host

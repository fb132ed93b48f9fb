// The X11 host's input method: IBus, spoken to over its own bus as its own clients do, when
// an ibus-daemon runs for this display (IBUS_ADDRESS, or the address file the daemon writes
// for the display). Nothing is started: without a running daemon there is no input method,
// and keys go through the keyboard and its compose table as before (the host looks again as
// the field takes the focus, for a daemon started later or started again).
//
// Keys go to the input method while text input is on, without waiting for its answer; those
// it takes come back as its composition (pre-edit) and its committed text, and those it does
// not as answers, so the host hands them to the program in their order. Every call that
// waits has a bound, and a reply or signal of an unexpected shape is ignored. An input method
// that goes away (its bus closes, or the owner of IBus's name on a bus that stays leaves it)
// or stops answering takes its composition with it: nobody else would ever end it. Left out:
// fcitx5's own protocol (fcitx5 serves IBus clients through its IBus frontend), surrounding
// text, and the input method's own property panel.
#pragma once

#include <cstdint>
#include <deque>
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

  // Whether the bus is still there (a daemon that ends or starts again closes it), and IBus's
  // name still has the owner it had.
  bool Connected() const;
  // The descriptor to wait on beside the X connection's; -1 when the bus is gone.
  int fd() const;
  // Offers a key to the input method (keysym, X key code, X modifier state) and returns at
  // once: the answer comes from Take(), under the number returned here. 0 when the key is
  // not offered (the bus is gone, or the input method left a key unanswered and has said
  // nothing since): the key is the program's.
  std::uint32_t OfferKey(std::uint32_t keysym, std::uint32_t keycode, std::uint32_t state,
                         bool release);
  void FocusIn(const Rect& caret);
  void FocusOut();
  void SetCaret(const Rect& caret);

  struct Output {
    // kEnded: the input method is gone, or has left a key unanswered past its time, while
    // its composition showed; the composition ends now, ahead of the keys that wait for
    // its answers, which are the program's.
    enum class Kind { kComposition, kCommit, kAnswer, kEnded };
    Kind kind = Kind::kComposition;
    std::string text;       // UTF-8: the new composition (empty: none), or the committed text
    int cursor = 0;         // in the composition, in characters
    std::uint32_t key = 0;  // kAnswer: the number OfferKey gave the key
    bool taken = false;     // kAnswer: the input method took the key (it is not the program's)
  };
  // What the input method sent since the last call, in order. A key it has not answered
  // within kAnswerMs, or when the bus goes, is answered here as not taken.
  std::vector<Output> Take();
  // Milliseconds until the oldest unanswered key's time is up; -1 when no key waits.
  int MsUntilAnswerDue() const;
  // An input method loading its dictionaries answers the first key late (a second and more,
  // on a machine just started); one that has stopped never does.
  static constexpr int kAnswerMs = 3000;

 private:
  X11InputMethod() = default;
  void Read();
  void Call(const char* method, int first_type, ...);
  // Answers every key offered and not yet answered, as not taken.
  void GiveUpOffered(bool silent_input_method);

  struct Offered {
    std::uint32_t serial;  // the call's, which its answer names
    std::uint64_t due;     // monotonic milliseconds
  };

  DBusConnection* connection_ = nullptr;
  std::string context_;  // the input context's object path
  bool focused_ = false;
  Rect caret_;
  std::vector<Output> output_;
  std::deque<Offered> offered_;  // oldest first
  // A key went unanswered and nothing has come since: keys are not offered.
  bool silent_ = false;
  bool composing_ = false;  // the last composition it sent is not empty
  // IBus's name lost its owner on the bus (fcitx5, which serves it on the session bus, has
  // ended): the context went with it, though the bus is still there.
  bool owner_gone_ = false;
};

}  // namespace host

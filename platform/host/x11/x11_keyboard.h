// The X11 host's keyboard: the server's keymap through xkbcommon (reloaded when the layout
// changes), the locale's compose table for dead keys and Compose sequences, and, on a server
// without XKB, the core keyboard mapping with shift levels only.
#pragma once

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/xkb_compose.h"
#include "host/xkb_keys.h"

namespace host {

class X11Host;

class X11Keyboard {
 public:
  // Reads the keymap from the server (XKB when xkb is true, else the core mapping) and the
  // compose table of the locale the environment names (the UTF-8 table where it names none
  // or a non-UTF-8 one: the host hands the platform UTF-8).
  X11Keyboard(X11Host& host, bool xkb);
  ~X11Keyboard();
  X11Keyboard(const X11Keyboard&) = delete;
  X11Keyboard& operator=(const X11Keyboard&) = delete;

  struct Key {
    WindowsKey key;
    unsigned modifiers = 0;  // Modifier bits held once the key has gone down (or up)
    std::string text;        // UTF-8 the key types, after composition; empty for none
  };
  // A key event: its key code and the event's state field (modifiers held before it, and the
  // layout group where XKB runs).
  Key Press(int keycode, std::uint16_t state);
  Key Release(int keycode, std::uint16_t state);
  // The key's symbol under the event's state, before any composition (for an input method).
  std::uint32_t KeysymOf(int keycode, std::uint16_t state);
  // An XKB event (new keyboard, map change): the keymap is read again. True if it was one.
  bool HandleXkbEvent(const xcb_generic_event_t* event, std::uint8_t xkb_event_base);
  // Focus moved away: an unfinished composition is dropped.
  void ResetComposition();

 private:
  void LoadXkbKeymap();
  void LoadCoreKeymap();
  std::uint32_t CoreKeysym(int keycode, int level) const;

  X11Host& host_;
  xcb_connection_t* connection_;
  bool xkb_;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  std::int32_t device_id_ = -1;
  KeyCompose compose_;
  // The core mapping: keysyms_per_code_ symbols for each key code from min_keycode_.
  int min_keycode_ = 8;
  int keysyms_per_code_ = 0;
  std::vector<std::uint32_t> core_keysyms_;
};

}  // namespace host

// What a key types once the locale's compose table has seen it (dead keys and Compose
// sequences), shared by the display hosts that read keys through xkbcommon. The table is the
// one of the locale the environment names for characters where that is a UTF-8 locale, else
// C.UTF-8's: the hosts hand the platform UTF-8.
#pragma once

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <string>

namespace host {

// The text a key's characters give the platform: nothing for a control character (those are
// keys, not text), otherwise the well-formed UTF-8 of utf8.
std::string PrintableText(const char* utf8);

// The text of keysym alone, as PrintableText has it; nothing for a symbol with no character.
std::string KeysymText(xkb_keysym_t keysym);

class KeyCompose {
 public:
  KeyCompose() = default;
  ~KeyCompose();
  KeyCompose(const KeyCompose&) = delete;
  KeyCompose& operator=(const KeyCompose&) = delete;

  // Compiles the locale's table; false where xkbcommon has none for it, and keys then type
  // what they type alone.
  bool Load(xkb_context* context);

  // What a press of keysym types, given what the key types alone (text): text where no
  // sequence takes the key; nothing while a sequence goes on or when the key cancels it; the
  // sequence's text when the key completes it.
  std::string Feed(xkb_keysym_t keysym, std::string text);

  // Forgets a sequence under way (the keyboard went to another window).
  void Reset();

 private:
  xkb_compose_table* table_ = nullptr;
  xkb_compose_state* state_ = nullptr;
};

}  // namespace host

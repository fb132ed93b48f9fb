/*
 * Turns key symbols into typed text through the locale's compose table. Load builds the table and
 * then the state that runs on it; Feed advances that state by one key press and returns the key's
 * own text, nothing, or the finished sequence's text. Until Load succeeds, Feed hands the caller's
 * text back unchanged.
 */
#include "host/xkb_compose.h"

#include <cstdlib>

#include "host/utf8_text.h"

namespace host {

namespace {

std::string ComposeLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string locale = value;
    if (locale.find("UTF-8") != std::string::npos || locale.find("utf8") != std::string::npos) {
      return locale;
    }
    // The first variable that is set decides, even when it is unsuitable: LC_ALL=C with
    // LANG=en_US.UTF-8 gives C.UTF-8.
    break;
  }
  return "C.UTF-8";
}

}  // namespace

std::string PrintableText(const char* utf8) {
  const unsigned char first = static_cast<unsigned char>(utf8[0]);
  if (first < 0x20 || first == 0x7F) return std::string();
  return KeepValidUtf8(utf8);
}

std::string KeysymText(xkb_keysym_t keysym) {
  char buffer[16] = {};
  // The count includes the terminating zero; 0 means no character and a negative value a buffer
  // too small.
  if (xkb_keysym_to_utf8(keysym, buffer, sizeof buffer) <= 0) return std::string();
  return PrintableText(buffer);
}

KeyCompose::~KeyCompose() {
  xkb_compose_state_unref(state_);
  xkb_compose_table_unref(table_);
}

bool KeyCompose::Load(xkb_context* context) {
  if (context == nullptr || table_ != nullptr) return table_ != nullptr;
  table_ = xkb_compose_table_new_from_locale(context, ComposeLocale().c_str(),
                                             XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (table_ != nullptr) state_ = xkb_compose_state_new(table_, XKB_COMPOSE_STATE_NO_FLAGS);
  return state_ != nullptr;
}

std::string KeyCompose::Feed(xkb_keysym_t keysym, std::string text) {
  // xkbcommon ignores modifier keysyms here, so pressing Shift mid-sequence does not disturb it.
  if (state_ == nullptr || keysym == XKB_KEY_NoSymbol ||
      xkb_compose_state_feed(state_, keysym) != XKB_COMPOSE_FEED_ACCEPTED) {
    return text;
  }
  switch (xkb_compose_state_get_status(state_)) {
    case XKB_COMPOSE_COMPOSING:
      return std::string();
    case XKB_COMPOSE_COMPOSED: {
      char composed[64] = {};
      xkb_compose_state_get_utf8(state_, composed, sizeof composed);
      text = PrintableText(composed);
      // A sequence whose result the table gives only as a symbol.
      if (text.empty()) text = KeysymText(xkb_compose_state_get_one_sym(state_));
      // Must follow both reads above, since resetting clears the result.
      xkb_compose_state_reset(state_);
      return text;
    }
    case XKB_COMPOSE_CANCELLED:
      xkb_compose_state_reset(state_);
      return std::string();
    case XKB_COMPOSE_NOTHING:
      break;
  }
  return text;
}

void KeyCompose::Reset() {
  if (state_ != nullptr) xkb_compose_state_reset(state_);
}

}  // namespace host

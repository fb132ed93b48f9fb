// Key events to virtual keys, modifiers and composed text.

#include "host/x11/x11_keyboard.h"

#include <xcb/xcb.h>
// xcb's XKB header names a member `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "host/host.h"
#include "host/x11/x11_host.h"
#include "host/xkb_compose.h"

namespace host {
namespace {

// Turns X key events into a virtual key, modifier bits and typed text, using either an XKB keymap
// or a plain table of core keysyms. The constructor settles which of the two is used, and later
// calls branch on xkb_. Press and Release rebuild the shared xkb state from each event's own state
// field, so nothing about held keys is remembered between events. What does carry over is the
// compose state: Press feeds it, and a keymap change or ResetComposition clears it.
constexpr std::uint16_t kShiftMask = 1u << 0;
constexpr std::uint16_t kLockMask = 1u << 1;
constexpr std::uint16_t kControlMask = 1u << 2;
constexpr std::uint16_t kMod1Mask = 1u << 3;  // Alt, as every keymap in use has it
constexpr std::uint16_t kMod2Mask = 1u << 4;  // the number lock, likewise

constexpr const char* kWhileReading = "while the keyboard map was read";

// Lock and Mod2 are left out because they are not reported as modifiers. For example, state 0x15
// (Shift, Control, Mod2) gives kShift | kCtrl.
unsigned ModifiersOfState(std::uint16_t state) {
  unsigned bits = 0;
  if (state & kShiftMask) bits |= static_cast<unsigned>(Modifier::kShift);
  if (state & kControlMask) bits |= static_cast<unsigned>(Modifier::kCtrl);
  if (state & kMod1Mask) bits |= static_cast<unsigned>(Modifier::kAlt);
  return bits;
}

}  // namespace

X11Keyboard::X11Keyboard(X11Host& host, bool xkb)
    : host_(host), connection_(host.connection()), xkb_(xkb) {
  context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (context_ != nullptr) {
    // xkbcommon writes its own lines to standard error (a keymap the server could not send as
    // it died, a compose file it did not like); the host answers those failures itself, with
    // the core keymap or no compose table, and says what matters in its own one line.
    xkb_context_set_log_fn(context_, [](xkb_context*, xkb_log_level, const char*, va_list) {});
  }
  // xkbcommon waits for the server's replies itself, with no limit: each of its calls runs
  // under the host's watchdog, and a server that stops answering in one ends the program.
  if (xkb_ && context_ != nullptr) {
    xkb_ = host_.Bounded(kWhileReading, [this] {
      return xkb_x11_setup_xkb_extension(
          connection_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
          XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr);
    }) != 0;
  }
  if (xkb_ && context_ != nullptr) {
    device_id_ = host_.Bounded(kWhileReading,
                               [this] { return xkb_x11_get_core_keyboard_device_id(connection_); });
    xkb_ = device_id_ >= 0;
  }
  if (xkb_) {
    // Layout changes (setxkbmap, a layout switcher) arrive as these two; asked for before
    // the keymap is read, so that no change made meanwhile goes unheard.
    const std::uint16_t events =
        XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    const std::uint16_t map_parts =
        XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
        XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
        XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    xcb_xkb_select_events(connection_, static_cast<xcb_xkb_device_spec_t>(device_id_), events, 0,
                          events, map_parts, map_parts, nullptr);
    // A held key repeats as presses alone, not release-press pairs.
    xcb_xkb_per_client_flags(connection_, static_cast<xcb_xkb_device_spec_t>(device_id_),
                             XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                             XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0);
    host_.Flush();
  }
  if (xkb_) {
    LoadXkbKeymap();
    xkb_ = keymap_ != nullptr;
  }
  if (!xkb_) LoadCoreKeymap();
  compose_.Load(context_);
}

X11Keyboard::~X11Keyboard() {
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  xkb_context_unref(context_);
}

void X11Keyboard::LoadXkbKeymap() {
  xkb_keymap* keymap = host_.Bounded(kWhileReading, [this] {
    return xkb_x11_keymap_new_from_device(context_, connection_, device_id_,
                                          XKB_KEYMAP_COMPILE_NO_FLAGS);
  });
  if (keymap == nullptr) return;
  xkb_state* state = host_.Bounded(kWhileReading, [this, keymap] {
    return xkb_x11_state_new_from_device(keymap, connection_, device_id_);
  });
  if (state == nullptr) {
    xkb_keymap_unref(keymap);
    return;
  }
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  state_ = state;
}

void X11Keyboard::LoadCoreKeymap() {
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  min_keycode_ = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  xcb_get_keyboard_mapping_cookie_t cookie =
      xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<std::uint8_t>(count));
  auto* reply = static_cast<xcb_get_keyboard_mapping_reply_t*>(host_.AwaitReply(cookie.sequence));
  // With no reply the table stays empty and CoreKeysym answers 0 for every key.
  if (reply == nullptr) return;
  const int length = xcb_get_keyboard_mapping_keysyms_length(reply);
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
  keysyms_per_code_ = reply->keysyms_per_keycode;
  // The reply's length is the server's word; only what it holds is kept.
  core_keysyms_.assign(syms, syms + std::max(length, 0));
  free(reply);
}

// The table is one row per key code. With min_keycode_ 8 and 7 symbols per code, key code 38 at
// level 1 is entry 30 * 7 + 1 = 211. Anything outside the table gives 0, meaning no symbol.
std::uint32_t X11Keyboard::CoreKeysym(int keycode, int level) const {
  if (keysyms_per_code_ <= 0 || keycode < min_keycode_) return 0;
  const size_t at = static_cast<size_t>(keycode - min_keycode_) * keysyms_per_code_;
  if (level >= keysyms_per_code_ || at + level >= core_keysyms_.size()) return 0;
  return core_keysyms_[at + level];
}

X11Keyboard::Key X11Keyboard::Press(int keycode, std::uint16_t state) {
  Key out;
  xkb_keysym_t keysym = 0;
  std::uint32_t unshifted = 0;
  bool numlock = (state & kMod2Mask) != 0;
  std::string text;
  if (xkb_) {
    // The event's own state decides: the group in bits 13 and 14, the real modifiers in the
    // low byte (an X keymap's first eight modifiers are the real ones, in order).
    const xkb_layout_index_t group = (state >> 13) & 3;
    xkb_state_update_mask(state_, state & 0xFF, 0, 0, 0, 0, group);
    keysym = xkb_state_key_get_one_sym(state_, keycode);
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state_, keycode);
    const xkb_keysym_t* syms = nullptr;
    if (layout != XKB_LAYOUT_INVALID &&
        xkb_keymap_key_get_syms_by_level(keymap_, keycode, layout, 0, &syms) > 0) {
      unshifted = syms[0];
    }
    char buffer[64] = {};
    xkb_state_key_get_utf8(state_, keycode, buffer, sizeof buffer);
    text = PrintableText(buffer);
  } else {
    unshifted = CoreKeysym(keycode, 0);
    const bool shifted = (state & kShiftMask) != 0;
    keysym = shifted && CoreKeysym(keycode, 1) != 0 ? CoreKeysym(keycode, 1) : unshifted;
    if ((state & kLockMask) != 0 || (shifted && CoreKeysym(keycode, 1) == 0)) {
      keysym = xkb_keysym_to_upper(keysym);
    }
    if ((state & kControlMask) == 0) text = KeysymText(keysym);
  }
  out.key = MapXkbKey(keycode, unshifted, numlock);
  out.modifiers = ModifiersOfState(state) | ModifierOfKey(out.key.vk);
  text = compose_.Feed(keysym, std::move(text));
  out.text = std::move(text);
  return out;
}

X11Keyboard::Key X11Keyboard::Release(int keycode, std::uint16_t state) {
  Key out;
  std::uint32_t unshifted = 0;
  if (xkb_) {
    const xkb_layout_index_t group = (state >> 13) & 3;
    xkb_state_update_mask(state_, state & 0xFF, 0, 0, 0, 0, group);
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state_, keycode);
    const xkb_keysym_t* syms = nullptr;
    if (layout != XKB_LAYOUT_INVALID &&
        xkb_keymap_key_get_syms_by_level(keymap_, keycode, layout, 0, &syms) > 0) {
      unshifted = syms[0];
    }
  } else {
    unshifted = CoreKeysym(keycode, 0);
  }
  out.key = MapXkbKey(keycode, unshifted, (state & kMod2Mask) != 0);
  out.modifiers = ModifiersOfState(state) & ~ModifierOfKey(out.key.vk);
  return out;
}

// Chooses the symbol just as Press does but leaves the compose state alone, so calling it for an
// event does not disturb a later Press of the same one.
std::uint32_t X11Keyboard::KeysymOf(int keycode, std::uint16_t state) {
  if (xkb_) {
    const xkb_layout_index_t group = (state >> 13) & 3;
    xkb_state_update_mask(state_, state & 0xFF, 0, 0, 0, 0, group);
    return xkb_state_key_get_one_sym(state_, keycode);
  }
  const std::uint32_t unshifted = CoreKeysym(keycode, 0);
  const bool shifted = (state & kShiftMask) != 0;
  std::uint32_t keysym =
      shifted && CoreKeysym(keycode, 1) != 0 ? CoreKeysym(keycode, 1) : unshifted;
  if ((state & kLockMask) != 0 || (shifted && CoreKeysym(keycode, 1) == 0)) {
    keysym = xkb_keysym_to_upper(keysym);
  }
  return keysym;
}

bool X11Keyboard::HandleXkbEvent(const xcb_generic_event_t* event, std::uint8_t xkb_event_base) {
  // The mask strips the bit that marks events sent by another client.
  if (!xkb_ || (event->response_type & 0x7F) != xkb_event_base) return false;
  // Every XKB event carries its kind in the second byte.
  const std::uint8_t kind = reinterpret_cast<const std::uint8_t*>(event)[1];
  if (kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || kind == XCB_XKB_MAP_NOTIFY) {
    LoadXkbKeymap();
    ResetComposition();
  }
  // Other XKB events also count as handled, without a reload.
  return true;
}

void X11Keyboard::ResetComposition() { compose_.Reset(); }

}  // namespace host

// XKB key codes (X's, and those xkbcommon gives a Wayland keyboard's keys) to Windows' virtual
// keys and scan codes.
//
// The scan code follows the key's place on the keyboard: XKB numbers keys as the kernel's
// input layer does plus 8, and the kernel's numbers for the main block are set-1
// scan codes; the keys beyond get their extended codes from a table. The virtual key follows
// the layout for letters and punctuation (the key's first-level symbol, as Windows names a
// key after what it types) and the place for everything else.
#pragma once

#include <cstdint>

namespace host {

struct WindowsKey {
  int vk = 0;         // 0: a key the platform has no name for
  int scan_code = 0;  // set 1, 0xE0xx for extended keys
};

// keycode: the XKB key code; unshifted_keysym: the key's symbol at the first shift level in
// the current layout (0 when it has none); numlock: whether the number lock is on.
WindowsKey MapXkbKey(int keycode, std::uint32_t unshifted_keysym, bool numlock);

// Whether the key is one of the modifiers the host reports (Shift, Control, Alt), and which
// Modifier bit it is; 0 otherwise.
unsigned ModifierOfKey(int vk);

}  // namespace host

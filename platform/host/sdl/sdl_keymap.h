// SDL keys to Windows virtual-key codes and scan codes.
//
// Windows names a key by what the layout prints on it for letters and punctuation, and by
// its place for everything else; so does this mapping: letters and the US punctuation
// characters come from SDL's keycode under the current layout, the digit row is always the
// digits (as on Windows, also under layouts whose digit row types other characters), and the
// arrows, function keys, numpad, modifiers and editing keys come from the scancode. A
// punctuation key whose character has no key on a US keyboard keeps the virtual key of its
// US position. The scan code is always the physical key's (set 1, 0xE000 added for the
// extended keys).
#pragma once

#include <SDL2/SDL_keyboard.h>

namespace host {

struct WindowsKey {
  int vk = 0;  // 0: a key Windows programs are not told about
  int scan_code = 0;
};

WindowsKey MapSdlKey(const SDL_Keysym& keysym);

// SDL's modifier state as the host interface's Modifier bits.
unsigned MapSdlModifiers(Uint16 sdl_mod);

}  // namespace host

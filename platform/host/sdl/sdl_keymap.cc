// The key tables: SDL scancode to virtual key and scan code, and the keycode characters that
// name a virtual key by layout.

#include "host/sdl/sdl_keymap.h"

#include <array>

#include "host/host.h"
#include "host/virtual_keys.h"

namespace host {
namespace {

// Translates one SDL key into a Windows virtual key and scan code, and SDL's modifier state into
// the host's bits. MapSdlKey first tests the scancode ranges (letters, digits, function keys,
// numpad), where the offset from a range's first scancode selects the result, and then searches
// kKeys for the remaining keys. The scan code depends on the physical key on every path, while the
// keycode can change the virtual key at letter and punctuation positions only. Nothing here keeps
// state, so calls may come in any order.
constexpr int kExtended = 0xE000;

struct KeyEntry {
  SDL_Scancode scancode;
  int vk;
  int scan_code;
};

// Letters A..Z, digits 1..9 then 0, in SDL's scancode order.
constexpr std::array<int, 26> kLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
// A table because the codes are not consecutive: F10 is 0x44 but F11 is 0x57.
constexpr std::array<int, 12> kFunctionScanCodes = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                                                    0x41, 0x42, 0x43, 0x44, 0x57, 0x58};
constexpr std::array<int, 12> kF13ScanCodes = {0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
                                               0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x76};

// Searched from the top, and the first row with the scancode wins. Left and right Ctrl, Shift and
// Alt share a virtual key, so only the scan code tells them apart: 0x1D against 0xE01D for Ctrl,
// 0x2A against 0x36 for Shift.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0x2B},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, kExtended | 0x37},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45},
    {SDL_SCANCODE_INSERT, VK_INSERT, kExtended | 0x52},
    {SDL_SCANCODE_HOME, VK_HOME, kExtended | 0x47},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, kExtended | 0x49},
    {SDL_SCANCODE_DELETE, VK_DELETE, kExtended | 0x53},
    {SDL_SCANCODE_END, VK_END, kExtended | 0x4F},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, kExtended | 0x51},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, kExtended | 0x4D},
    {SDL_SCANCODE_LEFT, VK_LEFT, kExtended | 0x4B},
    {SDL_SCANCODE_DOWN, VK_DOWN, kExtended | 0x50},
    {SDL_SCANCODE_UP, VK_UP, kExtended | 0x48},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, kExtended | 0x45},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, kExtended | 0x35},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, kExtended | 0x1C},
    {SDL_SCANCODE_APPLICATION, VK_APPS, kExtended | 0x5D},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38},
    {SDL_SCANCODE_LGUI, VK_LWIN, kExtended | 0x5B},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, kExtended | 0x1D},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36},
    {SDL_SCANCODE_RALT, VK_MENU, kExtended | 0x38},
    {SDL_SCANCODE_RGUI, VK_RWIN, kExtended | 0x5C},
};

// The numpad's digit and decimal keys, in SDL's order (1..9, 0, period): their scan codes
// and what they are with the number lock off.
struct NumpadKey {
  // Never carries kExtended, which is what separates these keys from the navigation block: with
  // the number lock off, numpad 7 gives VK_HOME with 0x47, the Home key VK_HOME with 0xE047.
  int scan_code;
  int vk_with_numlock;
  int vk_without;
};
// Indexed by the offset from SDL_SCANCODE_KP_1, so the rows must keep this order; 0 is at index 9
// and the period at 10.
constexpr NumpadKey kNumpad[] = {
    {0x4F, VK_NUMPAD0 + 1, VK_END},   {0x50, VK_NUMPAD0 + 2, VK_DOWN},
    {0x51, VK_NUMPAD0 + 3, VK_NEXT},  {0x4B, VK_NUMPAD0 + 4, VK_LEFT},
    {0x4C, VK_NUMPAD0 + 5, VK_CLEAR}, {0x4D, VK_NUMPAD0 + 6, VK_RIGHT},
    {0x47, VK_NUMPAD0 + 7, VK_HOME},  {0x48, VK_NUMPAD0 + 8, VK_UP},
    {0x49, VK_NUMPAD0 + 9, VK_PRIOR}, {0x52, VK_NUMPAD0, VK_INSERT},
    {0x53, VK_DECIMAL, VK_DELETE},
};

// Characters whose key Windows names after the character, wherever the layout puts it.
struct CharacterKey {
  SDL_Keycode keycode;
  int vk;
};
// Both '=' and '+' lead to VK_OEM_PLUS, so a layout that has '+' as the key's plain character gets
// the same virtual key as the US one.
constexpr CharacterKey kCharacterKeys[] = {
    {';', VK_OEM_1},     {'=', VK_OEM_PLUS},   {'+', VK_OEM_PLUS}, {',', VK_OEM_COMMA},
    {'-', VK_OEM_MINUS}, {'.', VK_OEM_PERIOD}, {'/', VK_OEM_2},    {'`', VK_OEM_3},
    {'[', VK_OEM_4},     {'\\', VK_OEM_5},     {']', VK_OEM_6},    {'\'', VK_OEM_7},
};

// Relies on SDL numbering the keys from minus to slash without a gap; the extra key of ISO
// keyboards lies outside that run.
bool IsPunctuationScancode(SDL_Scancode s) {
  return (s >= SDL_SCANCODE_MINUS && s <= SDL_SCANCODE_SLASH) || s == SDL_SCANCODE_NONUSBACKSLASH;
}

}  // namespace

WindowsKey MapSdlKey(const SDL_Keysym& keysym) {
  const SDL_Scancode s = keysym.scancode;
  const SDL_Keycode k = keysym.sym;
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
    int scan = kLetterScanCodes[s - SDL_SCANCODE_A];
    // On a French layout the Q position types 'a': the result is 'A' with scan code 0x10.
    if (k >= 'a' && k <= 'z') return {static_cast<int>(k - 'a' + 'A'), scan};
    // A letter position may carry punctuation: the French layout has ',' at the M position, which
    // gives VK_OEM_COMMA with scan code 0x32.
    for (const CharacterKey& c : kCharacterKeys) {
      if (c.keycode == k) return {c.vk, scan};
    }
    // Layouts without Latin letters, such as Cyrillic ones, end here and get the letter of the US
    // position.
    return {static_cast<int>('A' + (s - SDL_SCANCODE_A)), scan};
  }
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) {
    int index = s - SDL_SCANCODE_1;  // 0..8 for 1..9, 9 for 0
    // Zero needs its own case because it comes last: '1' + 9 would be ':'. Its scan code still
    // follows the run, 0x02 + 9 = 0x0B.
    return {index == 9 ? '0' : '1' + index, 0x02 + index};
  }
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) {
    return {VK_F1 + (s - SDL_SCANCODE_F1), kFunctionScanCodes[s - SDL_SCANCODE_F1]};
  }
  if (s >= SDL_SCANCODE_F13 && s <= SDL_SCANCODE_F24) {
    return {VK_F13 + (s - SDL_SCANCODE_F13), kF13ScanCodes[s - SDL_SCANCODE_F13]};
  }
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_PERIOD) {
    const NumpadKey& key = kNumpad[s - SDL_SCANCODE_KP_1];
    bool numlock = (keysym.mod & KMOD_NUM) != 0;
    return {numlock ? key.vk_with_numlock : key.vk_without, key.scan_code};
  }
  for (const KeyEntry& entry : kKeys) {
    if (entry.scancode != s) continue;
    int vk = entry.vk;
    if (IsPunctuationScancode(s)) {
      // The French 'm' sits at the semicolon position and becomes 'M' with scan code 0x27.
      if (k >= 'a' && k <= 'z') vk = static_cast<int>(k - 'a' + 'A');
      for (const CharacterKey& c : kCharacterKeys) {
        if (c.keycode == k) vk = c.vk;
      }
    }
    return {vk, entry.scan_code};
  }
  return {};
}

// Each KMOD mask covers the left and the right key, so either one sets the bit. Other modifiers,
// such as the number lock, are left out.
unsigned MapSdlModifiers(Uint16 sdl_mod) {
  unsigned bits = 0;
  if (sdl_mod & KMOD_SHIFT) bits |= static_cast<unsigned>(Modifier::kShift);
  if (sdl_mod & KMOD_CTRL) bits |= static_cast<unsigned>(Modifier::kCtrl);
  if (sdl_mod & KMOD_ALT) bits |= static_cast<unsigned>(Modifier::kAlt);
  return bits;
}

}  // namespace host

// The key tables: XKB key code (the kernel's key number plus 8) to scan code and virtual key.

#include "host/xkb_keys.h"

#include <array>

#include "host/host.h"
#include "host/virtual_keys.h"

namespace host {
namespace {

constexpr int kExtended = 0xE000;
constexpr int kKeycodeOffset = 8;

// The kernel's key numbers that matter here.
enum : int {
  kKeyEsc = 1,
  kKey1 = 2,
  kKey0 = 11,
  kKeyMinus = 12,
  kKeyEqual = 13,
  kKeyBackspace = 14,
  kKeyTab = 15,
  kKeyQ = 16,
  kKeyP = 25,
  kKeyLeftBrace = 26,
  kKeyRightBrace = 27,
  kKeyEnter = 28,
  kKeyLeftCtrl = 29,
  kKeyA = 30,
  kKeyL = 38,
  kKeySemicolon = 39,
  kKeyApostrophe = 40,
  kKeyGrave = 41,
  kKeyLeftShift = 42,
  kKeyBackslash = 43,
  kKeyZ = 44,
  kKeyM = 50,
  kKeyComma = 51,
  kKeyDot = 52,
  kKeySlash = 53,
  kKeyRightShift = 54,
  kKeyKpAsterisk = 55,
  kKeyLeftAlt = 56,
  kKeySpace = 57,
  kKeyCapsLock = 58,
  kKeyF1 = 59,
  kKeyF10 = 68,
  kKeyNumLock = 69,
  kKeyScrollLock = 70,
  kKeyKp7 = 71,
  kKeyKpDot = 83,
  kKey102nd = 86,
  kKeyF11 = 87,
  kKeyF12 = 88,
  kKeyKpEnter = 96,
  kKeyRightCtrl = 97,
  kKeyKpSlash = 98,
  kKeySysRq = 99,
  kKeyRightAlt = 100,
  kKeyHome = 102,
  kKeyUp = 103,
  kKeyPageUp = 104,
  kKeyLeft = 105,
  kKeyRight = 106,
  kKeyEnd = 107,
  kKeyDown = 108,
  kKeyPageDown = 109,
  kKeyInsert = 110,
  kKeyDelete = 111,
  kKeyPause = 119,
  kKeyLeftMeta = 125,
  kKeyRightMeta = 126,
  kKeyCompose = 127,
  kKeyF13 = 183,
  kKeyF24 = 194,
};

struct KeyEntry {
  int key;
  int vk;
  int scan_code;
};

// Keys whose virtual key is fixed by their place; the scan code of the main block is the
// key number, so only the extended ones are written out.
constexpr KeyEntry kPlacedKeys[] = {
    {kKeyEsc, VK_ESCAPE, 0x01},
    {kKeyBackspace, VK_BACK, 0x0E},
    {kKeyTab, VK_TAB, 0x0F},
    {kKeyEnter, VK_RETURN, 0x1C},
    {kKeyLeftCtrl, VK_CONTROL, 0x1D},
    {kKeyLeftShift, VK_SHIFT, 0x2A},
    {kKeyRightShift, VK_SHIFT, 0x36},
    {kKeyKpAsterisk, VK_MULTIPLY, 0x37},
    {kKeyLeftAlt, VK_MENU, 0x38},
    {kKeySpace, VK_SPACE, 0x39},
    {kKeyCapsLock, VK_CAPITAL, 0x3A},
    {kKeyNumLock, VK_NUMLOCK, kExtended | 0x45},
    {kKeyScrollLock, VK_SCROLL, 0x46},
    {74, VK_SUBTRACT, 0x4A},
    {78, VK_ADD, 0x4E},
    {kKeyF11, VK_F1 + 10, 0x57},
    {kKeyF12, VK_F1 + 11, 0x58},
    {kKeyKpEnter, VK_RETURN, kExtended | 0x1C},
    {kKeyRightCtrl, VK_CONTROL, kExtended | 0x1D},
    {kKeyKpSlash, VK_DIVIDE, kExtended | 0x35},
    {kKeySysRq, VK_SNAPSHOT, kExtended | 0x37},
    {kKeyRightAlt, VK_MENU, kExtended | 0x38},
    {kKeyHome, VK_HOME, kExtended | 0x47},
    {kKeyUp, VK_UP, kExtended | 0x48},
    {kKeyPageUp, VK_PRIOR, kExtended | 0x49},
    {kKeyLeft, VK_LEFT, kExtended | 0x4B},
    {kKeyRight, VK_RIGHT, kExtended | 0x4D},
    {kKeyEnd, VK_END, kExtended | 0x4F},
    {kKeyDown, VK_DOWN, kExtended | 0x50},
    {kKeyPageDown, VK_NEXT, kExtended | 0x51},
    {kKeyInsert, VK_INSERT, kExtended | 0x52},
    {kKeyDelete, VK_DELETE, kExtended | 0x53},
    {kKeyPause, VK_PAUSE, 0x45},
    {kKeyLeftMeta, VK_LWIN, kExtended | 0x5B},
    {kKeyRightMeta, VK_RWIN, kExtended | 0x5C},
    {kKeyCompose, VK_APPS, kExtended | 0x5D},
};

// Punctuation keys of a US keyboard, by place: their virtual key when the layout puts no
// letter or named character on them.
constexpr KeyEntry kPunctuationKeys[] = {
    {kKeyMinus, VK_OEM_MINUS, 0x0C}, {kKeyEqual, VK_OEM_PLUS, 0x0D},
    {kKeyLeftBrace, VK_OEM_4, 0x1A}, {kKeyRightBrace, VK_OEM_6, 0x1B},
    {kKeySemicolon, VK_OEM_1, 0x27}, {kKeyApostrophe, VK_OEM_7, 0x28},
    {kKeyGrave, VK_OEM_3, 0x29},     {kKeyBackslash, VK_OEM_5, 0x2B},
    {kKeyComma, VK_OEM_COMMA, 0x33}, {kKeyDot, VK_OEM_PERIOD, 0x34},
    {kKeySlash, VK_OEM_2, 0x35},     {kKey102nd, VK_OEM_102, 0x56},
};

// The numpad's digit and decimal keys by key number (7 8 9 - 4 5 6 + 1 2 3 0 .): what they
// are with the number lock on and off; 0 marks the two that are not digits.
struct NumpadKey {
  int vk_with_numlock;
  int vk_without;
};
constexpr NumpadKey kNumpad[kKeyKpDot - kKeyKp7 + 1] = {
    {VK_NUMPAD0 + 7, VK_HOME},  {VK_NUMPAD0 + 8, VK_UP},
    {VK_NUMPAD0 + 9, VK_PRIOR}, {0, 0},
    {VK_NUMPAD0 + 4, VK_LEFT},  {VK_NUMPAD0 + 5, VK_CLEAR},
    {VK_NUMPAD0 + 6, VK_RIGHT}, {0, 0},
    {VK_NUMPAD0 + 1, VK_END},   {VK_NUMPAD0 + 2, VK_DOWN},
    {VK_NUMPAD0 + 3, VK_NEXT},  {VK_NUMPAD0, VK_INSERT},
    {VK_DECIMAL, VK_DELETE},
};

// Characters whose key Windows names after the character, wherever the layout puts it
// (keysyms of ASCII characters are the characters).
struct CharacterKey {
  std::uint32_t keysym;
  int vk;
};
constexpr CharacterKey kCharacterKeys[] = {
    {';', VK_OEM_1},     {'=', VK_OEM_PLUS},   {'+', VK_OEM_PLUS}, {',', VK_OEM_COMMA},
    {'-', VK_OEM_MINUS}, {'.', VK_OEM_PERIOD}, {'/', VK_OEM_2},    {'`', VK_OEM_3},
    {'[', VK_OEM_4},     {'\\', VK_OEM_5},     {']', VK_OEM_6},    {'\'', VK_OEM_7},
};

constexpr std::array<int, 12> kF13ScanCodes = {0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
                                               0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x76};

bool IsLetterKey(int key) {
  return (key >= kKeyQ && key <= kKeyP) || (key >= kKeyA && key <= kKeyL) ||
         (key >= kKeyZ && key <= kKeyM);
}

// The US letter at a letter key's place.
int LetterAt(int key) {
  static constexpr char kRows[] = "QWERTYUIOP????ASDFGHJKL?????ZXCVBNM";
  return kRows[key - kKeyQ];
}

// The virtual key the layout's symbol names, or 0.
int VirtualKeyOfSymbol(std::uint32_t keysym) {
  if (keysym >= 'a' && keysym <= 'z') return static_cast<int>(keysym - 'a' + 'A');
  if (keysym >= 'A' && keysym <= 'Z') return static_cast<int>(keysym);
  for (const CharacterKey& c : kCharacterKeys) {
    if (c.keysym == keysym) return c.vk;
  }
  return 0;
}

}  // namespace

WindowsKey MapXkbKey(int keycode, std::uint32_t unshifted_keysym, bool numlock) {
  const int key = keycode - kKeycodeOffset;
  if (key <= 0) return {};
  if (IsLetterKey(key)) {
    int vk = VirtualKeyOfSymbol(unshifted_keysym);
    return {vk != 0 ? vk : LetterAt(key), key};
  }
  if (key >= kKey1 && key <= kKey0) return {key == kKey0 ? '0' : '1' + (key - kKey1), key};
  if (key >= kKeyF1 && key <= kKeyF10) return {VK_F1 + (key - kKeyF1), key};
  if (key >= kKeyF13 && key <= kKeyF24) {
    return {VK_F13 + (key - kKeyF13), kF13ScanCodes[key - kKeyF13]};
  }
  if (key >= kKeyKp7 && key <= kKeyKpDot) {
    const NumpadKey& pad = kNumpad[key - kKeyKp7];
    if (pad.vk_with_numlock != 0) return {numlock ? pad.vk_with_numlock : pad.vk_without, key};
  }
  for (const KeyEntry& entry : kPunctuationKeys) {
    if (entry.key != key) continue;
    int vk = VirtualKeyOfSymbol(unshifted_keysym);
    return {vk != 0 ? vk : entry.vk, entry.scan_code};
  }
  for (const KeyEntry& entry : kPlacedKeys) {
    if (entry.key == key) return {entry.vk, entry.scan_code};
  }
  return {};
}

unsigned ModifierOfKey(int vk) {
  switch (vk) {
    case VK_SHIFT:
      return static_cast<unsigned>(Modifier::kShift);
    case VK_CONTROL:
      return static_cast<unsigned>(Modifier::kCtrl);
    case VK_MENU:
      return static_cast<unsigned>(Modifier::kAlt);
    default:
      return 0;
  }
}

}  // namespace host

// Virtual key to scan code, set 1, US layout.

#include "host/headless/scan_codes.h"

#include <array>
#include <utility>

namespace host {
namespace {

constexpr int kExtended = 0xE000;

// Letters in alphabetical order and digits 0..9: their keys' scan codes.
constexpr std::array<int, 26> kLetterScanCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
constexpr std::array<int, 10> kDigitScanCodes = {0x0B, 0x02, 0x03, 0x04, 0x05,
                                                 0x06, 0x07, 0x08, 0x09, 0x0A};
// Numpad 0..9 (number lock on).
constexpr std::array<int, 10> kNumpadScanCodes = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                  0x4C, 0x4D, 0x47, 0x48, 0x49};
// F1..F12.
constexpr std::array<int, 12> kFunctionScanCodes = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                                                    0x41, 0x42, 0x43, 0x44, 0x57, 0x58};

constexpr std::pair<int, int> kOtherScanCodes[] = {
    {0x08, 0x0E},              // VK_BACK
    {0x09, 0x0F},              // VK_TAB
    {0x0D, 0x1C},              // VK_RETURN
    {0x10, 0x2A},              // VK_SHIFT (the left one)
    {0x11, 0x1D},              // VK_CONTROL (the left one)
    {0x12, 0x38},              // VK_MENU (the left one)
    {0x13, 0x45},              // VK_PAUSE
    {0x14, 0x3A},              // VK_CAPITAL
    {0x1B, 0x01},              // VK_ESCAPE
    {0x20, 0x39},              // VK_SPACE
    {0x21, kExtended | 0x49},  // VK_PRIOR
    {0x22, kExtended | 0x51},  // VK_NEXT
    {0x23, kExtended | 0x4F},  // VK_END
    {0x24, kExtended | 0x47},  // VK_HOME
    {0x25, kExtended | 0x4B},  // VK_LEFT
    {0x26, kExtended | 0x48},  // VK_UP
    {0x27, kExtended | 0x4D},  // VK_RIGHT
    {0x28, kExtended | 0x50},  // VK_DOWN
    {0x2C, kExtended | 0x37},  // VK_SNAPSHOT
    {0x2D, kExtended | 0x52},  // VK_INSERT
    {0x2E, kExtended | 0x53},  // VK_DELETE
    {0x5B, kExtended | 0x5B},  // VK_LWIN
    {0x5C, kExtended | 0x5C},  // VK_RWIN
    {0x5D, kExtended | 0x5D},  // VK_APPS
    {0x6A, 0x37},              // VK_MULTIPLY
    {0x6B, 0x4E},              // VK_ADD
    {0x6D, 0x4A},              // VK_SUBTRACT
    {0x6E, 0x53},              // VK_DECIMAL
    {0x6F, kExtended | 0x35},  // VK_DIVIDE
    {0x90, kExtended | 0x45},  // VK_NUMLOCK
    {0x91, 0x46},              // VK_SCROLL
    {0xA0, 0x2A},              // VK_LSHIFT
    {0xA1, 0x36},              // VK_RSHIFT
    {0xA2, 0x1D},              // VK_LCONTROL
    {0xA3, kExtended | 0x1D},  // VK_RCONTROL
    {0xA4, 0x38},              // VK_LMENU
    {0xA5, kExtended | 0x38},  // VK_RMENU
    {0xBA, 0x27},              // VK_OEM_1      ;:
    {0xBB, 0x0D},              // VK_OEM_PLUS   =+
    {0xBC, 0x33},              // VK_OEM_COMMA  ,<
    {0xBD, 0x0C},              // VK_OEM_MINUS  -_
    {0xBE, 0x34},              // VK_OEM_PERIOD .>
    {0xBF, 0x35},              // VK_OEM_2      /?
    {0xC0, 0x29},              // VK_OEM_3      `~
    {0xDB, 0x1A},              // VK_OEM_4      [{
    {0xDC, 0x2B},              // VK_OEM_5      \|
    {0xDD, 0x1B},              // VK_OEM_6      ]}
    {0xDE, 0x28},              // VK_OEM_7      '"
};

}  // namespace

int ScanCodeForVirtualKey(int vk) {
  if (vk >= 'A' && vk <= 'Z') return kLetterScanCodes[vk - 'A'];
  if (vk >= '0' && vk <= '9') return kDigitScanCodes[vk - '0'];
  if (vk >= 0x60 && vk <= 0x69) return kNumpadScanCodes[vk - 0x60];
  if (vk >= 0x70 && vk <= 0x7B) return kFunctionScanCodes[vk - 0x70];
  for (const auto& [key, scan] : kOtherScanCodes) {
    if (key == vk) return scan;
  }
  return 0;
}

}  // namespace host

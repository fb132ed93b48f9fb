// SDL keys to Windows keys, without a display: layouts, the digit row, the numpad with and
// without the number lock, extended keys, and SDL's modifier bits.

#include "host/sdl/sdl_keymap.h"

#include <gtest/gtest.h>

#include "host/host.h"

namespace host {
namespace {

// A case that passes no modifier tests the number lock off: KP_7 expects 0x24 (Home) by default
// and 0x67 with KMOD_NUM.
SDL_Keysym Key(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 mod = KMOD_NONE) {
  SDL_Keysym keysym{};
  keysym.scancode = scancode;
  keysym.sym = keycode;
  keysym.mod = mod;
  return keysym;
}

// The expected pair: a Windows virtual key and its scan code, where a high byte of 0xE0 marks an
// extended key. Return and numpad Enter share 0x0D and differ only in 0x1C against 0xE01C. A key
// with no Windows counterpart expects 0 in both.
struct MapCase {
  const char* what;
  SDL_Keysym keysym;
  int vk;
  int scan_code;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in MapCase's namespace;
// without it a failing parameter prints as raw bytes.
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.what; }

class MapSdlKeyTest : public ::testing::TestWithParam<MapCase> {};

// The scan code is checked as well because the virtual key alone cannot tell some keys apart: both
// shifts give 0x10, and only 0x2A against 0x36 separates them.
TEST_P(MapSdlKeyTest, GivesTheWindowsKey) {
  const MapCase& c = GetParam();
  WindowsKey key = MapSdlKey(c.keysym);
  EXPECT_EQ(key.vk, c.vk) << c.what;
  EXPECT_EQ(key.scan_code, c.scan_code) << c.what;
}

// The scan code follows the key's place, while the virtual key follows what the layout types
// there, if that is a letter or known punctuation: the semicolon key typing 'm' gives 'M' at 0x27.
// Where the typed character does not decide it, the place does: '&' on the first digit key stays
// '1', and 0xDF on the minus key stays 0xBD.
INSTANTIATE_TEST_SUITE_P(
    Keys, MapSdlKeyTest,
    ::testing::Values(
        MapCase{"letter, US", Key(SDL_SCANCODE_A, 'a'), 'A', 0x1E},
        // The key left of S types 'q' under AZERTY: Windows calls it VK_Q, at A's place.
        MapCase{"letter, AZERTY", Key(SDL_SCANCODE_A, 'q'), 'Q', 0x1E},
        MapCase{"letter key typing punctuation, AZERTY M", Key(SDL_SCANCODE_M, ','), 0xBC, 0x32},
        MapCase{"punctuation key typing a letter, AZERTY", Key(SDL_SCANCODE_SEMICOLON, 'm'), 'M',
                0x27},
        MapCase{"digit row under AZERTY types '&'", Key(SDL_SCANCODE_1, '&'), '1', 0x02},
        MapCase{"zero", Key(SDL_SCANCODE_0, '0'), '0', 0x0B},
        MapCase{"punctuation, US", Key(SDL_SCANCODE_SEMICOLON, ';'), 0xBA, 0x27},
        MapCase{"German plus key", Key(SDL_SCANCODE_RIGHTBRACKET, '+'), 0xBB, 0x1B},
        MapCase{"German sharp s keeps its place", Key(SDL_SCANCODE_MINUS, 0xDF), 0xBD, 0x0C},
        MapCase{"space", Key(SDL_SCANCODE_SPACE, ' '), 0x20, 0x39},
        MapCase{"return", Key(SDL_SCANCODE_RETURN, SDLK_RETURN), 0x0D, 0x1C},
        MapCase{"numpad enter", Key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), 0x0D, 0xE01C},
        MapCase{"escape", Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), 0x1B, 0x01},
        MapCase{"F4", Key(SDL_SCANCODE_F4, SDLK_F4), 0x73, 0x3E},
        MapCase{"F12", Key(SDL_SCANCODE_F12, SDLK_F12), 0x7B, 0x58},
        MapCase{"left arrow", Key(SDL_SCANCODE_LEFT, SDLK_LEFT), 0x25, 0xE04B},
        MapCase{"delete", Key(SDL_SCANCODE_DELETE, SDLK_DELETE), 0x2E, 0xE053},
        MapCase{"numpad 7, number lock on", Key(SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM), 0x67,
                0x47},
        MapCase{"numpad 7, number lock off", Key(SDL_SCANCODE_KP_7, SDLK_KP_7), 0x24, 0x47},
        MapCase{"numpad period, lock off", Key(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD), 0x2E, 0x53},
        MapCase{"numpad divide", Key(SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE), 0x6F, 0xE035},
        MapCase{"left shift", Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), 0x10, 0x2A},
        MapCase{"right shift", Key(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT), 0x10, 0x36},
        MapCase{"right control", Key(SDL_SCANCODE_RCTRL, SDLK_RCTRL), 0x11, 0xE01D},
        MapCase{"right alt", Key(SDL_SCANCODE_RALT, SDLK_RALT), 0x12, 0xE038},
        MapCase{"menu key", Key(SDL_SCANCODE_APPLICATION, SDLK_APPLICATION), 0x5D, 0xE05D},
        MapCase{"a key Windows programs never see", Key(SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY), 0,
                0}));

// Whole masks are compared, so a stray bit fails too: left Alt with both locks on must give
// exactly kAlt, and the GUI key alone must give 0.
TEST(MapSdlModifiers, EitherSideCountsAndLocksDoNot) {
  constexpr unsigned kShift = static_cast<unsigned>(Modifier::kShift);
  constexpr unsigned kCtrl = static_cast<unsigned>(Modifier::kCtrl);
  constexpr unsigned kAlt = static_cast<unsigned>(Modifier::kAlt);
  EXPECT_EQ(MapSdlModifiers(KMOD_NONE), 0u);
  EXPECT_EQ(MapSdlModifiers(KMOD_LSHIFT), kShift);
  EXPECT_EQ(MapSdlModifiers(KMOD_RSHIFT | KMOD_RCTRL), kShift | kCtrl);
  EXPECT_EQ(MapSdlModifiers(KMOD_LALT | KMOD_NUM | KMOD_CAPS), kAlt);
  EXPECT_EQ(MapSdlModifiers(KMOD_LGUI), 0u);
}

}  // namespace
}  // namespace host

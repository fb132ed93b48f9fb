// What tests ask of X directly, kept here so Xlib's macros stay out of the test sources.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xvfb {

// Sends the window manager's close (WM_DELETE_WINDOW) to a window, as a close box would.
bool SendDeleteWindow(const std::string& display, unsigned long window);
// The window that owns the selection of this name (CLIPBOARD, ...); 0 for none.
unsigned long SelectionOwner(const std::string& display, const std::string& selection);
// Destroys a window of another client, as a hostile or buggy program would.
bool DestroyWindowOfAnother(const std::string& display, unsigned long window);
// The root window's pixels as 0xFFRRGGBB, whatever the screen's depth and channel layout
// (ImageMagick's import reads a 10-bit screen as black); empty when it cannot be read.
struct ScreenPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
ScreenPixels CaptureScreen(const std::string& display);
// Gives each character a key of its own among the keycodes the keyboard map leaves empty.
bool MapCharactersToSpareKeys(const std::string& display, std::u32string_view characters);

}  // namespace xvfb

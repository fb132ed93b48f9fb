// What tests ask of X directly, kept here so Xlib's macros stay out of the test sources.
#pragma once

#include <SDL2/SDL_video.h>

#include <string>
#include <string_view>

namespace xvfb {

// The X window behind an SDL window; 0 when SDL does not run on X11.
unsigned long XWindowOf(SDL_Window* window);
// Sends the window manager's close (WM_DELETE_WINDOW) to a window, as a close box would.
bool SendDeleteWindow(const std::string& display, unsigned long window);
// The window that owns the selection of this name (CLIPBOARD, ...); 0 for none.
unsigned long SelectionOwner(const std::string& display, const std::string& selection);
// Destroys a window of another client, as a hostile or buggy program would.
bool DestroyWindowOfAnother(const std::string& display, unsigned long window);
// Gives each character a key of its own among the keycodes the keyboard map leaves empty.
bool MapCharactersToSpareKeys(const std::string& display, std::u32string_view characters);

}  // namespace xvfb

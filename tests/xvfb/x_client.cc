// Xlib calls of the tests.

#include "xvfb/x_client.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xvfb {

// True says only that Xlib could encode the event and send it, not that the window exists or has
// closed. Like the other calls here, it uses a connection of its own and closes it before
// returning.
bool SendDeleteWindow(const std::string& display_name, unsigned long window) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return false;
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  // Format 32 data travels in longs, even where a long has 64 bits.
  message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events that client selected.
  Status sent = XSendEvent(display, window, False, NoEventMask, &message);
  XCloseDisplay(display);
  return sent != 0;
}

// 0 also stands for a display that could not be opened.
unsigned long SelectionOwner(const std::string& display_name, const std::string& selection) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return 0;
  Window owner = XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False));
  XCloseDisplay(display);
  return owner;
}

bool DestroyWindowOfAnother(const std::string& display_name, unsigned long window) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return false;
  XDestroyWindow(display, window);
  // Waits until the server has handled the request, so the window is destroyed by the time this
  // returns.
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

namespace {

// A channel of the pixel under the mask, scaled to 8 bits with rounding.
std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
  // Without a set bit the loop below would never find where the channel starts, and top would be a
  // zero divisor.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const unsigned long top = mask >> shift;
  // Adding half of top rounds to nearest: level 16 under 0xF800 has top 31, so (16 * 255 + 15) /
  // 31 gives 132, where plain division would give 131.
  return static_cast<std::uint32_t>((((pixel & mask) >> shift) * 255 + top / 2) / top);
}

}  // namespace

ScreenPixels CaptureScreen(const std::string& display_name) {
  ScreenPixels out;
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return out;
  Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  // The channel masks describe a pixel only in a TrueColor visual; for others the result stays
  // empty, with zero sizes.
  if (image != nullptr && attributes.visual->c_class == TrueColor) {
    out.width = attributes.width;
    out.height = attributes.height;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    const Visual* v = attributes.visual;
    for (int y = 0; y < out.height; ++y) {
      for (int x = 0; x < out.width; ++x) {
        unsigned long p = XGetPixel(image, x, y);
        out.pixels[static_cast<size_t>(y) * out.width + x] =
            0xFF000000u | Channel(p, v->red_mask) << 16 | Channel(p, v->green_mask) << 8 |
            Channel(p, v->blue_mask);
      }
    }
  }
  if (image != nullptr) XDestroyImage(image);
  XCloseDisplay(display);
  return out;
}

// False can also mean there were too few empty keys; the characters mapped before they ran out
// keep theirs.
bool MapCharactersToSpareKeys(const std::string& display_name, std::u32string_view characters) {
  Display* display = XOpenDisplay(display_name.c_str());
  if (display == nullptr) return false;
  int min_code = 0;
  int max_code = 0;
  XDisplayKeycodes(display, &min_code, &max_code);
  int per_code = 0;
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min_code),
                                    max_code - min_code + 1, &per_code);
  size_t next = 0;
  for (int code = max_code; code >= min_code && next < characters.size(); --code) {
    // The map holds per_code keysyms for each keycode, starting at min_code.
    const KeySym* syms = map + static_cast<size_t>(code - min_code) * per_code;
    bool empty = true;
    for (int i = 0; i < per_code; ++i) empty = empty && syms[i] == NoSymbol;
    if (!empty) continue;
    // Latin-1 keysyms are the code point; the rest of Unicode is the code point plus
    // 0x01000000.
    char32_t c = characters[next++];
    // é (U+00E9) stays 0xE9, while ś (U+015B) becomes 0x0100015B.
    KeySym sym = c < 0x100 ? c : 0x01000000 + c;
    // The same keysym with and without Shift, so the modifier doesn't change the character.
    KeySym both[2] = {sym, sym};
    XChangeKeyboardMapping(display, code, 2, both, 1);
  }
  XFree(map);
  XSync(display, False);
  XCloseDisplay(display);
  return next == characters.size();
}

}  // namespace xvfb

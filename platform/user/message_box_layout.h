// Where the message box puts its text and buttons, and how big it is: a pure function of the
// measured text, so the sizes follow the text and nothing else.
#pragma once

#include <string_view>
#include <vector>

#include "win32/win32.h"

namespace user {

// The text keeps its CR LF line breaks and wraps long lines; '&' is shown as it is.
constexpr UINT kMessageBoxTextFormat =
    DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_EDITCONTROL;

// Classic metrics at 96 DPI.
constexpr int kMessageBoxButtonWidth = 75;
constexpr int kMessageBoxButtonHeight = 23;
constexpr int kMessageBoxButtonGap = 6;
constexpr int kMessageBoxMargin = 12;  // around the text and the buttons, and between them

struct MessageBoxLayout {
  SIZE client{};              // the client area
  RECT icon{};                // client coordinates; empty when the box has no icon
  RECT text{};                // client coordinates
  std::vector<RECT> buttons;  // left to right, client coordinates
};

// dc must have the message font (DEFAULT_GUI_FONT's face at dpi) selected; caption_width is
// the title's width in the caption font; frame is what the box's frame and caption add to the
// client area; work is the screen's size. The box is as wide as its longest line, but lines wrap
// so that it is no wider than five eighths of the screen, or three quarters, or seven eighths,
// the first of these at which the box is not taller than the screen, as the classic system's
// message box chooses. The metrics above are scaled to dpi with MulDiv. icon is the size of the
// box's icon (SM_CXICON at dpi), zero for none: it stands at the top left, the text a margin to
// its right, centred on it when the text is the shorter.
MessageBoxLayout LayOutMessageBox(HDC dc, std::string_view text, int caption_width,
                                  int button_count, SIZE work, SIZE frame,
                                  UINT dpi = USER_DEFAULT_SCREEN_DPI, SIZE icon = {0, 0});

}  // namespace user

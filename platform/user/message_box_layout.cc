// The message box's layout: text at the top left, the buttons centred in a row beneath it,
// the box as wide as the widest of text, buttons and title. An icon takes the top left corner
// and moves the text right of it; the box is at least as tall as the icon, a text shorter than
// the icon is centred on it, and a taller one starts level with its top, the icon beside the
// first lines as in the classic system's boxes.
//
// Where long lines wrap is the classic system's rule (Windows 95 to XP, the look drawn here):
// the narrowest of five eighths, three quarters and seven eighths of the screen at which the
// box is not taller than the screen. Later systems, and Wine, wrap at a width of their own
// whatever the screen (Wine's box for the tool's fatal message is 360 pixels wide on 640 x 480
// and on 1920 x 1080 alike); every one of these keeps the box on the screen.
#include "user/message_box_layout.h"

#include <algorithm>

namespace user {

namespace {

// Room the title bar needs beside the title: the small icon, the close box and their gaps.
constexpr int kCaptionExtra = 48;

}  // namespace

MessageBoxLayout LayOutMessageBox(HDC dc, std::string_view text, int caption_width,
                                  int button_count, SIZE work, SIZE frame, UINT dpi, SIZE icon) {
  const auto scaled = [dpi](int value) { return MulDiv(value, static_cast<int>(dpi), 96); };
  const int button_width = scaled(kMessageBoxButtonWidth);
  const int button_height = scaled(kMessageBoxButtonHeight);
  const int button_gap = scaled(kMessageBoxButtonGap);
  const int margin = scaled(kMessageBoxMargin);
  const int caption_extra = scaled(kCaptionExtra);
  const int buttons_width =
      button_count * button_width + std::max(0, button_count - 1) * button_gap;
  const bool has_icon = icon.cx > 0 && icon.cy > 0;
  // What the icon takes from the left of the text's row, with the margin after it.
  const int icon_room = has_icon ? icon.cx + margin : 0;

  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  // The text's size when its lines wrap at max_text_width.
  const auto measure = [&](int max_text_width) {
    SIZE size{0, metrics.tmHeight};
    if (!text.empty()) {
      RECT r{0, 0, max_text_width, 0};
      int height = DrawTextA(dc, text.data(), static_cast<int>(text.size()), &r,
                             kMessageBoxTextFormat | DT_CALCRECT);
      size.cx = std::min<LONG>(r.right - r.left, max_text_width);
      size.cy = std::max<LONG>(size.cy, height);
    }
    return size;
  };
  const auto row_height = [&](SIZE text_size) {
    return std::max<int>(text_size.cy, has_icon ? icon.cy : 0);
  };
  const auto box_height = [&](SIZE text_size) {
    return margin + row_height(text_size) + margin + button_height + margin + frame.cy;
  };

  // Five eighths, three quarters, seven eighths of the screen's width, for the whole box.
  constexpr int kEighths[] = {5, 6, 7};
  int max_client_width = 0;
  SIZE text_size{};
  for (int eighths : kEighths) {
    // Never narrower than a row of four buttons, nor wider than the screen.
    max_client_width =
        std::min(std::max(work.cx * eighths / 8 - frame.cx, 4 * button_width), work.cx - frame.cx);
    text_size = measure(max_client_width - 2 * margin - icon_room);
    if (box_height(text_size) <= work.cy) {
      break;
    }
  }

  MessageBoxLayout layout;
  int width =
      std::max({icon_room + static_cast<int>(text_size.cx) + 2 * margin, buttons_width + 2 * margin,
                std::min(caption_width + caption_extra, max_client_width)});
  int height = box_height(text_size) - frame.cy;
  layout.client = SIZE{width, height};
  const int text_left = margin + icon_room;
  const int text_top =
      margin + (has_icon && text_size.cy < icon.cy ? (icon.cy - text_size.cy) / 2 : 0);
  layout.text = RECT{text_left, text_top, text_left + text_size.cx, text_top + text_size.cy};
  if (has_icon) {
    layout.icon = RECT{margin, margin, margin + icon.cx, margin + icon.cy};
  }

  int x = (width - buttons_width) / 2;
  int y = height - margin - button_height;
  for (int i = 0; i < button_count; ++i) {
    layout.buttons.push_back(RECT{x, y, x + button_width, y + button_height});
    x += button_width + button_gap;
  }
  return layout;
}

}  // namespace user

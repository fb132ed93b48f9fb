// The message box's layout: text at the top left, the buttons centred in a row beneath it,
// the box as wide as the widest of text, buttons and title.
#include "user/message_box_layout.h"

#include <algorithm>

namespace user {

namespace {

// Room the title bar needs beside the title: the small icon, the close box and their gaps.
constexpr int kCaptionExtra = 48;

}  // namespace

MessageBoxLayout LayOutMessageBox(HDC dc, std::string_view text, int caption_width,
                                  int button_count, int screen_width) {
  MessageBoxLayout layout;
  const int max_client_width = std::max(screen_width * 5 / 8, 4 * kMessageBoxButtonWidth);
  const int max_text_width = max_client_width - 2 * kMessageBoxMargin;

  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  int text_width = 0;
  int text_height = metrics.tmHeight;
  if (!text.empty()) {
    RECT measure{0, 0, max_text_width, 0};
    int height = DrawTextA(dc, text.data(), static_cast<int>(text.size()), &measure,
                           kMessageBoxTextFormat | DT_CALCRECT);
    text_width = std::min<int>(measure.right - measure.left, max_text_width);
    text_height = std::max(text_height, height);
  }

  int buttons_width =
      button_count * kMessageBoxButtonWidth + std::max(0, button_count - 1) * kMessageBoxButtonGap;
  int width = std::max({text_width + 2 * kMessageBoxMargin, buttons_width + 2 * kMessageBoxMargin,
                        std::min(caption_width + kCaptionExtra, max_client_width)});
  int height = kMessageBoxMargin + text_height + kMessageBoxMargin + kMessageBoxButtonHeight +
               kMessageBoxMargin;
  layout.client = SIZE{width, height};
  layout.text = RECT{kMessageBoxMargin, kMessageBoxMargin, kMessageBoxMargin + text_width,
                     kMessageBoxMargin + text_height};

  int x = (width - buttons_width) / 2;
  int y = height - kMessageBoxMargin - kMessageBoxButtonHeight;
  for (int i = 0; i < button_count; ++i) {
    layout.buttons.push_back(RECT{x, y, x + kMessageBoxButtonWidth, y + kMessageBoxButtonHeight});
    x += kMessageBoxButtonWidth + kMessageBoxButtonGap;
  }
  return layout;
}

}  // namespace user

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
                                  int button_count, int screen_width, UINT dpi) {
  const auto scaled = [dpi](int value) { return MulDiv(value, static_cast<int>(dpi), 96); };
  const int button_width = scaled(kMessageBoxButtonWidth);
  const int button_height = scaled(kMessageBoxButtonHeight);
  const int button_gap = scaled(kMessageBoxButtonGap);
  const int margin = scaled(kMessageBoxMargin);
  const int caption_extra = scaled(kCaptionExtra);
  MessageBoxLayout layout;
  const int max_client_width = std::max(screen_width * 5 / 8, 4 * button_width);
  const int max_text_width = max_client_width - 2 * margin;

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

  int buttons_width = button_count * button_width + std::max(0, button_count - 1) * button_gap;
  int width = std::max({text_width + 2 * margin, buttons_width + 2 * margin,
                        std::min(caption_width + caption_extra, max_client_width)});
  int height = margin + text_height + margin + button_height + margin;
  layout.client = SIZE{width, height};
  layout.text = RECT{margin, margin, margin + text_width, margin + text_height};

  int x = (width - buttons_width) / 2;
  int y = height - margin - button_height;
  for (int i = 0; i < button_count; ++i) {
    layout.buttons.push_back(RECT{x, y, x + button_width, y + button_height});
    x += button_width + button_gap;
  }
  return layout;
}

}  // namespace user

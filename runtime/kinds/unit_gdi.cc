// Colours, brushes, fonts and text formats from a unit's settings.
#include "kinds/unit_gdi.h"

#include <string>

namespace varnelo::runtime {

// Resolves the colour, font and alignment records of a unit into values GDI can use. ColorValue
// looks a system colour up at the time of the call, whereas Brush and UnitFont obtain one handle
// on construction and keep it until they are destroyed. Both record in owned_ whether they created
// that handle, and their destructors delete only what they created.
COLORREF ColorValue(const form::Color& color) {
  return color.source == form::Color::Source::kSystem
             ? static_cast<COLORREF>(GetSysColor(color.system_index))
             : color.rgb;
}

Brush::Brush(const form::Color& color) {
  if (color.source == form::Color::Source::kSystem) {
    brush_ = GetSysColorBrush(color.system_index);
  } else {
    brush_ = CreateSolidBrush(color.rgb);
    owned_ = brush_ != nullptr;
  }
}

Brush::~Brush() {
  if (owned_) DeleteObject(brush_);
}

UnitFont::UnitFont(const form::FontChoice& choice) {
  if (choice) {
    font_ = CreateFontIndirectA(&*choice);
    owned_ = font_ != nullptr;
  }
  // owned_ stays false on this path, so the destructor leaves the stock font alone.
  if (font_ == nullptr) font_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

UnitFont::~UnitFont() {
  if (owned_) DeleteObject(font_);
}

UINT DrawTextFormat(form::HAlign alignment, form::VAlign vertical, bool word_wrap) {
  UINT format = DT_NOCLIP;
  switch (alignment) {
    case form::HAlign::kLeft:
      format |= DT_LEFT;
      break;
    case form::HAlign::kCenter:
      format |= DT_CENTER;
      break;
    case form::HAlign::kRight:
      format |= DT_RIGHT;
      break;
  }
  // Wrapped text returns before the vertical switch, so its vertical alignment has no effect.
  if (word_wrap) return format | DT_WORDBREAK;
  // DT_VCENTER and DT_BOTTOM place a single line only.
  format |= DT_SINGLELINE;
  switch (vertical) {
    case form::VAlign::kTop:
      format |= DT_TOP;
      break;
    case form::VAlign::kCenter:
      format |= DT_VCENTER;
      break;
    case form::VAlign::kBottom:
      format |= DT_BOTTOM;
      break;
  }
  return format;
}

std::string WindowText(HWND hwnd) {
  int length = GetWindowTextLengthA(hwnd);
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int copied = GetWindowTextA(hwnd, text.data(), length + 1);
  // Drops the slot reserved for the terminating null; a failed copy gives an empty string.
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

}  // namespace varnelo::runtime

// Colours, brushes, fonts and text formats from a unit's settings.
#include "kinds/unit_gdi.h"

#include <string>
#include <utility>

#include "dpi.h"

namespace varnelo::runtime {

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

LOGFONTA FontRecordAt(const LOGFONTA& record, UINT dpi) {
  LOGFONTA scaled = record;
  scaled.lfHeight = ScaleToDpi(record.lfHeight, dpi);
  scaled.lfWidth = ScaleToDpi(record.lfWidth, dpi);
  return scaled;
}

UnitFont::UnitFont(const form::FontChoice& choice, UINT dpi) {
  if (choice) {
    const LOGFONTA scaled = FontRecordAt(*choice, dpi);
    font_ = CreateFontIndirectA(&scaled);
    owned_ = font_ != nullptr;
  }
  if (font_ == nullptr) {
    font_ = DefaultGuiFontAt(dpi);
    owned_ = font_ != GetStockObject(DEFAULT_GUI_FONT);
  }
}

HFONT DefaultGuiFontAt(UINT dpi) {
  const auto stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // The stock font is made at the screen's logical DPI, which is not the window's on a
  // screen of another scale.
  HDC screen = GetDC(nullptr);
  const int stock_dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  LOGFONTA lf{};
  if (stock_dpi <= 0 || static_cast<UINT>(stock_dpi) == dpi ||
      GetObjectA(stock, sizeof lf, &lf) == 0) {
    return stock;
  }
  lf.lfHeight = MulDiv(lf.lfHeight, static_cast<int>(dpi), stock_dpi);
  lf.lfWidth = MulDiv(lf.lfWidth, static_cast<int>(dpi), stock_dpi);
  HFONT made = CreateFontIndirectA(&lf);
  return made != nullptr ? made : stock;
}

UnitFont::~UnitFont() {
  if (owned_) DeleteObject(font_);
}

void UnitFont::Remake(const form::FontChoice& choice, UINT dpi) {
  UnitFont remade(choice, dpi);
  std::swap(font_, remade.font_);
  std::swap(owned_, remade.owned_);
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
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

}  // namespace varnelo::runtime

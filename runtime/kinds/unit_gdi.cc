// Colours, brushes, fonts and text formats from a unit's settings.
#include "kinds/unit_gdi.h"

#include <string>
#include <utility>

#include "dpi.h"

#include "system_text.h"

namespace varnelo::runtime {

// Turns a unit's stored colours, fonts and alignments into the values and handles that GDI calls
// take. Brush and UnitFont each pair a handle with a flag that tells the destructor whether to
// delete it, because system brushes and the stock font are borrowed. A font comes from the unit's
// record scaled from 96 DPI, and when that gives nothing, from the default face at the same DPI.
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
    font_ = CreateRecordFont(FontRecordAt(*choice, dpi));
    owned_ = font_ != nullptr;
  }
  if (font_ == nullptr) {
    font_ = DefaultGuiFontAt(dpi);
    // DefaultGuiFontAt may hand back the stock object itself, so comparing handles is what decides
    // ownership here.
    owned_ = font_ != GetStockObject(DEFAULT_GUI_FONT);
  }
}

HFONT DefaultGuiFontAt(UINT dpi) {
  const auto stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTA lf{};
  if (GetObjectA(stock, sizeof lf, &lf) == 0) return stock;
  // The stock font is made at the screen's logical DPI, which is not the window's on a
  // screen of another scale, and in the system's character set, which may not be the texts'.
  HDC screen = GetDC(nullptr);
  const int stock_dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  const bool rescale = stock_dpi > 0 && static_cast<UINT>(stock_dpi) != dpi;
  const BYTE charset = GuiFontCharSet(lf.lfCharSet);
  if (!rescale && charset == lf.lfCharSet) return stock;
  if (rescale) {
    // A negative height keeps its sign: -12 with a stock DPI of 96 becomes -18 at 144.
    lf.lfHeight = MulDiv(lf.lfHeight, static_cast<int>(dpi), stock_dpi);
    lf.lfWidth = MulDiv(lf.lfWidth, static_cast<int>(dpi), stock_dpi);
  }
  lf.lfCharSet = charset;
  HFONT made = CreateRecordFont(lf);
  return made != nullptr ? made : stock;
}

UnitFont::~UnitFont() {
  if (owned_) DeleteObject(font_);
}

void UnitFont::Remake(const form::FontChoice& choice, UINT dpi) {
  // The swap leaves the old handle and its flag in the local object, whose destructor releases
  // them on return.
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
  // Wrapped text returns before the vertical alignment is looked at: centred and wrapped gives
  // DT_NOCLIP | DT_CENTER | DT_WORDBREAK, 0x111, whatever vertical says.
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

}  // namespace varnelo::runtime

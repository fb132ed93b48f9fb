// The GDI objects a unit's settings call for: the brush of a colour, the font of a font
// choice, and DrawText's format for an alignment. Objects made here are released with their
// holder; stock objects (system colour brushes, DEFAULT_GUI_FONT) are borrowed, not owned.
#pragma once

#include <string>

#include "form/form_description.h"
#include "win32/win32.h"

namespace varnelo::runtime {

COLORREF ColorValue(const form::Color& color);

class Brush {
 public:
  Brush() = default;
  explicit Brush(const form::Color& color);
  ~Brush();
  Brush(const Brush&) = delete;
  Brush& operator=(const Brush&) = delete;

  HBRUSH get() const { return brush_; }

 private:
  HBRUSH brush_ = nullptr;
  bool owned_ = false;
};

// A font record of the form (heights in pixels at 96 DPI) at dpi.
LOGFONTA FontRecordAt(const LOGFONTA& record, UINT dpi);

// DEFAULT_GUI_FONT's face at dpi, in the character set the texts are asked in
// (GuiFontCharSet): the stock object itself where it is that font, else a font the caller
// deletes.
HFONT DefaultGuiFontAt(UINT dpi);

// A unit's font at a DPI: made from its record, or DEFAULT_GUI_FONT's face when it has none
// or the record cannot be made into a font.
class UnitFont {
 public:
  UnitFont(const form::FontChoice& choice, UINT dpi);
  ~UnitFont();
  UnitFont(const UnitFont&) = delete;
  UnitFont& operator=(const UnitFont&) = delete;

  HFONT get() const { return font_; }
  // The same choice at another DPI; the font made before is released.
  void Remake(const form::FontChoice& choice, UINT dpi);

 private:
  HFONT font_ = nullptr;
  bool owned_ = false;
};

// DT_NOCLIP with the alignment; one line (DT_SINGLELINE) unless the text wraps.
UINT DrawTextFormat(form::HAlign alignment, form::VAlign vertical, bool word_wrap);

}  // namespace varnelo::runtime

// Font objects (HFONT): the LOGFONTA a program asked for, realised on first use into a
// shared FontInstance (face lookup, size, rendering choices).
//
// Left out on purpose: escapement and orientation (rotated text) and lfWidth (condensed or
// stretched faces); nothing here draws such text, and the fields are kept as given.
#pragma once

#include "gdi/dc.h"
#include "gdi/font_instance.h"
#include "gdi/object_table.h"

namespace gdi {

class Font : public Object {
 public:
  static constexpr Kind kKind = Kind::kFont;
  explicit Font(const LOGFONTA& log_font) : Object(kKind), log_font(log_font) {}
  ~Font() override;
  DWORD ObjectType() const override { return OBJ_FONT; }
  int Describe(int size, void* out) const override;
  // The realised font, looked up again when private faces have come or gone; nullptr only
  // when no face at all can be opened.
  fonts::FontInstance* Realise();

  const LOGFONTA log_font;

 private:
  void Unrealise();

  fonts::FontInstance* instance_ = nullptr;  // held while it is this font's
  std::uint64_t generation_ = 0;
  std::uint64_t epoch_ = 0;  // the instances' epoch the hold was taken in
};

// The stock fonts (GetStockObject's font indices); nullptr for any other index.
HGDIOBJ StockFont(int index);
// The realised font selected into the DC (nullptr for an invalid DC or no usable face).
fonts::FontInstance* FontOf(Dc& dc);
// The LOGFONTA of the selected font (underline and strike-out are drawn from it).
const LOGFONTA* LogFontOf(Dc& dc);

// GBK to UTF-8 and back, for face names.
std::string GbkToUtf8(const char* text, int length);
std::string Utf8ToGbk(const std::string& text);

}  // namespace gdi

// Font creation and the font queries: CreateFontIndirectA, CreateFontA, the stock fonts,
// AddFontMemResourceEx, GetTextFaceA, GetTextMetricsA and GetCharWidth32A.
//
// A face name is looked up among the private faces, then through fontconfig; a name that
// neither knows, and an empty one, gives the default GUI face. lfHeight < 0 is the em height
// in pixels, > 0 the cell height (ascent + descent), 0 the default of 12 pixels.
//
// Where no face at all can be found (no private face of the name, no default face, and
// fontconfig knowing of no other), nothing can draw text: one line on standard error says
// which face is missing and the Debian package that brings it, once per process, and the
// text calls fail as for a DC without a font. Windows and their frames still show.
#include "gdi/font.h"

#include <errno.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include FT_TRUETYPE_TABLES_H

#include "kernel/gbk.h"

namespace gdi {
namespace {

// Keeps what a program asks of a font apart from the face that ends up serving it. Creating a font
// only stores its LOGFONTA; the face lookup and sizing wait until Font::Realise, which runs
// RealiseLogFont and keeps the resulting instance until the private faces or the instance epoch
// change. The text queries at the end find the DC, get an instance through FontOf and fail when
// there is none. Face names are turned from GBK to UTF-8 for the lookup and back again for
// GetTextFaceA.
constexpr const char* kDefaultGuiFace = "WenQuanYi Zen Hei Sharp";
constexpr const char* kFixedFace = "WenQuanYi Zen Hei Mono";
constexpr int kDefaultEm = 12;

// The Debian package that installs kDefaultGuiFace.
constexpr const char* kDefaultFacePackage = "fonts-wqy-zenhei";

void ReportNoFace() {
  static bool reported = false;
  if (reported) {
    return;
  }
  reported = true;
  std::fprintf(stderr,
               "%s: no font face to draw text with: the default face \"%s\" is not installed "
               "and fontconfig knows no other; install the Debian package %s.\n",
               program_invocation_short_name, kDefaultGuiFace, kDefaultFacePackage);
}

// FindFace accepts only a face that carries the default name, while BestFace takes whatever
// fontconfig ranks closest to sans-serif. An empty result therefore means that both steps failed,
// and only then is the missing face reported.
std::optional<fonts::FaceSource> DefaultFace(int weight, bool italic) {
  if (auto face = fonts::FindFace(kDefaultGuiFace, weight, italic)) {
    return face;
  }
  auto face = fonts::BestFace("sans-serif", weight, italic);
  if (!face) {
    ReportNoFace();
  }
  return face;
}

// The em size that gives a cell height of `cell` pixels in this face.
int EmForCell(const fonts::FaceSource& source, long long cell) {
  FT_Face face = fonts::AcquireFace(source);
  if (face == nullptr) {
    return static_cast<int>(cell);
  }
  long units = face->ascender - face->descender;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // The Windows ascent and descent replace FreeType's when the OS/2 table is usable, so the cell
  // height follows the Windows metrics. Version 0xFFFF marks a face without that table.
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    units = os2->usWinAscent + os2->usWinDescent;
  }
  // Read before the release, because afterwards this function no longer holds the face open.
  int upem = face->units_per_EM;
  fonts::ReleaseFace(face);
  if (units <= 0 || upem <= 0) {
    return static_cast<int>(cell);
  }
  // Rounds to the nearest em and never goes below 1. With 1000 units per em and a 1200-unit cell,
  // a cell of 16 gives (16000 + 600) / 1200 = 13.
  return static_cast<int>(std::max(1LL, (cell * upem + units / 2) / units));
}

// The returned instance carries a hold that the caller must give back; Font does so in Unrealise.
// A null result means that the default lookup failed as well.
fonts::FontInstance* RealiseLogFont(const LOGFONTA& lf) {
  std::string name =
      GbkToUtf8(lf.lfFaceName, static_cast<int>(strnlen(lf.lfFaceName, LF_FACESIZE)));
  int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<LONG>(lf.lfWeight, 1, 1000);
  bool italic = lf.lfItalic != 0;
  std::optional<fonts::FaceSource> face;
  if (!name.empty()) {
    face = fonts::FindFace(name, weight, italic);
  }
  if (!face) {
    face = DefaultFace(weight, italic);
  }
  if (!face) {
    return nullptr;
  }
  // Heights far beyond any screen are limited rather than overflowing.
  constexpr long long kLargest = 2048;
  // Clamped in 64 bits before the sign is dropped: negating the lowest LONG would overflow, but
  // here it becomes -2048 and then an em of 2048.
  long long height = std::clamp<long long>(lf.lfHeight, -kLargest, kLargest);
  fonts::FontSpec key;
  key.face = *face;
  key.em = height < 0   ? static_cast<int>(-height)
           : height > 0 ? EmForCell(*face, height)
                        : kDefaultEm;
  // Bold is synthesised only when the face found is too light: asking for 700 and getting a 400
  // face sets it, getting a 600 face does not. Slant works the same way below.
  key.synthetic_bold = weight >= FW_SEMIBOLD && face->weight < FW_SEMIBOLD;
  key.synthetic_italic = italic && !face->italic;
  key.mono = lf.lfQuality == NONANTIALIASED_QUALITY;
  key.weight = weight;
  return fonts::FontInstance::Acquire(key);
}

LOGFONTA MakeLogFont(LONG height, LONG weight, const char* face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = GB2312_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  // The structure starts zeroed and at most 31 bytes are copied, so the name stays terminated.
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

HFONT AddStockFont(const LOGFONTA& lf) {
  return static_cast<HFONT>(AddObject(std::make_unique<Font>(lf), Lifetime::kStock));
}

}  // namespace

// Goes through UTF-16, as the conversion calls have no direct route. One unit per input byte is
// always enough room, since a GBK character takes one or two bytes and becomes one unit. Failed
// conversions give an empty string, which RealiseLogFont treats as no name.
std::string GbkToUtf8(const char* text, int length) {
  if (text == nullptr || length <= 0) {
    return {};
  }
  std::vector<char16_t> wide(static_cast<std::size_t>(length));
  int n = MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), length);
  if (n <= 0) {
    return {};
  }
  int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) {
    return {};
  }
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, out.data(), bytes, nullptr, nullptr);
  return out;
}

std::string Utf8ToGbk(const std::string& text) {
  if (text.empty()) {
    return {};
  }
  int length = static_cast<int>(text.size());
  std::vector<char16_t> wide(text.size());
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), length);
  if (n <= 0) {
    return {};
  }
  int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) {
    return {};
  }
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), n, out.data(), bytes, nullptr, nullptr);
  return out;
}

// A null buffer asks for the size needed. A buffer that is too small gets nothing and 0 is
// returned, so a LOGFONTA is never copied in part.
int Font::Describe(int size, void* out) const {
  if (out == nullptr) {
    return sizeof(LOGFONTA);
  }
  if (size < static_cast<int>(sizeof(LOGFONTA))) {
    return 0;
  }
  std::memcpy(out, &log_font, sizeof(LOGFONTA));
  return sizeof(LOGFONTA);
}

Font::~Font() { Unrealise(); }

void Font::Unrealise() {
  // An instance from an earlier epoch has already ended, so its pointer is dropped without being
  // released.
  if (instance_ != nullptr && epoch_ == fonts::FontInstance::Epoch()) {
    fonts::FontInstance::Release(instance_);
  }
  instance_ = nullptr;
}

fonts::FontInstance* Font::Realise() {
  std::uint64_t generation = fonts::FaceGeneration();
  if (epoch_ != fonts::FontInstance::Epoch()) {
    instance_ = nullptr;  // ended at shutdown
  }
  // Also true after a failed lookup, so a font without a face tries again on each call instead of
  // remembering the failure.
  if (instance_ == nullptr || generation_ != generation) {
    // The new hold first, so an instance both answers keeps its caches.
    fonts::FontInstance* realised = RealiseLogFont(log_font);
    Unrealise();
    instance_ = realised;
    generation_ = generation;
    epoch_ = fonts::FontInstance::Epoch();
  }
  return instance_;
}

// The first call creates all four fonts, whatever the index, and later calls return the same
// handles. Negative heights here are em sizes and positive ones are cell heights, so 16 gives a
// face whose whole line is about 16 pixels.
HGDIOBJ StockFont(int index) {
  static const HFONT gui = AddStockFont(MakeLogFont(-12, FW_NORMAL, kDefaultGuiFace));
  static const HFONT system = AddStockFont(MakeLogFont(16, FW_NORMAL, kDefaultGuiFace));
  static const HFONT fixed = AddStockFont(MakeLogFont(16, FW_NORMAL, kFixedFace));
  static const HFONT variable = AddStockFont(MakeLogFont(-12, FW_NORMAL, kDefaultGuiFace));
  switch (index) {
    case DEFAULT_GUI_FONT:
      return gui;
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
      return system;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
      return fixed;
    case ANSI_VAR_FONT:
      return variable;
    default:
      return nullptr;
  }
}

// Falls back to the default GUI font both when the DC's handle finds no font and when that font
// cannot be realised.
fonts::FontInstance* FontOf(Dc& dc) {
  if (Font* font = Find<Font>(dc.state.font)) {
    if (fonts::FontInstance* instance = font->Realise()) {
      return instance;
    }
  }
  Font* fallback = Find<Font>(StockFont(DEFAULT_GUI_FONT));
  return fallback ? fallback->Realise() : nullptr;
}

// Has no fallback, unlike FontOf: it can return null while FontOf still gives an instance, so
// callers must check it.
const LOGFONTA* LogFontOf(Dc& dc) {
  Font* font = Find<Font>(dc.state.font);
  return font ? &font->log_font : nullptr;
}

}  // namespace gdi

HFONT CreateFontIndirectA(const LOGFONTA* log_font) {
  if (log_font == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Works on a copy because the caller's structure is const and its name may fill the array
  // without a terminator.
  LOGFONTA lf = *log_font;
  lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  return static_cast<HFONT>(gdi::AddObject(std::make_unique<gdi::Font>(lf)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strike_out, DWORD char_set, DWORD out_precision,
                  DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCSTR face_name) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Reduced to 0 or 1 rather than cast, since a nonzero DWORD such as 256 would become 0 in a
  // BYTE.
  lf.lfItalic = italic ? 1 : 0;
  lf.lfUnderline = underline ? 1 : 0;
  lf.lfStrikeOut = strike_out ? 1 : 0;
  lf.lfCharSet = static_cast<BYTE>(char_set);
  lf.lfOutPrecision = static_cast<BYTE>(out_precision);
  lf.lfClipPrecision = static_cast<BYTE>(clip_precision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
  if (face_name != nullptr) {
    // At most 31 bytes, never half a GBK character.
    std::size_t length = strnlen(face_name, LF_FACESIZE);
    std::size_t end =
        gbk::FloorBoundary(face_name, length, std::min<std::size_t>(length, LF_FACESIZE - 1));
    std::memcpy(lf.lfFaceName, face_name, end);
  }
  return CreateFontIndirectA(&lf);
}

HANDLE AddFontMemResourceEx(PVOID font_data, DWORD size, PVOID reserved, DWORD* fonts_added) {
  if (reserved != nullptr || fonts_added == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The data is copied, so the caller may free its buffer afterwards. Success also raises the face
  // generation, which makes existing fonts repeat their lookup at the next Realise.
  HANDLE handle = gdi::fonts::AddPrivateFaces(font_data, size, fonts_added);
  if (handle == nullptr) {
    SetLastError(ERROR_INVALID_DATA);
  }
  return handle;
}

BOOL RemoveFontMemResourceEx(HANDLE font) {
  return gdi::fonts::RemovePrivateFaces(font) ? TRUE : FALSE;
}

// Reports the family of the face actually in use, which may differ from the name asked for.
// Returned lengths include the terminator.
int GetTextFaceA(HDC dc, int count, LPSTR face_name) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr || count < 0) {
    return 0;
  }
  gdi::fonts::FontInstance* font = gdi::FontOf(*d);
  if (font == nullptr) {
    return 0;
  }
  std::string name = gdi::Utf8ToGbk(font->family());
  if (face_name == nullptr) {
    return static_cast<int>(name.size()) + 1;
  }
  // Without this test, count - 1 would be -1 and turn into a huge size below.
  if (count == 0) {
    return 0;
  }
  // Cuts at a character boundary: for three double-byte characters and a count of 6, the limit of
  // 5 bytes falls back to 4, and 5 is returned.
  std::size_t fit =
      gbk::FloorBoundary(name.data(), name.size(),
                         std::min<std::size_t>(name.size(), static_cast<std::size_t>(count - 1)));
  std::memcpy(face_name, name.data(), fit);
  face_name[fit] = '\0';
  return static_cast<int>(fit) + 1;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
  gdi::Dc* d = gdi::FindDc(dc);
  if (d == nullptr || metrics == nullptr) {
    return FALSE;
  }
  gdi::fonts::FontInstance* font = gdi::FontOf(*d);
  if (font == nullptr) {
    return FALSE;
  }
  // Null when the DC's own font was not found and the metrics come from the fallback, hence the
  // checks below.
  const LOGFONTA* lf = gdi::LogFontOf(*d);
  TEXTMETRICA tm{};
  tm.tmHeight = font->height();
  tm.tmAscent = font->ascent();
  tm.tmDescent = font->descent();
  tm.tmInternalLeading = std::max(0, font->height() - font->em());
  tm.tmExternalLeading = font->external_leading();
  tm.tmAveCharWidth = font->average_width();
  tm.tmMaxCharWidth = font->max_width();
  tm.tmWeight = font->key().weight;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = lf && lf->lfItalic ? 255 : 0;
  tm.tmUnderlined = lf && lf->lfUnderline ? 255 : 0;
  tm.tmStruckOut = lf && lf->lfStrikeOut ? 255 : 0;
  // TMPF_FIXED_PITCH (1) set means a variable-pitch face; 2 vector, 4 TrueType.
  BYTE family = lf ? static_cast<BYTE>(lf->lfPitchAndFamily & 0xF0) : FF_DONTCARE;
  tm.tmPitchAndFamily = static_cast<BYTE>(0x01 | 0x02 | 0x04 | (family ? family : FF_SWISS));
  tm.tmCharSet = lf && lf->lfCharSet != DEFAULT_CHARSET ? lf->lfCharSet : GB2312_CHARSET;
  *metrics = tm;
  return TRUE;
}

BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, INT* widths) {
  gdi::Dc* d = gdi::FindDc(dc);
  // The range includes both ends, so widths needs last - first + 1 entries. The upper limit also
  // keeps the loop's ++code from wrapping round to 0.
  if (d == nullptr || widths == nullptr || last < first || last > 0xFFFF) {
    return FALSE;
  }
  gdi::fonts::FontInstance* font = gdi::FontOf(*d);
  if (font == nullptr) {
    return FALSE;
  }
  for (UINT code = first; code <= last; ++code) {
    // Codes above 0xFF are double-byte characters, lead byte high.
    char bytes[2] = {static_cast<char>(code > 0xFF ? code >> 8 : code), static_cast<char>(code)};
    int length = code > 0xFF ? 2 : 1;
    char16_t unit = 0;
    // A code that does not convert to exactly one unit is measured as U+FFFD, so its entry is
    // still filled in. Code 0xB0A1, for instance, is passed as the two bytes B0 A1.
    if (MultiByteToWideChar(CP_ACP, 0, bytes, length, &unit, 1) != 1) {
      unit = 0xFFFD;
    }
    widths[code - first] = font->Char(unit).advance;
  }
  return TRUE;
}

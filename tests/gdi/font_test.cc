// Fonts: the default GUI face and its metrics, LOGFONTA heights, quality and weight, private
// faces added from memory (TrueType and WOFF2), fallback for glyphs a face lacks, one open
// face shared by every size and style drawn from it, and fonts and faces given back when the
// last font handle that uses them is deleted.
#include <fontconfig/fontconfig.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gdi/font.h"
#include "gdi/font_instance.h"
#include "surface_fixture.h"

namespace {

using gdi_test::LeakCheckedTest;
using gdi_test::Surface;

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The buffer starts zeroed, so a call that writes nothing yields an empty string.
std::string Face(HDC dc) {
  char name[LF_FACESIZE] = {};
  GetTextFaceA(dc, sizeof name, name);
  return name;
}

// A failed call is reported but does not end the test, since ASSERT_TRUE cannot be used in a
// function that returns a value. The caller then goes on with the structure as it stands.
TEXTMETRICA Metrics(HDC dc) {
  TEXTMETRICA tm{};
  EXPECT_TRUE(GetTextMetricsA(dc, &tm));
  return tm;
}

// The length passed is in bytes, so a two-byte Chinese character counts as 2. The result is the
// width alone, and it stays 0 if the call writes nothing.
int Extent(HDC dc, const char* text) {
  SIZE size{};
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
  return size.cx;
}

// Counts the colours in an area: text drawn in black on white.
int Greys(const Surface& s) {
  int n = 0;
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      COLORREF c = s.At(x, y);
      // The comparison adds 0 or 1, so n is a number of pixels and not of distinct colours. Black
      // text on white gives such pixels only where glyph edges are smoothed.
      n += c != kWhite && c != RGB(0, 0, 0);
    }
  }
  return n;
}

// A file that cannot be opened gives an empty vector and no error, so the caller has to notice
// that. Binary mode keeps the font data byte for byte.
std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// A system face's file, found the way the platform finds faces.
std::string SystemFaceFile(const char* family) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  // Fontconfig expects both substitutions to be applied to the pattern before matching: the first
  // applies the configuration's rules, the second fills in the properties still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  FcChar8* value = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch) {
    // The string belongs to match, so it is copied before the pattern is destroyed below.
    file = reinterpret_cast<const char*>(value);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

class FontTest : public LeakCheckedTest {
 protected:
  // Builds a font from the few fields these tests vary and leaves the rest zero. A negative height
  // is an em size and a positive one a cell height. The caller owns the handle and must deselect
  // it before deleting it.
  HFONT Make(LONG height, LONG weight = FW_NORMAL, BYTE quality = DEFAULT_QUALITY,
             const char* face = "WenQuanYi Zen Hei Sharp") {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfQuality = quality;
    // The structure is zeroed and at most 31 bytes are copied, so the last byte stays 0 and ends
    // even a name that was cut.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
  }
};

TEST_F(FontTest, DefaultGuiFontIsTheSharpFaceAtTwelvePixels) {
  Surface s(100, 30);
  SelectObject(s.dc(), GetStockObject(DEFAULT_GUI_FONT));
  EXPECT_EQ(Face(s.dc()), "WenQuanYi Zen Hei Sharp");
  TEXTMETRICA tm = Metrics(s.dc());
  // The face's win ascent and descent (986 and 304 of 1024 units) at a 12-pixel em.
  EXPECT_EQ(tm.tmHeight, 16);
  // 986 * 12 / 1024 is 11.55 and rounds to 12; 304 * 12 / 1024 is 3.56 and rounds to 4. The height
  // is their sum, 16, and the internal leading is what exceeds the em: 16 - 12 = 4.
  EXPECT_EQ(tm.tmAscent, 12);
  EXPECT_EQ(tm.tmDescent, 4);
  EXPECT_EQ(tm.tmInternalLeading, 4);
  EXPECT_EQ(tm.tmExternalLeading, 1);
  EXPECT_EQ(tm.tmAveCharWidth, 5);
  EXPECT_EQ(tm.tmWeight, FW_NORMAL);
  EXPECT_EQ(tm.tmCharSet, GB2312_CHARSET);
  // The rectangle starts without height. DT_CALCRECT only measures, so bottom moves from 0 to the
  // line height and no pixel is drawn before the ink is counted further down.
  RECT line{0, 0, 100, 0};
  EXPECT_EQ(DrawTextA(s.dc(), "W", 1, &line, DT_CALCRECT | DT_SINGLELINE), 16);
  EXPECT_EQ(line.bottom, 16);
  EXPECT_EQ(Extent(s.dc(), "\xb3\xb5"), 12) << "a Chinese character is one em wide";
  // The embedded bitmaps draw in two colours only.
  TextOutA(s.dc(), 2, 2, "\xb3\xb5\xc5\xc6 Query", 10);
  // Requiring black pixels first keeps the grey count of 0 from passing on a surface where no text
  // was drawn.
  EXPECT_GT(s.Count(RGB(0, 0, 0), RECT{0, 0, 100, 30}), 40);
  EXPECT_EQ(Greys(s), 0);
}

TEST_F(FontTest, HeightsNameTheEmOrTheCell) {
  Surface s(10, 10);
  struct Case {
    LONG height;
    int em;
  };
  // A negative height asks for that em in pixels, and 0 asks for the default size, which is 12
  // here.
  for (Case c : {Case{-20, 20}, Case{-12, 12}, Case{0, 12}, Case{-7, 7}}) {
    HFONT font = Make(c.height);
    HGDIOBJ old = SelectObject(s.dc(), font);
    TEXTMETRICA tm = Metrics(s.dc());
    // Internal leading is the part of the cell beyond the em, so taking it off the height gives
    // the em back.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, c.em) << c.height;
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    SelectObject(s.dc(), old);
    DeleteObject(font);
  }
  // A positive height asks for the whole cell, ascent plus descent. The result may be a pixel off:
  // 33 accepts 32 to 34.
  for (LONG cell : {16, 20, 33}) {
    HFONT font = Make(cell);
    HGDIOBJ old = SelectObject(s.dc(), font);
    EXPECT_NEAR(Metrics(s.dc()).tmHeight, cell, 1) << cell;
    SelectObject(s.dc(), old);
    DeleteObject(font);
  }
  // This asks for an em of two billion pixels. Only a lower bound is checked, so the test does not
  // depend on the exact limit.
  HFONT huge = Make(-2000000000);
  HGDIOBJ old = SelectObject(s.dc(), huge);
  EXPECT_GT(Metrics(s.dc()).tmHeight, 100) << "absurd heights are limited, not overflowed";
  SelectObject(s.dc(), old);
  DeleteObject(huge);
}

TEST_F(FontTest, QualityChoosesGreyOrMono) {
  for (BYTE quality : {DEFAULT_QUALITY, ANTIALIASED_QUALITY, NONANTIALIASED_QUALITY}) {
    // Each quality gets a fresh surface, so grey pixels from one pass cannot be counted in the
    // next.
    Surface s(120, 40);
    HFONT font = Make(-24, FW_NORMAL, quality);
    SelectObject(s.dc(), font);
    TextOutA(s.dc(), 2, 2, "\xb3\xb5 Sa", 5);
    if (quality == NONANTIALIASED_QUALITY) {
      EXPECT_EQ(Greys(s), 0);
    } else {
      EXPECT_GT(Greys(s), 10) << "outlines are smoothed at sizes without bitmaps";
    }
    // The surface still holds the font at this point, and a selected font cannot be deleted.
    SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
}

TEST_F(FontTest, BoldWidensTheDefaultFace) {
  Surface s(10, 10);
  HFONT bold = Make(-12, FW_BOLD);
  int normal = Extent(s.dc(), "ABC");
  SelectObject(s.dc(), GetStockObject(DEFAULT_GUI_FONT));
  // The stock font has the same 12-pixel em as the bold one, so the two widths differ by weight
  // alone.
  normal = Extent(s.dc(), "ABC");
  SelectObject(s.dc(), bold);
  EXPECT_EQ(Extent(s.dc(), "ABC"), normal + 3) << "each emboldened glyph is a pixel wider";
  EXPECT_EQ(Metrics(s.dc()).tmWeight, FW_BOLD);
  SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(bold);
}

TEST_F(FontTest, UnknownAndEmptyFaceNamesGiveTheDefaultFace) {
  Surface s(10, 10);
  for (const char* name : {"No Such Face At All", ""}) {
    HFONT font = Make(-12, FW_NORMAL, DEFAULT_QUALITY, name);
    SelectObject(s.dc(), font);
    // Creating the font does not fail for a name that cannot be found; the fallback shows only
    // when the DC is asked which face it uses.
    EXPECT_EQ(Face(s.dc()), "WenQuanYi Zen Hei Sharp") << name;
    SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
  // A face named in GBK (its Chinese family name) is found as well.
  HFONT chinese = Make(-12, FW_NORMAL, DEFAULT_QUALITY,
                       "\xce\xc4\xc8\xaa\xe6\xe4\xb5\xe3\xd5\xf3\xd5\xfd\xba\xda");
  SelectObject(s.dc(), chinese);
  // The name comes back in the GBK bytes that were asked for, not as the face's Latin name.
  EXPECT_EQ(Face(s.dc()), "\xce\xc4\xc8\xaa\xe6\xe4\xb5\xe3\xd5\xf3\xd5\xfd\xba\xda");
  SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(chinese);
}

TEST_F(FontTest, CreateFontAKeepsWholeCharactersOfLongNames) {
  // 15 Chinese characters and a letter: 31 bytes keep 15 characters and no half one.
  std::string name;
  // Fifteen two-byte characters are 30 bytes, and the letter put in front makes 31. That just
  // fills the LF_FACESIZE of 32 with its closing zero.
  for (int i = 0; i < 15; ++i) name += "\xb3\xb5";
  name = "A" + name;
  HFONT font =
      CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, name.c_str());
  LOGFONTA lf{};
  GetObjectA(font, sizeof lf, &lf);
  EXPECT_EQ(std::strlen(lf.lfFaceName), 31u);
  // Two letters shift every character by one byte and make 32 in all. Cutting at 31 would split
  // the last character, so 2 + 14 * 2 = 30 bytes remain.
  std::string sixteen = "AB";
  for (int i = 0; i < 15; ++i) sixteen += "\xb3\xb5";
  HFONT other =
      CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, sixteen.c_str());
  GetObjectA(other, sizeof lf, &lf);
  EXPECT_EQ(std::strlen(lf.lfFaceName), 30u) << "the 31st byte would start a character";
  EXPECT_EQ(lf.lfWeight, FW_NORMAL);
  DeleteObject(font);
  DeleteObject(other);
}

TEST_F(FontTest, CharWidths) {
  Surface s(10, 10);
  SelectObject(s.dc(), GetStockObject(DEFAULT_GUI_FONT));
  INT widths[3] = {};
  EXPECT_TRUE(GetCharWidth32A(s.dc(), 'A', 'C', widths));
  // The width of a string is the plain sum of its characters' widths, so neither kerning nor extra
  // spacing comes in.
  EXPECT_EQ(widths[0] + widths[1] + widths[2], Extent(s.dc(), "ABC"));
  INT cjk = 0;
  // A two-byte character is passed as one number with its lead byte on top: the bytes B3 B5 become
  // 0xB3B5.
  EXPECT_TRUE(GetCharWidth32A(s.dc(), 0xB3B5, 0xB3B5, &cjk));
  EXPECT_EQ(cjk, 12);
  // A range whose end comes before its start is refused, and so is a null output array.
  EXPECT_FALSE(GetCharWidth32A(s.dc(), 'C', 'A', widths));
  EXPECT_FALSE(GetCharWidth32A(s.dc(), 'A', 'A', nullptr));
}

TEST_F(FontTest, GlyphsTheFaceLacksComeFromAnotherFace) {
  std::string file = SystemFaceFile("DejaVu Sans");
  if (file.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  Surface s(60, 30);
  HFONT latin = Make(-16, FW_NORMAL, DEFAULT_QUALITY, "DejaVu Sans");
  SelectObject(s.dc(), latin);
  // The default face has this Chinese character itself, so if the request had ended there the rest
  // of the test would prove nothing about fallback.
  ASSERT_EQ(Face(s.dc()), "DejaVu Sans");
  int width = Extent(s.dc(), "\xb3\xb5");
  EXPECT_GE(width, 14) << "the Chinese character is measured in a face that has it";
  TextOutA(s.dc(), 0, 0, "\xb3\xb5", 2);
  // Measuring and drawing are checked separately: the width above could be right while the drawn
  // glyph was blank or a narrow placeholder.
  RECT ink = s.Ink(kWhite);
  EXPECT_GT(ink.right - ink.left, 10);
  SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(latin);
}

// Every size and style of one face shares one open face, yet each keeps its own size: capitals
// the small font has not drawn before stand as tall as its first ones after the others drew.
TEST_F(FontTest, SizesAndStylesOfOneFaceShareItsOpenFace) {
  Surface s(240, 60);
  RECT all{0, 0, s.width(), s.height()};
  // Wipes the surface, draws the text and returns the bounds of its ink. The font stays selected
  // afterwards, and the Metrics calls below rely on that to measure the font just drawn.
  auto draw = [&](HFONT font, const char* text) {
    FillRect(s.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(s.dc(), font);
    TextOutA(s.dc(), 0, 0, text, static_cast<int>(std::strlen(text)));
    return s.Ink(kWhite);
  };
  HFONT small = Make(-12);
  RECT small_ink = draw(small, "HHHH");
  int small_height = Metrics(s.dc()).tmHeight;
  // The count is taken after the small font has drawn, so the face is already open and any later
  // rise means it was opened again.
  std::size_t open = GdiOpenFaceCount();
  ASSERT_GT(open, 0u);
  struct Case {
    LONG height;
    LONG weight;
    BYTE quality;
    BYTE italic;
    const char* small_text;  // capitals the small font draws for the first time afterwards
  };
  // Every row is larger than the small font, and some also change weight, smoothing or slant; 30
  // is a cell height, the others are ems. Each row has a letter of its own, because one used by an
  // earlier row would no longer be new to the small font.
  const Case cases[] = {
      {-24, FW_NORMAL, DEFAULT_QUALITY, 0, "EEEE"},
      {-16, FW_BOLD, DEFAULT_QUALITY, 0, "TTTT"},
      {-20, FW_NORMAL, NONANTIALIASED_QUALITY, 0, "IIII"},
      {-18, FW_NORMAL, DEFAULT_QUALITY, 1, "LLLL"},
      {30, FW_NORMAL, DEFAULT_QUALITY, 0, "FFFF"},
  };
  for (const Case& c : cases) {
    LOGFONTA lf{};
    lf.lfHeight = c.height;
    lf.lfWeight = c.weight;
    lf.lfQuality = c.quality;
    lf.lfItalic = c.italic;
    std::strcpy(lf.lfFaceName, "WenQuanYi Zen Hei Sharp");
    HFONT font = CreateFontIndirectA(&lf);
    RECT ink = draw(font, "HHHH");
    EXPECT_GT(ink.bottom - ink.top, small_ink.bottom - small_ink.top) << c.height;
    EXPECT_EQ(GdiOpenFaceCount(), open) << "height " << c.height << " opened the face again";
    // Going back to the small font after a larger one would expose a size left behind on the
    // shared face: the new capitals would then differ in top or bottom from the first ones.
    RECT again = draw(small, c.small_text);
    EXPECT_EQ(Metrics(s.dc()).tmHeight, small_height) << c.height;
    EXPECT_EQ(again.top, small_ink.top) << c.small_text << " after height " << c.height;
    EXPECT_EQ(again.bottom, small_ink.bottom) << c.small_text << " after height " << c.height;
    SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
  SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(small);
}

// Realised fonts and their faces go with the last handle that uses them: making and deleting
// fonts of many sizes and faces leaves as many realised fonts as before, and no more open
// faces than before plus the one unused face kept for the next lookup.
TEST_F(FontTest, DeletedFontsGiveBackTheirFontsAndFaces) {
  Surface s(120, 40);
  SelectObject(s.dc(), GetStockObject(DEFAULT_GUI_FONT));
  TextOutA(s.dc(), 0, 0, "A", 1);
  const std::size_t fonts_before = gdi::fonts::FontInstance::LiveCount();
  const std::size_t faces_before = GdiOpenFaceCount();
  std::size_t most_faces = faces_before;
  for (const char* face : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "Nimbus Sans"}) {
    std::vector<HFONT> fonts;
    for (LONG height = -9; height >= -40; height -= 3) {
      HFONT font = Make(height, FW_NORMAL, DEFAULT_QUALITY, face);
      SelectObject(s.dc(), font);
      TextOutA(s.dc(), 0, 0, "Hg", 2);
      fonts.push_back(font);
    }
    most_faces = std::max(most_faces, GdiOpenFaceCount());
    EXPECT_GT(gdi::fonts::FontInstance::LiveCount(), fonts_before + 5) << face;
    SelectObject(s.dc(), GetStockObject(DEFAULT_GUI_FONT));
    for (HFONT font : fonts) DeleteObject(font);
    EXPECT_EQ(gdi::fonts::FontInstance::LiveCount(), fonts_before) << face;
    EXPECT_LE(GdiOpenFaceCount(), faces_before + 1) << face << "'s face stayed open";
  }
  if (most_faces == faces_before) GTEST_SKIP() << "none of the Latin faces is installed";
  // What is still held draws as before.
  TextOutA(s.dc(), 0, 0, "Hg", 2);
  EXPECT_GT(s.Ink(kWhite).right, 0);
}

// The masks a realised font drew are shared through pixman's glyph cache under the font's
// address; when the font ends they leave the cache with it, or a font realised later at the
// same address (another size after a DPI change, say) would be drawn with the old glyphs.
TEST_F(FontTest, AnEndedFontLeavesNoGlyphsForTheNextAtItsAddress) {
  Surface s(60, 30);
  HFONT font = Make(-23);
  SelectObject(s.dc(), font);
  TextOutA(s.dc(), 0, 0, "A", 1);
  gdi::fonts::FontInstance* realised = gdi::FontOf(*gdi::FindDc(s.dc()));
  ASSERT_NE(realised, nullptr);
  const std::uint32_t glyph = realised->Char(u'A').glyph;
  pixman_glyph_cache_t* cache = gdi::fonts::GlyphCache();
  ASSERT_NE(pixman_glyph_cache_lookup(cache, realised, gdi::fonts::GlyphCacheKey(glyph)), nullptr);
  const std::size_t fonts_before = gdi::fonts::FontInstance::LiveCount();
  SelectObject(s.dc(), GetStockObject(DEFAULT_GUI_FONT));
  DeleteObject(font);
  ASSERT_EQ(gdi::fonts::FontInstance::LiveCount(), fonts_before - 1) << "the font did not end";
  EXPECT_EQ(pixman_glyph_cache_lookup(cache, realised, gdi::fonts::GlyphCacheKey(glyph)), nullptr);
}

// A face that lends glyphs to a font lives as long as that font, even while every other font
// made from it comes and goes; then it goes too.
TEST_F(FontTest, AFallbackFaceLivesAsLongAsTheFontThatDrawsWithIt) {
  if (SystemFaceFile("DejaVu Sans").empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  Surface s(60, 30);
  const std::size_t fonts_before = gdi::fonts::FontInstance::LiveCount();
  HFONT latin = Make(-16, FW_NORMAL, DEFAULT_QUALITY, "DejaVu Sans");
  SelectObject(s.dc(), latin);
  TextOutA(s.dc(), 0, 0, "\xb3\xb5", 2);  // the Chinese character comes from another face
  const RECT first = s.Ink(kWhite);
  ASSERT_GT(first.right - first.left, 10);
  // Another font comes and goes: ending what nobody holds must spare the fallback.
  HFONT other = Make(-20, FW_NORMAL, DEFAULT_QUALITY, "DejaVu Sans");
  SelectObject(s.dc(), other);
  TextOutA(s.dc(), 0, 0, "x", 1);
  SelectObject(s.dc(), latin);
  DeleteObject(other);
  const RECT all{0, 0, s.width(), s.height()};
  FillRect(s.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  TextOutA(s.dc(), 0, 0, "\xb3\xb5", 2);
  const RECT again = s.Ink(kWhite);
  EXPECT_EQ(again.left, first.left);
  EXPECT_EQ(again.right, first.right);
  EXPECT_EQ(again.bottom, first.bottom);
  SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(latin);
  EXPECT_EQ(gdi::fonts::FontInstance::LiveCount(), fonts_before) << "the fallback stayed";
}

// Holds at most one face added from memory and removes it after the test, even when an assertion
// or a skip ended the body early. The removal comes before the base class's own TearDown.
class PrivateFaceTest : public FontTest {
 protected:
  void TearDown() override {
    if (handle_) RemoveFontMemResourceEx(handle_);
    FontTest::TearDown();
  }
  // Null means there is nothing to remove. A test that removes the face itself must set this back
  // to null, or TearDown would remove it a second time.
  HANDLE handle_ = nullptr;
};

TEST_F(PrivateFaceTest, TrueTypeFromMemory) {
  std::string file = SystemFaceFile("DejaVu Sans Mono");
  if (file.empty()) GTEST_SKIP() << "DejaVu Sans Mono is not installed";
  std::vector<char> data = ReadFile(file);
  DWORD count = 0;
  handle_ = AddFontMemResourceEx(data.data(), static_cast<DWORD>(data.size()), nullptr, &count);
  ASSERT_NE(handle_, nullptr);
  EXPECT_EQ(count, 1u);
  data.assign(data.size(), 0);  // the platform keeps its own copy
  Surface s(60, 30);
  // The name is asked for in a different mix of cases, while GetTextFaceA must answer with the
  // face's own spelling.
  HFONT font = Make(-14, FW_NORMAL, DEFAULT_QUALITY, "dejavu sans MONO");
  SelectObject(s.dc(), font);
  EXPECT_EQ(Face(s.dc()), "DejaVu Sans Mono") << "family names match without regard to case";
  // In a proportional face the narrow "il" would be shorter than the wide "WM"; equal widths show
  // that the monospaced face is in use.
  EXPECT_EQ(Extent(s.dc(), "il"), Extent(s.dc(), "WM")) << "the monospaced face is the one drawn";
  SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

// The face parsed when the data is added is the one fonts of every size draw with.
TEST_F(PrivateFaceTest, AddedFaceIsParsedOnceForEverySize) {
  std::string file = SystemFaceFile("DejaVu Sans Mono");
  if (file.empty()) GTEST_SKIP() << "DejaVu Sans Mono is not installed";
  std::vector<char> data = ReadFile(file);
  std::size_t before = GdiOpenFaceCount();
  DWORD count = 0;
  handle_ = AddFontMemResourceEx(data.data(), static_cast<DWORD>(data.size()), nullptr, &count);
  ASSERT_NE(handle_, nullptr);
  // The count rises as soon as the data is added, before any font asks for the face. The loop then
  // expects it to stay there through three sizes.
  EXPECT_EQ(GdiOpenFaceCount(), before + 1);
  Surface s(60, 30);
  for (LONG height : {-10, -14, -22}) {
    HFONT font = Make(height, FW_NORMAL, DEFAULT_QUALITY, "DejaVu Sans Mono");
    SelectObject(s.dc(), font);
    EXPECT_GT(Metrics(s.dc()).tmHeight, 0);
    TextOutA(s.dc(), 0, 0, "il", 2);
    EXPECT_EQ(GdiOpenFaceCount(), before + 1) << height;
    SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
}

TEST_F(PrivateFaceTest, Woff2FromMemoryComesAndGoes) {
#ifndef VARNELO_WOFF2_FACE
  GTEST_SKIP() << "the banner's face has not been fetched (scripts/fetch_face.sh)";
#else
  std::vector<char> data = ReadFile(VARNELO_WOFF2_FACE);
  ASSERT_FALSE(data.empty());
  Surface s(10, 10);
  // The font is created and selected before its face exists, so it starts out on the default face.
  // The same handle is queried again after the face is added and after it is removed, which shows
  // that the match follows the set of available faces.
  HFONT font = Make(-30, FW_NORMAL, DEFAULT_QUALITY, "Zhi Mang Xing");
  SelectObject(s.dc(), font);
  EXPECT_EQ(Face(s.dc()), "WenQuanYi Zen Hei Sharp") << "not installed on the system";
  DWORD count = 0;
  handle_ = AddFontMemResourceEx(data.data(), static_cast<DWORD>(data.size()), nullptr, &count);
  ASSERT_NE(handle_, nullptr) << "FreeType reads WOFF2 (with brotli)";
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(Face(s.dc()), "Zhi Mang Xing") << "a selected font finds the new face";
  EXPECT_TRUE(RemoveFontMemResourceEx(handle_));
  // The first removal used up the handle, so a second one fails.
  EXPECT_FALSE(RemoveFontMemResourceEx(handle_));
  handle_ = nullptr;
  EXPECT_EQ(Face(s.dc()), "WenQuanYi Zen Hei Sharp");
  SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
#endif
}

TEST_F(PrivateFaceTest, DamagedDataIsRefused) {
  std::vector<char> junk(4096, 'x');
  // The count starts at a value other than 0, so the check below proves that the failing call
  // resets it.
  DWORD count = 7;
  EXPECT_EQ(AddFontMemResourceEx(junk.data(), static_cast<DWORD>(junk.size()), nullptr, &count),
            nullptr);
  EXPECT_EQ(count, 0u);
  // The remaining calls are refused too: no bytes, no data, no place for the count, and a reserved
  // argument that is not null.
  EXPECT_EQ(AddFontMemResourceEx(junk.data(), 0, nullptr, &count), nullptr);
  EXPECT_EQ(AddFontMemResourceEx(nullptr, 10, nullptr, &count), nullptr);
  EXPECT_EQ(AddFontMemResourceEx(junk.data(), 10, nullptr, nullptr), nullptr);
  EXPECT_EQ(AddFontMemResourceEx(junk.data(), 10, junk.data(), &count), nullptr);
  EXPECT_FALSE(RemoveFontMemResourceEx(nullptr));
}

// With no face on the system at all, text calls fail as for a DC without a font, and one
// line on standard error (once, however many calls fail) names the missing default face and
// the package that brings it. In a child process of its own: fontconfig reads its
// configuration once.
TEST(NoFaceAtAll, OneLineNamesTheDefaultFaceAndItsPackage) {
  const std::string config = ::testing::TempDir() + "no_fonts.conf";
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  // The threadsafe style starts the test program afresh for the child instead of only forking. The
  // child therefore reads its configuration after FONTCONFIG_FILE is set, even if earlier tests
  // have already used fontconfig in the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("FONTCONFIG_FILE", config.c_str(), 1);
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SIZE size{};
        TEXTMETRICA tm{};
        bool failed = true;
        for (int i = 0; i < 3; ++i) {
          // The flag stays true only if all three calls fail in every round. The child turns that
          // into exit code 0, so failing text calls are the success this test waits for.
          failed = failed && !GetTextExtentPoint32A(dc, "A", 1, &size) &&
                   !TextOutA(dc, 0, 0, "A", 1) && !GetTextMetricsA(dc, &tm);
        }
        DeleteDC(dc);
        std::exit(failed ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), ::testing::Truly([](const std::string& error) {
        // Nine calls fail in the child, yet its standard error may hold just one line break, and
        // that line must name both the face and the package.
        return std::count(error.begin(), error.end(), '\n') == 1 &&
               error.find("\"WenQuanYi Zen Hei Sharp\"") != std::string::npos &&
               error.find("fonts-wqy-zenhei") != std::string::npos;
      }));
  // The child has ended by now, so nothing needs the configuration file any more.
  std::remove(config.c_str());
}

}  // namespace

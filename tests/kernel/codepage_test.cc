// Code page 936 (GBK) and UTF-8 to and from UTF-16, and GBK character boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kernel/gbk.h"
#include "win32/win32.h"

namespace {

// Runs literal byte strings through two helpers that call the API twice, once with no buffer to
// learn the length and once to fill a string of exactly that length, then makes direct calls for
// flags, buffer sizes and errors. The last two tests walk strings with CharNextA and require
// CharPrevA and gbk::FloorBoundary to land on the same character starts. The helpers pass explicit
// lengths, so no terminator is counted, and a length of 0, from empty input or a failure, yields
// an empty string.
std::u16string ToWide(UINT code_page, const std::string& bytes, DWORD flags = 0) {
  int n = MultiByteToWideChar(code_page, flags, bytes.data(), static_cast<int>(bytes.size()),
                              nullptr, 0);
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  if (n > 0) {
    EXPECT_EQ(MultiByteToWideChar(code_page, flags, bytes.data(), static_cast<int>(bytes.size()),
                                  out.data(), n),
              n);
  }
  return out;
}

// The flag pointer goes to both calls, so the caller sees what the last one wrote. It must stay
// null for CP_UTF8, where passing one makes the conversion fail and the result empty.
std::string ToBytes(UINT code_page, const std::u16string& wide, BOOL* used_default = nullptr) {
  int n = WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, used_default);
  std::string out(static_cast<std::size_t>(n), '\0');
  if (n > 0) {
    WideCharToMultiByte(code_page, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, used_default);
  }
  return out;
}

TEST(CodePageTest, GbkToUnicode) {
  struct Case {
    const char* name;
    std::string gbk;
    std::u16string wide;
  };
  // A lead byte without a valid trail becomes one U+FFFD and uses up only itself, so the next byte
  // survives: "\xb3 x" is three bytes in and three units out. 0x40 can be a trail byte and 0x7F
  // cannot, which makes \x81\x40 one character and \x81\x7f two.
  const Case cases[] = {
      {"ascii", "Plate 42", u"Plate 42"},
      {"chinese", "\xb3\xb5\xc5\xc6\xba\xc5\xc2\xeb", u"车牌号码"},
      {"mixed", "QQ\xb2\xe9\xd1\xaf!", u"QQ查询!"},
      {"GBK beyond GB2312", "\x81\x40", u"丂"},
      {"euro", "\x80", u"€"},
      {"0xFF",
       "a\xff"
       "b",
       u"a\uFFFDb"},
      {"lone lead byte at the end", "ab\xb3", u"ab\uFFFD"},
      {"lead byte before a space", "\xb3 x", u"\uFFFD x"},
      {"lead byte before a line break", "\xb3\n", u"\uFFFD\n"},
      {"lead byte before DEL", "\x81\x7f", u"\uFFFD\x7f"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToWide(CP_ACP, c.gbk), c.wide) << c.name;
    EXPECT_EQ(ToWide(CP_GBK, c.gbk), c.wide) << c.name;
  }
}

TEST(CodePageTest, InvalidBytesFailWhenAskedTo) {
  // The length of -1 makes the terminating zero part of the input, so the lone "\xb3" is here a
  // lead byte followed by 0, which must fail just as one followed by a space does.
  for (const char* bad : {"a\xff", "\xb3", "\xb3 "}) {
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bad, -1, nullptr, 0), 0) << bad;
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  }
  // Valid text passes under the same flag: one character plus the terminator gives 2.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "\xb3\xb5", -1, nullptr, 0), 2);
}

TEST(CodePageTest, UnicodeToGbk) {
  struct Case {
    std::u16string wide;
    std::string gbk;
    bool used_default;
  };
  const Case cases[] = {
      {u"Plate", "Plate", false}, {u"确定", "\xc8\xb7\xb6\xa8", false},
      {u"€", "\x80", false},      {u"a\u0E01b", "a?b", true},  // Thai: not in GBK
      {u"\U0001F600", "?", true},  // one character outside the BMP, one "?"
      {u"x\xD800y", "x?y", true},  // a lone surrogate
  };
  for (const Case& c : cases) {
    // Neither TRUE nor FALSE, so a conversion that never writes the flag fails the comparison
    // below.
    BOOL used = -1;
    EXPECT_EQ(ToBytes(CP_ACP, c.wide, &used), c.gbk);
    EXPECT_EQ(used, c.used_default ? TRUE : FALSE);
  }
  // A default character given by the caller replaces the usual "?".
  char out[8] = {};
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u0E01", 1, out, sizeof out, "#", nullptr), 1);
  EXPECT_EQ(out[0], '#');
}

TEST(CodePageTest, Utf8BothWays) {
  struct Case {
    std::string utf8;
    std::u16string wide;
  };
  const Case cases[] = {
      {"abc", u"abc"},
      {"\xe8\xbd\xa6\xe7\x89\x8c", u"车牌"},
      {"\xf0\x9f\x98\x80", u"\U0001F600"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToWide(CP_UTF8, c.utf8), c.wide);
    EXPECT_EQ(ToBytes(CP_UTF8, c.wide), c.utf8);
  }
  // Overlong forms, stray continuation bytes, encoded surrogates: each bad byte is U+FFFD.
  EXPECT_EQ(ToWide(CP_UTF8, "\xc0\xaf"), u"\uFFFD\uFFFD");
  // The literal is split because b is a hex digit and would otherwise be read as part of the \x80
  // escape.
  EXPECT_EQ(ToWide(CP_UTF8,
                   "a\x80"
                   "b"),
            u"a\uFFFDb");
  // These three bytes would decode to the surrogate U+D800, so the sequence is refused as a whole
  // and gives three replacements, not one.
  EXPECT_EQ(ToWide(CP_UTF8, "\xed\xa0\x80"), u"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(ToWide(CP_UTF8, "\xe8\xbd"), u"\uFFFD\uFFFD") << "cut short";
}

TEST(CodePageTest, BuffersAndArguments) {
  char16_t small[2];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, small, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4) << "-1 counts the terminator";
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, 3, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, nullptr, 0), 0) << "only 936 and UTF-8";
  char out[2];
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u786e", 1, out, 1, nullptr, nullptr), 0)
      << "no room for both bytes";
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  BOOL used = FALSE;
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, 2, nullptr, &used), 0)
      << "UTF-8 takes no default character";
  EXPECT_EQ(GetACP(), 936u);
}

TEST(CodePageTest, CharacterBoundaries) {
  // "a", 车, a lead byte without a trail, a space, 牌, and a lone lead byte at the end.
  const std::string text = "a\xb3\xb5\xb3 \xc5\xc6\xb3";
  const char* s = text.c_str();
  // Offsets in the 8-byte text: the two-byte characters sit at 1-2 and 5-6. The byte at 3 stands
  // alone because a space cannot be a trail byte, and the one at 7 because nothing follows it.
  const std::size_t starts[] = {0, 1, 3, 4, 5, 7};
  std::size_t k = 0;
  for (const char* p = s; *p; p = CharNextA(p), ++k) {
    // Stops the test before starts is read past its end, should CharNextA find too many
    // characters.
    ASSERT_LT(k, std::size(starts));
    EXPECT_EQ(static_cast<std::size_t>(p - s), starts[k]);
  }
  EXPECT_EQ(k, std::size(starts));
  // The index runs from 5 down to 1, so starts[i - 1] stays in range and each start must lead back
  // to the one before it.
  for (std::size_t i = std::size(starts); i-- > 1;) {
    EXPECT_EQ(CharPrevA(s, s + starts[i]), s + starts[i - 1]) << i;
  }
  EXPECT_EQ(CharPrevA(s, s + 2), s + 1) << "inside a character: back to its start";
  EXPECT_EQ(CharPrevA(s, s), s);
  EXPECT_EQ(CharPrevA(s, s + text.size()), s + 7);
  EXPECT_EQ(CharNextA(s + text.size()), s + text.size());
  EXPECT_EQ(CharNextA(nullptr), nullptr);
  // Offset 2 is the trail byte of the character at 1 and moves back; offset 4 is already a start
  // and stays.
  EXPECT_EQ(gbk::FloorBoundary(s, text.size(), 2), 1u);
  EXPECT_EQ(gbk::FloorBoundary(s, text.size(), 4), 4u);
  EXPECT_EQ(gbk::CharLength(s, text.size(), 3), 1u);
  EXPECT_EQ(gbk::CharLength(s, 2, 1), 1u) << "a trail byte past the end does not count";
  EXPECT_TRUE(IsDBCSLeadByte(0xB3));
  EXPECT_FALSE(IsDBCSLeadByte('a'));
  // 0x80 is the euro sign, a character of one byte, so it lies outside the lead range.
  EXPECT_FALSE(IsDBCSLeadByte(0x80));
  EXPECT_FALSE(IsDBCSLeadByteEx(CP_UTF8, 0xB3));
}

// Inside such a run a byte's own value does not tell whether it is a lead or a trail; that depends
// on how many bytes precede it in the run. Each position in each text is therefore checked against
// a forward scan.
TEST(CodePageTest, BoundariesAfterLongRunsOfLeadRangeBytes) {
  // Runs of bytes that are all in the lead range, of even and odd length, after a single-byte
  // character, at the start and before a trail byte outside that range: the boundaries found
  // backwards must be those of the scan from the start.
  const std::string texts[] = {
      "\xb3\xb5\xc5\xc6\xba\xc5",      "a\xb3\xb5\xc5\xc6\xba",         "\xb3\xb5\xc5\xc6\xba\x41x",
      "1\xb3\xb5\xc5\xc6\xba\xc5\x41", "\xb3\xb5\xb3 \xc5\xc6\xc5\xc6", "\x81\x41\xb3\x80\xff\xb3",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    const char* s = text.c_str();
    std::vector<std::size_t> starts;
    for (const char* p = s; *p; p = CharNextA(p)) starts.push_back(static_cast<std::size_t>(p - s));
    // The end counts as a boundary too, so the loop can ask for the floor of text.size() and step
    // back from there to the last character.
    starts.push_back(text.size());
    for (std::size_t pos = 0; pos <= text.size(); ++pos) {
      SCOPED_TRACE(pos);
      // The last start not greater than pos. The first start is 0, so stepping back one is valid.
      // For "a\xb3\xb5\xc5\xc6\xba" the starts are 0, 1, 3, 5 and 6, and pos 4 gives 3.
      auto floor = std::upper_bound(starts.begin(), starts.end(), pos) - 1;
      EXPECT_EQ(gbk::FloorBoundary(s, text.size(), pos), *floor);
      // CharPrevA is compared only at true boundaries after the first, where floor - 1 exists.
      if (pos > 0 && *floor == pos) {
        EXPECT_EQ(CharPrevA(s, s + pos), s + *(floor - 1));
      }
    }
  }
}

}  // namespace

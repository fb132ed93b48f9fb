// Text from the display keeps its well-formed characters and loses the rest, whether checked
// as bytes or decoded to code points; and Latin-1 both ways.

#include "host/utf8_text.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// `in` and `out` are built from plain literals, so a case cannot hold a NUL: the string would end
// there.
struct Utf8Case {
  const char* what;
  std::string in;
  std::string out;
};
// googletest finds this by argument-dependent lookup and prints the case's name in place of its
// fields, some of which are not valid UTF-8.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.what; }

class KeepValidUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(KeepValidUtf8Test, DropsOnlyTheBadBytes) {
  EXPECT_EQ(KeepValidUtf8(GetParam().in), GetParam().out) << GetParam().what;
  // Decoding and encoding again must give what the byte check gives, so the two paths cannot come
  // to differ on which bytes they drop.
  EXPECT_EQ(EncodeUtf8(DecodeUtf8(GetParam().in)), GetParam().out)
      << GetParam().what << ": decoding drops other bytes than the check";
}

// The ill-formed cases sit at the limits of UTF-8: ED A0 80 would be U+D800 and F4 90 80 80 would
// be U+110000. Literals are split where a following letter such as B would be read as part of the
// hex escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, KeepValidUtf8Test,
    ::testing::Values(Utf8Case{"ASCII", "Plate 12", "Plate 12"},
                      Utf8Case{"Chinese and a middle dot", "粤B·沪A", "粤B·沪A"},
                      Utf8Case{"four bytes", "a\xF0\x9F\x98\x80z", "a\xF0\x9F\x98\x80z"},
                      Utf8Case{"empty", "", ""}, Utf8Case{"stray continuation", "a\x80z", "az"},
                      Utf8Case{"cut at the end", "a\xE7\xB2", "a"},
                      Utf8Case{"cut in the middle",
                               "\xE7\xB2"
                               "B",
                               "B"},
                      Utf8Case{"overlong slash", "\xC0\xAF/", "/"},
                      Utf8Case{"overlong three bytes", "\xE0\x80\xAF", ""},
                      Utf8Case{"surrogate", "\xED\xA0\x80x", "x"},
                      Utf8Case{"past U+10FFFF", "\xF4\x90\x80\x80x", "x"},
                      Utf8Case{"lead bytes that never start", "\xF8\xFF\xFEx", "x"}));

TEST(Latin1, BothWaysWithAQuestionMarkForWhatItLacks) {
  EXPECT_EQ(Utf8ToLatin1("Café B·12"),
            "Caf\xE9 B\xB7"
            "12");
  EXPECT_EQ(Utf8ToLatin1("粤B·12345 查询"),
            "?B\xB7"
            "12345 ??");
  EXPECT_EQ(Utf8ToLatin1("ĀЖ"), "??") << "two bytes past U+00FF";
  EXPECT_EQ(Utf8ToLatin1("a\xF0\x9F\x98\x80\x80z"), "a?z")
      << "one '?' a character, none for bad bytes";
  EXPECT_EQ(Latin1ToUtf8("Caf\xE9 \xFF"), "Café ÿ");
  std::string every;
  // Starts at 1, so NUL is not covered; 0x80 to 0xFF each take two bytes in UTF-8 and must come
  // back as one.
  for (int c = 1; c < 256; ++c) every.push_back(static_cast<char>(c));
  EXPECT_EQ(Utf8ToLatin1(Latin1ToUtf8(every)), every);
}

}  // namespace
}  // namespace host

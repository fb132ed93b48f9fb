// GBK and UTF-8 with character offsets: what the model tells of a field's text.
#include "a11y/text_offsets.h"

#include <gtest/gtest.h>

#include <string>

#include "win32/platform.h"

namespace a11y {
namespace {

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// "京A" in GBK: a two-byte character, then a one-byte one.
const std::string kJingA =
    "\xBE\xA9"
    "A";

TEST(TextOffsets, GbkCharactersAreCountedOnceWhateverTheirBytes) {
  const GbkText text = DecodeGbk(kJingA + "1");
  EXPECT_EQ(EncodeUtf8(text.characters), U8(u8"京A1"));
  ASSERT_EQ(text.characters.size(), 3u);
  struct Case {
    std::size_t byte;
    int character;
  };
  // A byte inside a character counts as the character's start; past the end is the count.
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 3}, Case{9, 3}}) {
    EXPECT_EQ(text.CharacterAt(c.byte), c.character) << "byte " << c.byte;
  }
  for (const Case c : {Case{0, 0}, Case{2, 1}, Case{3, 2}, Case{4, 3}, Case{4, 7}, Case{0, -1}}) {
    EXPECT_EQ(text.ByteOf(c.character), c.byte) << "character " << c.character;
  }
}

TEST(TextOffsets, AStrayLeadByteIsOneCharacterAndTheLetterAfterItStays) {
  const GbkText text = DecodeGbk(
      "\xBE"
      "1");
  ASSERT_EQ(text.characters.size(), 2u);
  EXPECT_EQ(text.characters[1], U'1');
}

TEST(TextOffsets, EmptyTextHasNoCharacterAndOffsetZero) {
  const GbkText text = DecodeGbk("");
  EXPECT_TRUE(text.characters.empty());
  EXPECT_EQ(text.CharacterAt(0), 0);
  EXPECT_EQ(text.ByteOf(3), 0u);
}

TEST(TextOffsets, Utf8RoundTripsAndBadBytesBecomeReplacementCharacters) {
  EXPECT_EQ(DecodeUtf8(U8(u8"粤B𝄞")), std::u32string(U"粤B𝄞"));
  EXPECT_EQ(EncodeUtf8(U"粤B𝄞"), U8(u8"粤B𝄞"));
  struct Case {
    std::string bytes;
    std::u32string decoded;
  };
  for (const Case& c : {Case{"\xFF"
                             "a",
                             U"\uFFFDa"},                                // no lead byte of UTF-8
                        Case{"\xE4\xB8", U"\uFFFD\uFFFD"},               // cut short at the end
                        Case{"\xC0\xAF", U"\uFFFD\uFFFD"},               // an overlong '/'
                        Case{"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"}}) {  // a surrogate
    EXPECT_EQ(DecodeUtf8(c.bytes), c.decoded);
  }
}

TEST(TextOffsets, GbkEncodingKeepsWhatGbkHoldsAndMarksTheRest) {
  EXPECT_EQ(EncodeGbk(U"京A"), kJingA);
  EXPECT_EQ(EncodeGbk(U"a\u00FFb"), "a?b");  // ÿ has no GBK form
  EXPECT_EQ(EncodeGbk(U"𝄞"), "?");           // outside the BMP
}

}  // namespace
}  // namespace a11y

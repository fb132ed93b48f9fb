// What keys type through the locale's compose table, as both display hosts read them: a
// sequence types its result once complete and nothing before, a key that breaks a sequence
// types nothing, a reset drops a sequence under way, and control characters are keys, never
// text.

#include "host/xkb_compose.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace host {
namespace {

struct Press {
  xkb_keysym_t keysym;
  const char* alone;  // what the key types without the table
};

class KeyComposeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LC_ALL", "C.UTF-8", 1);
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    ASSERT_NE(context_, nullptr);
    ASSERT_TRUE(compose_.Load(context_)) << "no compose table for C.UTF-8 (libx11-data)";
  }
  void TearDown() override { xkb_context_unref(context_); }

  // What each press types, in order.
  std::vector<std::string> Type(const std::vector<Press>& presses) {
    std::vector<std::string> typed;
    for (const Press& p : presses) typed.push_back(compose_.Feed(p.keysym, p.alone));
    return typed;
  }

  xkb_context* context_ = nullptr;
  KeyCompose compose_;
};

TEST_F(KeyComposeTest, SequencesTypeTheirResultOnceComplete) {
  struct Case {
    const char* what;
    std::vector<Press> presses;
    std::vector<std::string> typed;
  };
  const Case cases[] = {
      {"a plain key", {{XKB_KEY_e, "e"}}, {"e"}},
      {"a dead key and a letter", {{XKB_KEY_dead_acute, ""}, {XKB_KEY_e, "e"}}, {"", "é"}},
      {"Compose, two keys",
       {{XKB_KEY_Multi_key, ""}, {XKB_KEY_o, "o"}, {XKB_KEY_c, "c"}},
       {"", "", "©"}},
      {"a key the sequence does not take",
       {{XKB_KEY_dead_acute, ""}, {XKB_KEY_Tab, ""}, {XKB_KEY_e, "e"}},
       {"", "", "e"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Type(c.presses), c.typed);
  }
}

TEST_F(KeyComposeTest, AResetDropsASequenceUnderWay) {
  EXPECT_EQ(compose_.Feed(XKB_KEY_dead_acute, ""), "");
  compose_.Reset();
  EXPECT_EQ(compose_.Feed(XKB_KEY_e, "e"), "e");
}

TEST(KeyComposeWithoutTable, KeysTypeWhatTheyTypeAlone) {
  KeyCompose compose;
  EXPECT_FALSE(compose.Load(nullptr));
  EXPECT_EQ(compose.Feed(XKB_KEY_dead_acute, ""), "");
  EXPECT_EQ(compose.Feed(XKB_KEY_e, "e"), "e");
}

TEST(PrintableText, ControlCharactersAreKeysAndBadBytesAreDropped) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"a", "a"}, {"京", "京"}, {"\r", ""}, {"\x1b", ""}, {"\x7f", ""}, {"", ""}, {"a\xff", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(PrintableText(c.in), c.out);
  }
  EXPECT_EQ(KeysymText(XKB_KEY_eacute), "é");
  EXPECT_EQ(KeysymText(XKB_KEY_Return), "");
}

}  // namespace
}  // namespace host

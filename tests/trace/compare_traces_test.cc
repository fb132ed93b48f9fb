// The comparison of two traces against the table of recorded differences: what it accepts,
// what it reports, and that a block outliving its difference fails.
#include "compare_traces.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace {

using trace_compare::Compare;

// Both blocks name the same case, but the second belongs to another program. Were it not filtered
// out, the table would be rejected as recording the case twice.
constexpr char kTable[] =
    "# a reason\n"
    "[edit_keys_trace] positions count\n"
    "ours: bytes\n"
    "wine: characters\n"
    "why: unit\n"
    "\n"
    "[frame_trace] positions count\n"
    "ours: x\n"
    "wine: y\n"
    "why: another program's block\n";

struct Case {
  const char* what;
  const char* ours;
  const char* wine;
  bool agree;
  int recorded;
  // An empty string is found at position 0 of any report, so "" makes that check pass.
  const char* in_report;  // a part the report must hold ("" for none)
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class CompareTracesTest : public ::testing::TestWithParam<Case> {};

TEST_P(CompareTracesTest, AcceptsOnlyTheRecordedDifferences) {
  const Case& c = GetParam();
  const trace_compare::Result r = Compare("edit_keys_trace", c.ours, c.wine, kTable);
  EXPECT_EQ(r.agree, c.agree) << r.report;
  EXPECT_EQ(r.recorded, c.recorded);
  EXPECT_NE(r.report.find(c.in_report), std::string::npos) << r.report;
  if (c.agree) {
    EXPECT_EQ(r.report, "");
  }
}

// Each case reaches a different outcome of Compare. For "stale block" the traces are identical,
// yet the unused block alone makes them disagree. For "recorded case, other answers" the block
// counts as seen, so it is not also called stale.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareTracesTest,
    ::testing::Values(
        Case{"recorded", "positions count: bytes\na: 1\n", "positions count: characters\na: 1\n",
             true, 1, ""},
        Case{"recorded, Windows line ends", "positions count: bytes\r\na: 1\r\n",
             "positions count: characters\na: 1\n", true, 1, ""},
        Case{"unrecorded answer", "positions count: bytes\na: 1\n",
             "positions count: characters\na: 2\n", false, 1,
             "line 2, a:\n    ours: 1\n    wine: 2"},
        Case{"recorded case, other answers", "positions count: bytes\n", "positions count: chars\n",
             false, 0, "the table records other answers"},
        Case{"stale block", "positions count: bytes\n", "positions count: bytes\n", false, 0,
             "no longer show: remove its block"},
        Case{"traces run apart", "positions count: bytes\nb: 1\n",
             "positions count: characters\nc: 1\n", false, 1, "the traces run apart"},
        Case{"Wine's trace cut short", "positions count: bytes\na: 1\n",
             "positions count: characters\n", false, 1, "the first missing one:\n    ours: a: 1"},
        // GBK in the traces is shown in UTF-8: "京" is BE A9 in GBK, E4 BA AC in UTF-8.
        Case{"GBK shown as UTF-8", "positions count: bytes\nt: \xBE\xA9\n",
             "positions count: characters\nt: ?\n", false, 1, "ours: \xE4\xBA\xAC"}),
    [](const ::testing::TestParamInfo<Case>& info) {
      // gtest allows only letters, digits and underscores in a test name, so "stale block" becomes
      // stale_block. Labels must stay distinct after this replacement.
      std::string name;
      for (const char* p = info.param.what; *p != '\0'; ++p) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      }
      return name;
    });

TEST(CompareTracesTableTest, AMalformedOrRepeatedBlockIsReported) {
  // "[p]" has no "] " followed by a case name. The table is read before the traces are compared,
  // so even identical traces fail on it.
  const trace_compare::Result missing_case =
      Compare("p", "a: 1\n", "a: 1\n", "[p]\nours: 1\nwine: 2\n");
  EXPECT_FALSE(missing_case.agree);
  EXPECT_NE(missing_case.report.find("a block starts"), std::string::npos);
  // The repeat is caught at the second header, although both blocks hold the same answers.
  const trace_compare::Result twice =
      Compare("p", "a: 1\n", "a: 2\n", "[p] a\nours: 1\nwine: 2\n\n[p] a\nours: 1\nwine: 2\n");
  EXPECT_FALSE(twice.agree);
  EXPECT_NE(twice.report.find("recorded twice"), std::string::npos);
}

TEST(CompareTracesTableTest, ALoneLeadByteIsShownEscaped) {
  // The letter is converted as usual, then the byte 0xBE, which has no second half, becomes the
  // four characters \xBE. The result is five characters long.
  EXPECT_EQ(trace_compare::GbkToUtf8("a\xBE"), "a\\xBE");
}

}  // namespace

// The edit control's text model on its own: GBK boundaries under the caret and the selection,
// word motion, the length limit, undo, and clipboard text made fit for one line.
#include "user/edit_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace user {
namespace {

// GBK bytes of a few characters. 丄 has the trail byte 'A' and 中 and 文 have trail bytes in
// the lead-byte range, the two cases a naive backwards scan gets wrong.
constexpr char kZhong[] = "\xD6\xD0";  // 中
constexpr char kWen[] = "\xCE\xC4";    // 文
constexpr char kShang[] = "\x81\x41";  // 丄

std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (auto p : parts) s += p;
  return s;
}

EditModel ModelWith(std::string_view text) {
  EditModel m;
  m.SetText(text);
  return m;
}

// Every character boundary of text, found by the plain scan from the start that defines them.
std::vector<std::size_t> Boundaries(std::string_view text) {
  auto lead = [](char c) { return static_cast<unsigned char>(c) >= 0x81 && c != '\xFF'; };
  auto trail = [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b >= 0x40 && b != 0x7F && b != 0xFF;
  };
  std::vector<std::size_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    out.push_back(i);
    i += lead(text[i]) && i + 1 < text.size() && trail(text[i + 1]) ? 2 : 1;
  }
  out.push_back(text.size());
  return out;
}

bool IsBoundary(std::string_view text, std::size_t pos) {
  std::vector<std::size_t> all = Boundaries(text);
  return std::find(all.begin(), all.end(), pos) != all.end();
}

// What the model holds agrees, position by position, with a model given the same text afresh.
void ExpectSameBoundariesAsAFreshModel(const EditModel& m) {
  EditModel fresh = ModelWith(m.text());
  for (std::size_t pos = 0; pos <= m.size(); ++pos) {
    ASSERT_EQ(m.FloorBoundary(pos), fresh.FloorBoundary(pos)) << "at " << pos;
    ASSERT_EQ(m.PreviousBoundary(pos), fresh.PreviousBoundary(pos)) << "at " << pos;
  }
}

TEST(EditModelBoundaries, StepOverWholeCharacters) {
  // a 中 文 丄 b: bytes 0, 1-2, 3-4, 5-6, 7.
  EditModel m = ModelWith(Cat({"a", kZhong, kWen, kShang, "b"}));
  struct Case {
    std::size_t pos, floor, next, previous;
  };
  const Case cases[] = {
      {0, 0, 1, 0}, {1, 1, 3, 0}, {2, 1, 3, 0}, {3, 3, 5, 1}, {4, 3, 5, 1},
      {5, 5, 7, 3}, {6, 5, 7, 3}, {7, 7, 8, 5}, {8, 8, 8, 7}, {99, 8, 8, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    EXPECT_EQ(m.FloorBoundary(c.pos), c.floor);
    EXPECT_EQ(m.NextBoundary(c.pos), c.next);
    EXPECT_EQ(m.PreviousBoundary(c.pos), c.previous);
  }
}

TEST(EditModelBoundaries, LoneLeadByteAtTheEndIsOneCharacter) {
  EditModel m = ModelWith(Cat({kZhong, "a\xD6"}));
  EXPECT_EQ(m.size(), 4u);
  EXPECT_EQ(m.FloorBoundary(3), 3u);
  EXPECT_EQ(m.NextBoundary(3), 4u);
  EXPECT_EQ(m.PreviousBoundary(4), 3u);

  m.MoveCaret(CaretMotion::kEnd, Selecting::kCollapse);
  m.DeleteBackward();
  EXPECT_EQ(m.text(), Cat({kZhong, "a"}));
}

TEST(EditModelBoundaries, TypingAfterALoneLeadByteReplacesIt) {
  // Otherwise the lead byte would pair with the 'A' and the caret would stand inside a
  // character.
  EditModel m = ModelWith("x\xD6");
  m.MoveCaret(CaretMotion::kEnd, Selecting::kCollapse);
  m.ReplaceSelection("A", LimitRule::kHonour, UndoGrouping::kJoin);
  EXPECT_EQ(m.text(), "xA");
  EXPECT_EQ(m.caret(), 2u);
  m.Undo();
  EXPECT_EQ(m.text(), "x\xD6");
  // A digit cannot be its trail byte: the lead byte stays a character of its own.
  m.MoveCaret(CaretMotion::kEnd, Selecting::kCollapse);
  m.ReplaceSelection("1", LimitRule::kHonour, UndoGrouping::kJoin);
  EXPECT_EQ(m.text(),
            "x\xD6"
            "1");
}

TEST(EditModelBoundaries, LeadByteBeforeANonTrailByteStandsAlone) {
  // "x", a lead byte, a space, "y": the lead byte cannot take the space as its trail.
  EditModel m = ModelWith("x\xD6 y");
  EXPECT_EQ(m.NextBoundary(1), 2u);
  EXPECT_EQ(m.PreviousBoundary(3), 2u);

  // A digit typed after it cannot complete it either: both stay.
  m.SetSelection(2, 2);
  m.ReplaceSelection("1", LimitRule::kHonour, UndoGrouping::kJoin);
  EXPECT_EQ(m.text(),
            "x\xD6"
            "1 y");
  EXPECT_EQ(m.FloorBoundary(2), 2u);

  // A trail byte typed after it would pair with it: the stray byte goes instead.
  m.SetText("x\xD6 y");
  m.SetSelection(2, 2);
  m.ReplaceSelection("A", LimitRule::kHonour, UndoGrouping::kJoin);
  EXPECT_EQ(m.text(), "xA y");
  EXPECT_EQ(m.caret(), 2u);

  // Deleting the space would bring 'y' next to it: the deletion takes the stray byte too.
  m.SetText("x\xD6 y");
  m.SetSelection(2, 2);
  EditResult r = m.DeleteForward();
  EXPECT_EQ(m.text(), "xy");
  EXPECT_EQ(r.from, 1u);
  EXPECT_EQ(m.caret(), 1u);
  m.Undo();
  EXPECT_EQ(m.text(), "x\xD6 y");
}

TEST(EditModelBoundaries, LoneLeadByteInsertedInTheMiddleIsDropped) {
  EditModel m = ModelWith("ab");
  m.SetSelection(1, 1);
  m.ReplaceSelection("c\xD6", LimitRule::kHonour, UndoGrouping::kSeparate);
  EXPECT_EQ(m.text(), "acb");
  EXPECT_EQ(m.caret(), 2u);
}

TEST(EditModelCaret, ArrowsMoveByCharacterAndShiftExtends) {
  EditModel m = ModelWith(Cat({"a", kZhong, "b"}));
  m.MoveCaret(CaretMotion::kCharRight, Selecting::kCollapse);
  EXPECT_EQ(m.caret(), 1u);
  m.MoveCaret(CaretMotion::kCharRight, Selecting::kCollapse);
  EXPECT_EQ(m.caret(), 3u);
  m.MoveCaret(CaretMotion::kCharLeft, Selecting::kExtend);
  EXPECT_EQ(m.anchor(), 3u);
  EXPECT_EQ(m.caret(), 1u);
  EXPECT_EQ(m.SelectedText(), kZhong);
  m.MoveCaret(CaretMotion::kEnd, Selecting::kExtend);
  EXPECT_EQ(m.selection_start(), 3u);
  EXPECT_EQ(m.selection_end(), 4u);
  m.MoveCaret(CaretMotion::kHome, Selecting::kExtend);
  EXPECT_EQ(m.selection_start(), 0u);
  EXPECT_EQ(m.selection_end(), 3u);
}

TEST(EditModelCaret, ArrowWithoutShiftMovesFromTheCaretAndCollapsesThere) {
  // The caret leaves from its own end of the selection, not from the edge the arrow points
  // to: the selection collapses one character away from the caret.
  EditModel m = ModelWith(Cat({"ab", kZhong, "cd"}));  // a b 中 c d: bytes 0 1 2-3 4 5
  struct Case {
    std::size_t anchor, caret;
    CaretMotion motion;
    std::size_t after;
  };
  const Case cases[] = {
      {2, 4, CaretMotion::kCharLeft, 2},  {2, 4, CaretMotion::kCharRight, 5},
      {4, 2, CaretMotion::kCharLeft, 1},  {4, 2, CaretMotion::kCharRight, 4},
      {0, 6, CaretMotion::kCharRight, 6}, {6, 0, CaretMotion::kCharLeft, 0},
      {1, 5, CaretMotion::kCharLeft, 4},  {5, 1, CaretMotion::kCharRight, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.anchor << "," << c.caret << " motion " << static_cast<int>(c.motion));
    m.SetSelection(c.anchor, c.caret);
    m.MoveCaret(c.motion, Selecting::kCollapse);
    EXPECT_EQ(m.anchor(), c.after);
    EXPECT_EQ(m.caret(), c.after);
  }
}

TEST(EditModelCaret, SetSelectionClampsAndSnapsToCharacters) {
  EditModel m = ModelWith(Cat({"a", kZhong}));
  m.SetSelection(2, 100);
  EXPECT_EQ(m.anchor(), 1u);
  EXPECT_EQ(m.caret(), 3u);
}

// GBK bytes of the plate-number caption, the query label and the plate-like text's pieces.
constexpr char kPlateQuery[] = "\xB3\xB5\xC5\xC6\xBA\xC5\xC2\xEB\xB2\xE9\xD1\xAF";  // 车牌号码查询
constexpr char kJing[] = "\xBE\xA9";                                                // 京
constexpr char kDot[] = "\xA1\xA4";                                                 // ·
constexpr char kHu[] = "\xBB\xA6";                                                  // 沪

TEST(EditModelWords, CtrlArrowsStopAtWordStarts) {
  // A word is a run of single-byte characters or one double-byte character, with the spaces
  // after it. Every stop Ctrl+Right makes from the start, then every stop Ctrl+Left makes from
  // the end.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::size_t> forward;
    std::vector<std::size_t> backward;
  };
  const Case cases[] = {
      {"latin", "one two  three", {4, 9, 14}, {9, 4, 0}},
      {"latin with tab", "abc\tx", {4, 5}, {4, 0}},
      {"ideographs", kPlateQuery, {2, 4, 6, 8, 10, 12}, {10, 8, 6, 4, 2, 0}},
      {"mixed", Cat({"abc  ", kZhong, kWen, "def\tx"}), {5, 7, 9, 13, 14}, {13, 9, 7, 5, 0}},
      {"plate",
       Cat({kJing, "A", kDot, "12345-", kHu, "B"}),
       {2, 3, 5, 11, 13, 14},
       {13, 11, 5, 3, 2, 0}},
      {"spaces after ideographs", Cat({kZhong, " ", kWen, "  x"}), {3, 7, 8}, {7, 3, 0}},
      {"leading spaces", Cat({"  ", kZhong}), {2, 4}, {2, 0}},
      {"trail byte A", Cat({kShang, "A"}), {2, 3}, {2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditModel m = ModelWith(c.text);
    std::vector<std::size_t> forward;
    for (std::size_t i = 0; i < c.forward.size() + 1; ++i) {
      m.MoveCaret(CaretMotion::kWordRight, Selecting::kCollapse);
      forward.push_back(m.caret());
    }
    std::vector<std::size_t> expected_forward = c.forward;
    expected_forward.push_back(c.text.size());  // the end stays the end
    EXPECT_EQ(forward, expected_forward);
    std::vector<std::size_t> backward;
    for (std::size_t i = 0; i < c.backward.size() + 1; ++i) {
      m.MoveCaret(CaretMotion::kWordLeft, Selecting::kCollapse);
      backward.push_back(m.caret());
    }
    std::vector<std::size_t> expected_backward = c.backward;
    expected_backward.push_back(0);
    EXPECT_EQ(backward, expected_backward);
  }
}

TEST(EditModelWords, CtrlShiftArrowSelectsWords) {
  EditModel m = ModelWith("one two three");
  m.SetSelection(4, 4);
  m.MoveCaret(CaretMotion::kWordRight, Selecting::kExtend);
  EXPECT_EQ(m.SelectedText(), "two ");
  m.MoveCaret(CaretMotion::kWordLeft, Selecting::kExtend);
  m.MoveCaret(CaretMotion::kWordLeft, Selecting::kExtend);
  EXPECT_EQ(m.SelectedText(), "one ");
}

TEST(EditModelWords, DoubleClickSelectsTheWordUnderThePoint) {
  std::string text = Cat({"ab cd", kZhong, kWen, " ef"});
  EditModel m = ModelWith(text);
  struct Case {
    std::size_t pos;
    std::string selected;
  };
  const Case cases[] = {
      {0, "ab "},
      {1, "ab "},
      {2, "ab "},  // the space belongs to the word before it
      {4, "cd"},
      {5, kZhong},  // each ideograph is a word of its own
      {6, kZhong},  // the trail byte of 中
      {7, Cat({kWen, " "})},
      {8, Cat({kWen, " "})},  // the trail byte of 文
      {9, Cat({kWen, " "})},  // the space after 文
      {11, "ef"},
      {12, "ef"},  // past the end: the last word
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    m.SelectWordAt(c.pos);
    EXPECT_EQ(m.SelectedText(), c.selected);
  }

  // In a run of ideographs only the one under the point.
  EditModel run = ModelWith(kPlateQuery);
  run.SelectWordAt(5);  // the trail byte of 号
  EXPECT_EQ(run.selection_start(), 4u);
  EXPECT_EQ(run.selection_end(), 6u);
}

TEST(EditModelLimit, InsertionIsCutAtTheLastWholeCharacter) {
  EditModel m;
  m.SetLimit(4);
  EditResult r =
      m.ReplaceSelection(Cat({"a", kZhong, kWen}), LimitRule::kHonour, UndoGrouping::kSeparate);
  EXPECT_TRUE(r.truncated);
  EXPECT_EQ(m.text(), Cat({"a", kZhong}));  // 文 would end at byte 5
  EXPECT_EQ(m.caret(), 3u);

  r = m.ReplaceSelection("b", LimitRule::kHonour, UndoGrouping::kJoin);
  EXPECT_FALSE(r.truncated);
  r = m.ReplaceSelection("c", LimitRule::kHonour, UndoGrouping::kJoin);
  EXPECT_TRUE(r.truncated);
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(m.text(), Cat({"a", kZhong, "b"}));
}

TEST(EditModelLimit, ReplacingASelectionFreesItsRoom) {
  EditModel m = ModelWith("abcd");
  m.SetLimit(4);
  m.SetSelection(1, 3);
  EditResult r = m.ReplaceSelection(kZhong, LimitRule::kHonour, UndoGrouping::kSeparate);
  EXPECT_FALSE(r.truncated);
  EXPECT_EQ(m.text(), Cat({"a", kZhong, "d"}));
}

TEST(EditModelLimit, SetTextAndLowerLimitsKeepTheText) {
  EditModel m;
  m.SetLimit(2);
  m.SetText("abcdef");
  EXPECT_EQ(m.text(), "abcdef");
  m.SetLimit(0);
  EXPECT_EQ(m.limit(), EditModel::kMaxLimit);
  EXPECT_EQ(EditModel().limit(), 30000u);
}

TEST(EditModelEditing, DeletionTakesWholeCharacters) {
  EditModel m = ModelWith(Cat({"a", kZhong, kShang, "b"}));
  m.SetSelection(3, 3);
  m.DeleteForward();
  EXPECT_EQ(m.text(), Cat({"a", kZhong, "b"}));
  m.DeleteBackward();
  EXPECT_EQ(m.text(), "ab");
  EXPECT_EQ(m.caret(), 1u);
  m.SetSelection(0, 2);
  m.DeleteForward();
  EXPECT_EQ(m.text(), "");
  EditResult r = m.DeleteBackward();
  EXPECT_FALSE(r.changed);
}

TEST(EditModelEditing, ResultNamesTheChangedRange) {
  EditModel m = ModelWith("abcdef");
  m.SetSelection(1, 3);
  EditResult r = m.ReplaceSelection("XYZW", LimitRule::kHonour, UndoGrouping::kSeparate);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(r.from, 1u);
  EXPECT_EQ(r.removed, 2u);
  EXPECT_EQ(r.inserted, 4u);
}

TEST(EditModelUndo, TypingRunIsOneStepAndUndoToggles) {
  EditModel m = ModelWith("x");
  m.MoveCaret(CaretMotion::kEnd, Selecting::kCollapse);
  for (const char* ch : {"a", kZhong, "b"}) {
    m.ReplaceSelection(ch, LimitRule::kHonour, UndoGrouping::kJoin);
  }
  EXPECT_EQ(m.text(), Cat({"xa", kZhong, "b"}));
  ASSERT_TRUE(m.CanUndo());
  m.Undo();
  EXPECT_EQ(m.text(), "x");
  EXPECT_EQ(m.caret(), 1u);
  m.Undo();
  EXPECT_EQ(m.text(), Cat({"xa", kZhong, "b"}));
  EXPECT_EQ(m.SelectedText(), Cat({"a", kZhong, "b"}));
  m.Undo();
  EXPECT_EQ(m.text(), "x");
}

TEST(EditModelUndo, UndoPutsBackAReplacedSelectionAndSelectsIt) {
  EditModel m = ModelWith("hello");
  m.SetSelection(2, 4);
  m.ReplaceSelection("X", LimitRule::kHonour, UndoGrouping::kJoin);
  EXPECT_EQ(m.text(), "heXo");
  m.Undo();
  EXPECT_EQ(m.text(), "hello");
  EXPECT_EQ(m.selection_start(), 2u);
  EXPECT_EQ(m.selection_end(), 4u);
}

TEST(EditModelUndo, MovingTheCaretStartsANewRecord) {
  EditModel m;
  m.ReplaceSelection("ab", LimitRule::kHonour, UndoGrouping::kJoin);
  m.MoveCaret(CaretMotion::kHome, Selecting::kCollapse);
  m.MoveCaret(CaretMotion::kEnd, Selecting::kCollapse);
  m.ReplaceSelection("c", LimitRule::kHonour, UndoGrouping::kJoin);
  m.Undo();
  EXPECT_EQ(m.text(), "ab");
}

TEST(EditModelUndo, BackspacesJoinTheTypingRunAndEachOther) {
  EditModel m = ModelWith("wxyz");
  m.MoveCaret(CaretMotion::kEnd, Selecting::kCollapse);
  m.ReplaceSelection("a", LimitRule::kHonour, UndoGrouping::kJoin);
  m.ReplaceSelection("b", LimitRule::kHonour, UndoGrouping::kJoin);
  m.DeleteBackward();  // takes back "b"
  EXPECT_EQ(m.text(), "wxyza");
  m.Undo();
  EXPECT_EQ(m.text(), "wxyz");

  EditModel d = ModelWith("wxyz");
  d.MoveCaret(CaretMotion::kEnd, Selecting::kCollapse);
  d.DeleteBackward();
  d.DeleteBackward();
  EXPECT_EQ(d.text(), "wx");
  d.Undo();
  EXPECT_EQ(d.text(), "wxyz");
  EXPECT_EQ(d.SelectedText(), "yz");

  EditModel f = ModelWith("wxyz");
  f.DeleteForward();
  f.DeleteForward();
  f.Undo();
  EXPECT_EQ(f.text(), "wxyz");
}

TEST(EditModelUndo, SetTextAndUngroupedEditsLeaveNothingToUndo) {
  EditModel m;
  m.ReplaceSelection("a", LimitRule::kHonour, UndoGrouping::kJoin);
  m.SetText("new");
  EXPECT_FALSE(m.CanUndo());
  m.ReplaceSelection("b", LimitRule::kHonour, UndoGrouping::kJoin);
  m.ReplaceSelection("c", LimitRule::kHonour, UndoGrouping::kNone);
  EXPECT_FALSE(m.CanUndo());
  EXPECT_FALSE(m.Undo().changed);
  EXPECT_EQ(m.text(), "bcnew");
}

TEST(EditModelUndo, ALongTextTakenOutIsHeldOnceForUndoAndFreedAfter) {
  // 600 KB of mixed text, taken out every way a whole text can go.
  std::string text;
  for (int i = 0; i < 100000; ++i) text += Cat({"ab", kZhong, kWen});
  struct Case {
    const char* what;
    EditResult (*remove)(EditModel&);
    std::string left;
  };
  const Case cases[] = {
      {"Delete of a selection",
       [](EditModel& m) {
         m.SelectAll();
         return m.DeleteForward();
       },
       ""},
      {"Ctrl+Delete from the start", [](EditModel& m) { return m.DeleteToEnd(); }, ""},
      {"a paste over the selection",
       [](EditModel& m) {
         m.SelectAll();
         return m.ReplaceSelection("x", LimitRule::kIgnore, UndoGrouping::kJoin);
       },
       "x"},
      {"a deletion of all but the first two characters",
       [](EditModel& m) {
         m.SetSelection(2, m.size());
         return m.DeleteBackward();
       },
       "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditModel m = ModelWith(text);
    m.SetLimit(0);
    ASSERT_TRUE(c.remove(m).changed);
    EXPECT_EQ(m.text(), c.left);
    // The text gives its room back; the undo record holds what went, once.
    EXPECT_LT(m.text().capacity(), 64u * 1024);
    EXPECT_GE(m.UndoBytes(), text.size() - c.left.size());
    EXPECT_LT(m.UndoBytes(), 2 * text.size());
    m.Undo();
    EXPECT_EQ(m.text(), text);
    ExpectSameBoundariesAsAFreshModel(m);
    // A new record, and emptying it, let the long text go.
    m.SetSelection(0, 0);
    m.ReplaceSelection("y", LimitRule::kIgnore, UndoGrouping::kJoin);
    EXPECT_LT(m.UndoBytes(), 64u);
    m.Undo();  // the record now holds the "y" taken out again
    m.EmptyUndo();
    EXPECT_LT(m.UndoBytes(), 64u);
  }
}

TEST(EditModelUndo, UndoIgnoresTheLimit) {
  EditModel m = ModelWith("abcdef");
  m.SetLimit(3);
  m.SelectAll();
  m.ReplaceSelection("x", LimitRule::kHonour, UndoGrouping::kSeparate);
  m.Undo();
  EXPECT_EQ(m.text(), "abcdef");
}

TEST(EditModelBoundaries, EditsKeepEveryBoundaryAsTheTextItselfHasThem) {
  // Edits that bring lead and trail bytes together or apart, and undo putting them back, in a
  // fixed pseudo-random order; after each one the boundaries must be those of the text.
  const std::string pieces[] = {"a",
                                "\xD6",
                                "\xD0",
                                kZhong,
                                kShang,
                                "A",
                                " ",
                                "\x80",
                                "1",
                                Cat({kZhong, kWen}),
                                Cat({"\xD6", kZhong})};
  EditModel m = ModelWith(Cat({kZhong, "A\xD6 ", kWen, kWen, "\xD6"}));
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    std::size_t size = m.size() + 1;
    m.SetSelection(next(static_cast<std::uint32_t>(size)), next(static_cast<std::uint32_t>(size)));
    switch (next(6)) {
      case 0:
      case 1:
        m.ReplaceSelection(pieces[next(std::size(pieces))], LimitRule::kHonour,
                           UndoGrouping::kJoin);
        break;
      case 2:
        m.DeleteBackward();
        break;
      case 3:
        m.DeleteForward();
        break;
      case 4:
        m.Undo();
        break;
      case 5:
        m.DeleteToEnd();
        break;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSameBoundariesAsAFreshModel(m));
  }
}

TEST(EditModelWords, BrokenGbkNeverSplitsACharacterOrReadsPastTheText) {
  // Texts that end in a lone lead byte or hold bytes that are no GBK characters (0x80, 0xFF,
  // a lead byte before a space or a digit). From every position, every word move, word
  // selection and Ctrl+Delete must land on boundaries inside the text.
  const std::string texts[] = {
      "ab\xD6",
      Cat({kZhong, "\xD6"}),
      Cat({kPlateQuery, "\xD6"}),
      "\xD6",
      Cat({"a\x80", kZhong, "\xFF\xFF b"}),
      Cat({"\xD6 ", kWen,
           "\xD6"
           "1"}),
      Cat({kShang, "\xFF", kShang}),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    for (std::size_t pos = 0; pos <= text.size() + 1; ++pos) {
      SCOPED_TRACE(pos);
      EditModel m = ModelWith(text);
      std::size_t next = m.NextWordStart(pos);
      std::size_t previous = m.PreviousWordStart(pos);
      EXPECT_TRUE(IsBoundary(text, next)) << next;
      EXPECT_TRUE(IsBoundary(text, previous)) << previous;
      EXPECT_GT(next, std::min(pos, text.size() - 1));
      EXPECT_LE(previous, std::min(pos, text.size()));
      m.SelectWordAt(pos);
      EXPECT_TRUE(IsBoundary(text, m.selection_start()));
      EXPECT_TRUE(IsBoundary(text, m.selection_end()));
      EXPECT_LT(m.selection_start(), m.selection_end());

      m.SetSelection(pos, pos);
      m.DeleteToEnd();
      EXPECT_EQ(m.text(), text.substr(0, m.caret()));
      EXPECT_TRUE(IsBoundary(text, m.caret()));
    }
  }
}

TEST(EditModelWords, WordMovesInALongRunOfIdeographs) {
  // 100,000 ideographs: every byte is in the lead-byte range, so no byte on its own says where
  // a character starts. The answers must still come (and quickly: the benchmark measures it).
  std::string text;
  for (int i = 0; i < 100000; ++i) text += kZhong;
  EditModel m = ModelWith(text);
  m.MoveCaret(CaretMotion::kEnd, Selecting::kCollapse);
  m.MoveCaret(CaretMotion::kWordLeft, Selecting::kCollapse);
  EXPECT_EQ(m.caret(), text.size() - 2);
  m.MoveCaret(CaretMotion::kWordLeft, Selecting::kExtend);
  EXPECT_EQ(m.caret(), text.size() - 4);
  m.MoveCaret(CaretMotion::kCharLeft, Selecting::kCollapse);
  EXPECT_EQ(m.caret(), text.size() - 6);
  m.SelectWordAt(text.size() - 1);
  EXPECT_EQ(m.selection_start(), text.size() - 2);
  EXPECT_EQ(m.selection_end(), text.size());
  m.SelectWordAt(101);
  EXPECT_EQ(m.selection_start(), 100u);
  EXPECT_EQ(m.selection_end(), 102u);
  // A byte put in at the start moves every mark after it by one.
  m.SetLimit(0);
  m.SetSelection(0, 0);
  m.ReplaceSelection("a", LimitRule::kHonour, UndoGrouping::kJoin);
  EXPECT_EQ(m.FloorBoundary(m.size() - 1), m.size() - 2);
  EXPECT_EQ(m.PreviousWordStart(m.size()), m.size() - 2);
  EXPECT_EQ(m.NextWordStart(0), 1u);
  // A lone lead byte at the end is a character of its own.
  m.MoveCaret(CaretMotion::kEnd, Selecting::kCollapse);
  m.ReplaceSelection("\xD6", LimitRule::kHonour, UndoGrouping::kJoin);
  EXPECT_EQ(m.PreviousBoundary(m.size()), m.size() - 1);
  EXPECT_EQ(m.PreviousWordStart(m.size()), m.size() - 1);
}

TEST(EditModelEditing, CtrlDeleteTakesTheRestOfTheLineAsOneStep) {
  struct Case {
    std::string text;
    std::size_t anchor, caret;
    std::string after;
    std::size_t caret_after;
  };
  const Case cases[] = {
      {"abcdef", 2, 2, "ab", 2},
      {"abcdef", 2, 4, "abef", 2},  // a selection: only the selection
      {"abcdef", 6, 6, "abcdef", 6},
      {Cat({"a", kZhong, kWen}), 1, 1, "a", 1},
      {Cat({"a", kZhong, kWen}), 2, 2, "a", 1},  // inside 中: from its start
      {Cat({"x\xD6 ", kWen}), 2, 2, "x\xD6", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << testing::PrintToString(c.text) << " " << c.anchor << "," << c.caret);
    EditModel m = ModelWith(c.text);
    m.SetSelection(c.anchor, c.caret);
    m.DeleteToEnd();
    EXPECT_EQ(m.text(), c.after);
    EXPECT_EQ(m.caret(), c.caret_after);
    if (c.after == c.text) {
      EXPECT_FALSE(m.CanUndo());
      continue;
    }
    // Typing after it is a step of its own; the deletion is the step before.
    m.ReplaceSelection("z", LimitRule::kHonour, UndoGrouping::kJoin);
    m.Undo();
    EXPECT_EQ(m.text(), c.after);
    EditModel once = ModelWith(c.text);
    once.SetSelection(c.anchor, c.caret);
    once.DeleteToEnd();
    once.Undo();
    EXPECT_EQ(once.text(), c.text);
    EXPECT_EQ(once.SelectedText(), c.text.substr(c.caret_after, c.text.size() - c.after.size()));
  }
}

TEST(EditModelUndo, AnInsertionRightAfterTheLastJoinsItsStep) {
  // Typed "ab", then "PQ" put in at the caret (a paste): one step, which a second undo redoes
  // with the whole insertion selected.
  EditModel m = ModelWith("x");
  m.MoveCaret(CaretMotion::kEnd, Selecting::kCollapse);
  m.ReplaceSelection("a", LimitRule::kHonour, UndoGrouping::kJoin);
  m.ReplaceSelection("b", LimitRule::kHonour, UndoGrouping::kJoin);
  m.ReplaceSelection("PQ", LimitRule::kHonour, UndoGrouping::kJoin);
  m.Undo();
  EXPECT_EQ(m.text(), "x");
  m.Undo();
  EXPECT_EQ(m.text(), "xabPQ");
  EXPECT_EQ(m.SelectedText(), "abPQ");

  // A paste first and typing after it, over a selection: one step that puts the selection
  // back.
  EditModel p = ModelWith("xyz");
  p.SetSelection(1, 2);
  p.ReplaceSelection(kZhong, LimitRule::kHonour, UndoGrouping::kJoin);
  p.ReplaceSelection("a", LimitRule::kHonour, UndoGrouping::kJoin);
  EXPECT_EQ(p.text(), Cat({"x", kZhong, "az"}));
  p.Undo();
  EXPECT_EQ(p.text(), "xyz");
  EXPECT_EQ(p.SelectedText(), "y");

  // kSeparate never joins.
  EditModel s = ModelWith("");
  s.ReplaceSelection("ab", LimitRule::kHonour, UndoGrouping::kJoin);
  s.ReplaceSelection("PQ", LimitRule::kHonour, UndoGrouping::kSeparate);
  s.Undo();
  EXPECT_EQ(s.text(), "ab");
}

TEST(SingleLineGbk, KeepsTheFirstLineAndDropsBytesThatAreNotGbk) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"first\r\nsecond", "first"},
      {"first\nsecond", "first"},
      {Cat({kZhong, "\x80", kWen}), Cat({kZhong, kWen})},
      {"a\xFF"
       "b",
       "ab"},
      {"a\xD6\x20"
       "b",
       "a b"},  // a lead byte whose next byte cannot be its trail
      {Cat({"x", kShang, "\xD6"}), Cat({"x", kShang})},
      {"tab\there", "tab\there"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(SingleLineGbk(c.in), c.out);
  }
}

}  // namespace
}  // namespace user

// The edit control's text model on its own: GBK boundaries under the caret and the selection,
// word motion, the length limit, undo, and clipboard text made fit for one line.
#include "user/edit_model.h"

#include <gtest/gtest.h>

#include <string>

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
  m.ReplaceSelection("A", LimitRule::kHonour, UndoGrouping::kTyping);
  EXPECT_EQ(m.text(), "xA");
  EXPECT_EQ(m.caret(), 2u);
  m.Undo();
  EXPECT_EQ(m.text(), "x\xD6");
  // A digit cannot be its trail byte: the lead byte stays a character of its own.
  m.MoveCaret(CaretMotion::kEnd, Selecting::kCollapse);
  m.ReplaceSelection("1", LimitRule::kHonour, UndoGrouping::kTyping);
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
  m.ReplaceSelection("1", LimitRule::kHonour, UndoGrouping::kTyping);
  EXPECT_EQ(m.text(),
            "x\xD6"
            "1 y");
  EXPECT_EQ(m.FloorBoundary(2), 2u);

  // A trail byte typed after it would pair with it: the stray byte goes instead.
  m.SetText("x\xD6 y");
  m.SetSelection(2, 2);
  m.ReplaceSelection("A", LimitRule::kHonour, UndoGrouping::kTyping);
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

TEST(EditModelCaret, ArrowWithoutShiftCollapsesToTheSelectionsEdge) {
  EditModel m = ModelWith("abcdef");
  m.SetSelection(4, 2);
  m.MoveCaret(CaretMotion::kCharRight, Selecting::kCollapse);
  EXPECT_EQ(m.anchor(), 4u);
  EXPECT_EQ(m.caret(), 4u);
  m.SetSelection(2, 4);
  m.MoveCaret(CaretMotion::kCharLeft, Selecting::kCollapse);
  EXPECT_EQ(m.caret(), 2u);
  EXPECT_FALSE(m.has_selection());
}

TEST(EditModelCaret, SetSelectionClampsAndSnapsToCharacters) {
  EditModel m = ModelWith(Cat({"a", kZhong}));
  m.SetSelection(2, 100);
  EXPECT_EQ(m.anchor(), 1u);
  EXPECT_EQ(m.caret(), 3u);
}

TEST(EditModelWords, CtrlArrowsStopAtWordStarts) {
  // "abc  中文def\tx": words "abc  ", "中文", "def\t", "x".
  std::string text = Cat({"abc  ", kZhong, kWen, "def\tx"});
  EditModel m = ModelWith(text);
  const std::size_t forward[] = {5, 9, 13, 14, 14};
  for (std::size_t expected : forward) {
    m.MoveCaret(CaretMotion::kWordRight, Selecting::kCollapse);
    EXPECT_EQ(m.caret(), expected);
  }
  const std::size_t backward[] = {13, 9, 5, 0, 0};
  for (std::size_t expected : backward) {
    m.MoveCaret(CaretMotion::kWordLeft, Selecting::kCollapse);
    EXPECT_EQ(m.caret(), expected);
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
      {5, Cat({kZhong, kWen, " "})},
      {8, Cat({kZhong, kWen, " "})},  // the trail byte of 文
      {11, "ef"},
      {12, "ef"},  // past the end: the last word
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    m.SelectWordAt(c.pos);
    EXPECT_EQ(m.SelectedText(), c.selected);
  }
}

TEST(EditModelLimit, InsertionIsCutAtTheLastWholeCharacter) {
  EditModel m;
  m.SetLimit(4);
  EditResult r =
      m.ReplaceSelection(Cat({"a", kZhong, kWen}), LimitRule::kHonour, UndoGrouping::kSeparate);
  EXPECT_TRUE(r.truncated);
  EXPECT_EQ(m.text(), Cat({"a", kZhong}));  // 文 would end at byte 5
  EXPECT_EQ(m.caret(), 3u);

  r = m.ReplaceSelection("b", LimitRule::kHonour, UndoGrouping::kTyping);
  EXPECT_FALSE(r.truncated);
  r = m.ReplaceSelection("c", LimitRule::kHonour, UndoGrouping::kTyping);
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
  EXPECT_EQ(EditModel().limit(), 32767u);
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
    m.ReplaceSelection(ch, LimitRule::kHonour, UndoGrouping::kTyping);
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
  m.ReplaceSelection("X", LimitRule::kHonour, UndoGrouping::kTyping);
  EXPECT_EQ(m.text(), "heXo");
  m.Undo();
  EXPECT_EQ(m.text(), "hello");
  EXPECT_EQ(m.selection_start(), 2u);
  EXPECT_EQ(m.selection_end(), 4u);
}

TEST(EditModelUndo, MovingTheCaretStartsANewRecord) {
  EditModel m;
  m.ReplaceSelection("ab", LimitRule::kHonour, UndoGrouping::kTyping);
  m.MoveCaret(CaretMotion::kHome, Selecting::kCollapse);
  m.MoveCaret(CaretMotion::kEnd, Selecting::kCollapse);
  m.ReplaceSelection("c", LimitRule::kHonour, UndoGrouping::kTyping);
  m.Undo();
  EXPECT_EQ(m.text(), "ab");
}

TEST(EditModelUndo, BackspacesJoinTheTypingRunAndEachOther) {
  EditModel m = ModelWith("wxyz");
  m.MoveCaret(CaretMotion::kEnd, Selecting::kCollapse);
  m.ReplaceSelection("a", LimitRule::kHonour, UndoGrouping::kTyping);
  m.ReplaceSelection("b", LimitRule::kHonour, UndoGrouping::kTyping);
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
  m.ReplaceSelection("a", LimitRule::kHonour, UndoGrouping::kTyping);
  m.SetText("new");
  EXPECT_FALSE(m.CanUndo());
  m.ReplaceSelection("b", LimitRule::kHonour, UndoGrouping::kTyping);
  m.ReplaceSelection("c", LimitRule::kHonour, UndoGrouping::kNone);
  EXPECT_FALSE(m.CanUndo());
  EXPECT_FALSE(m.Undo().changed);
  EXPECT_EQ(m.text(), "bcnew");
}

TEST(EditModelUndo, UndoIgnoresTheLimit) {
  EditModel m = ModelWith("abcdef");
  m.SetLimit(3);
  m.SelectAll();
  m.ReplaceSelection("x", LimitRule::kHonour, UndoGrouping::kSeparate);
  m.Undo();
  EXPECT_EQ(m.text(), "abcdef");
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

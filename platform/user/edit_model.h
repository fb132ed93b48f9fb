// The text of a single-line edit control and everything that is decided on the text alone:
// the caret and the selection, character and word boundaries in GBK, the length limit, and
// the one level of undo that a second undo takes back.
//
// No window, font or pixel lives here: the window procedure (edit.cc) turns keys and clicks
// into calls on this model and draws what it holds.
//
// Positions are byte offsets, as the ANSI edit control reports them. The caret and both ends
// of the selection only ever stand on character boundaries: a GBK lead byte and its trail byte
// are one character, and a lead byte without a trail byte after it (at the end of the text,
// or before a space, a digit or a control character) is a character of its own.
//
// Which byte starts a character cannot be told by looking back from it (a trail byte can be a
// lead byte too), so the model keeps a mark for every byte and patches it after each edit:
// every boundary question costs the same at the end of a long Chinese text as at its start.
//
// The word rule is fixed: the rule is not replaceable (no EM_SETWORDBREAKPROC), since nothing
// in the tool installs one of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace user {

// Whether a caret movement keeps the anchor (Shift held) or collapses the selection.
enum class Selecting { kCollapse, kExtend };

enum class CaretMotion { kCharLeft, kCharRight, kWordLeft, kWordRight, kHome, kEnd };

// Whether an insertion may be cut at the length limit (what the user enters) or not (text
// put back by undo).
enum class LimitRule { kHonour, kIgnore };

// How an edit joins the undo record. kJoin: an insertion (typed, pasted or put in with
// EM_REPLACESEL) that directly follows the previous one, and a single-character deletion next
// to it, continue the record while the caret has not been moved; kSeparate always starts a new
// record; kNone leaves no way back (EM_REPLACESEL without undo).
enum class UndoGrouping { kJoin, kSeparate, kNone };

// What an edit did. The byte range [from, from + removed) of the old text became
// [from, from + inserted) of the new one.
struct EditResult {
  bool changed = false;
  bool truncated = false;  // part of the insertion was dropped at the limit (EN_MAXTEXT)
  std::size_t from = 0;
  std::size_t removed = 0;
  std::size_t inserted = 0;
};

class EditModel {
 public:
  // The limit the control starts with, and the largest one it takes. Windows' control starts
  // at 30000 (what EM_GETLIMITTEXT answers before any EM_LIMITTEXT, on every version the
  // conformance tests are run on), not the 32,767 that EM_LIMITTEXT's remarks give.
  static constexpr std::size_t kDefaultLimit = 30000;
  static constexpr std::size_t kMaxLimit = 0x7FFFFFFE;

  const std::string& text() const { return text_; }
  std::size_t size() const { return text_.size(); }

  // The anchor is the end of the selection that stays put; the caret is the end that moves.
  std::size_t anchor() const { return anchor_; }
  std::size_t caret() const { return caret_; }
  std::size_t selection_start() const { return anchor_ < caret_ ? anchor_ : caret_; }
  std::size_t selection_end() const { return anchor_ < caret_ ? caret_ : anchor_; }
  bool has_selection() const { return anchor_ != caret_; }
  std::string_view SelectedText() const;

  // Replaces the whole text, whatever the limit: the caret goes to the start and the undo
  // record is emptied.
  void SetText(std::string_view text);

  // 0 sets the largest limit. Text already held is not cut.
  void SetLimit(std::size_t limit);
  std::size_t limit() const { return limit_; }

  // Both positions are clamped to the text and moved back to the start of the character they
  // fall in.
  void SetSelection(std::size_t anchor, std::size_t caret);
  void SelectAll();
  // Every motion starts from the caret, also with a selection: Left with a selection moves the
  // caret one character left of its own end, and without Shift the selection collapses there.
  void MoveCaret(CaretMotion motion, Selecting selecting);
  // The word under pos with the spaces after it, as a double-click selects it.
  void SelectWordAt(std::size_t pos);

  // Replaces the selection with text (or inserts it at the caret); the caret ends after the
  // insertion. Under kHonour, text that does not fit the limit is cut at the last whole
  // character that fits. A lead byte left alone at the end of the inserted text that the
  // following byte would complete is dropped.
  EditResult ReplaceSelection(std::string_view text, LimitRule rule, UndoGrouping grouping);
  // Backspace and Delete: the selection if there is one, else the character before (after)
  // the caret.
  EditResult DeleteBackward();
  EditResult DeleteForward();
  // Ctrl+Delete: the selection if there is one, else everything from the caret to the end of
  // the line; one undo step of its own.
  EditResult DeleteToEnd();

  bool CanUndo() const { return undo_.valid; }
  // Takes back the last edit and selects the text it put back; the record becomes the edit
  // just undone, so a second undo redoes it.
  EditResult Undo();
  void EmptyUndo();
  // What the undo record holds of deleted text, in bytes: all of a deleted text stays here
  // until the next edit or EmptyUndo, as one undo step needs it.
  std::size_t UndoBytes() const { return undo_.removed.capacity(); }

  // Character boundaries: the start of the next and previous character, and the start of the
  // character that pos falls in.
  std::size_t NextBoundary(std::size_t pos) const;
  std::size_t PreviousBoundary(std::size_t pos) const;
  std::size_t FloorBoundary(std::size_t pos) const;
  // Word boundaries, as Ctrl+Right and Ctrl+Left move: a word is a run of single-byte
  // characters other than space and tab, or one double-byte character (so each ideograph is a
  // word of its own); the spaces and tabs after a word belong to it. Both cost in proportion to
  // the distance moved.
  std::size_t NextWordStart(std::size_t pos) const;
  std::size_t PreviousWordStart(std::size_t pos) const;

 private:
  struct UndoRecord {
    bool valid = false;
    std::size_t pos = 0;       // where the edit happened
    std::size_t inserted = 0;  // bytes the edit put in at pos
    std::string removed;       // what the edit took out at pos
    bool open = false;         // typing may still continue this record
  };

  // A lead byte standing alone before from (the text after it was no trail byte) would pair
  // with a trail byte brought next to it by an edit; the edit takes it in instead, so no
  // boundary outside the edit ever moves. Returns the edit's new start.
  std::size_t AbsorbLoneLead(std::size_t from, char next) const;
  // Replaces [from, to) with text; removed, when given, receives the bytes taken out.
  EditResult Replace(std::size_t from, std::size_t to, std::string_view text,
                     std::string* removed = nullptr);
  EditResult Delete(std::size_t from, std::size_t to, bool backward);
  void CloseUndo() { undo_.open = false; }
  // Replaces the undo record, freeing the old one's text.
  void StartUndo(std::size_t pos, std::size_t inserted, std::string removed, bool open);
  // Marks the bytes of [from, end) again, and the bytes after it for as long as the pairing
  // there differs from the marks the old text left.
  void MarkCharacters(std::size_t from, std::size_t end);

  std::string text_;
  // second_[i] is 1 when byte i is the trail byte of a two-byte character.
  std::vector<std::uint8_t> second_;
  std::size_t anchor_ = 0;
  std::size_t caret_ = 0;
  std::size_t limit_ = kDefaultLimit;
  UndoRecord undo_;
};

// A text from the clipboard made fit for one line of GBK: it ends at its first line break,
// and bytes that are not GBK (a lead byte without a valid trail byte, 0x80, 0xFF) are left
// out while everything around them is kept.
std::string SingleLineGbk(std::string_view text);

}  // namespace user

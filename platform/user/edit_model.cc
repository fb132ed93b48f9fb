// The single-line edit control's text model: boundaries, caret, selection, limit and undo.
#include "user/edit_model.h"

#include <algorithm>
#include <utility>

#include "kernel/gbk.h"

namespace user {

namespace {

enum class CharClass { kSpace, kNarrow, kWide };

bool IsLead(char c) { return gbk::IsLeadByte(static_cast<unsigned char>(c)); }
bool IsTrail(char c) { return gbk::IsTrailByte(static_cast<unsigned char>(c)); }

// The end of the last whole character of text that lies at or before max_bytes.
std::size_t FitWholeCharacters(std::string_view text, std::size_t max_bytes) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t next = i + gbk::CharLength(text.data(), text.size(), i);
    if (next > max_bytes) {
      break;
    }
    i = next;
  }
  return i;
}

// A text that shrinks a long way gives its spare room back; growing by appending keeps the
// usual doubling. The slack keeps a short text from reallocating on every key.
template <typename Buffer>
void TrimSpare(Buffer& buffer) {
  constexpr std::size_t kSlack = 4096;
  if (buffer.capacity() > 2 * buffer.size() + kSlack) {
    buffer.shrink_to_fit();
  }
}

// True when the last character of text is a lead byte with nothing after it.
bool EndsWithLoneLead(std::string_view text) {
  if (text.empty() || !IsLead(text.back())) {
    return false;
  }
  return FitWholeCharacters(text, text.size() - 1) == text.size() - 1;
}

}  // namespace

std::string_view EditModel::SelectedText() const {
  return std::string_view(text_).substr(selection_start(), selection_end() - selection_start());
}

void EditModel::SetText(std::string_view text) {
  text_.assign(text);
  second_.assign(text_.size(), 0);
  TrimSpare(text_);
  TrimSpare(second_);
  MarkCharacters(0, text_.size());
  anchor_ = caret_ = 0;
  EmptyUndo();
}

void EditModel::SetLimit(std::size_t limit) {
  limit_ = (limit == 0 || limit > kMaxLimit) ? kMaxLimit : limit;
}

void EditModel::MarkCharacters(std::size_t from, std::size_t end) {
  // Start at the character before from: an edit may have given a lone lead byte there a trail
  // byte. The marks before it still hold, since a character's length depends only on its own
  // bytes and the one after them.
  std::size_t i = from == 0 ? 0 : from - 1 - second_[from - 1];
  while (i < text_.size()) {
    // Past the edit, a byte the old text also began a character with begins the same
    // characters from there on: the old marks are right.
    if (i >= end && second_[i] == 0) {
      break;
    }
    std::size_t length = gbk::CharLength(text_.data(), text_.size(), i);
    second_[i] = 0;
    if (length == 2) {
      second_[i + 1] = 1;
    }
    i += length;
  }
}

std::size_t EditModel::FloorBoundary(std::size_t pos) const {
  if (pos >= text_.size()) {
    return text_.size();
  }
  return pos - second_[pos];
}

std::size_t EditModel::NextBoundary(std::size_t pos) const {
  pos = FloorBoundary(pos);
  return pos + gbk::CharLength(text_.data(), text_.size(), pos);
}

std::size_t EditModel::PreviousBoundary(std::size_t pos) const {
  pos = FloorBoundary(pos);
  return pos == 0 ? 0 : pos - 1 - second_[pos - 1];
}

namespace {

CharClass ClassAt(const std::string& text, std::size_t pos) {
  if (gbk::CharLength(text.data(), text.size(), pos) == 2) {
    return CharClass::kWide;
  }
  char c = text[pos];
  return (c == ' ' || c == '\t') ? CharClass::kSpace : CharClass::kNarrow;
}

}  // namespace

std::size_t EditModel::NextWordStart(std::size_t pos) const {
  std::size_t i = FloorBoundary(pos);
  if (i >= text_.size()) {
    return text_.size();
  }
  CharClass word = ClassAt(text_, i);
  if (word == CharClass::kWide) {
    i = NextBoundary(i);
  } else if (word == CharClass::kNarrow) {
    while (i < text_.size() && ClassAt(text_, i) == CharClass::kNarrow) {
      i = NextBoundary(i);
    }
  }
  while (i < text_.size() && ClassAt(text_, i) == CharClass::kSpace) {
    i = NextBoundary(i);
  }
  return i;
}

std::size_t EditModel::PreviousWordStart(std::size_t pos) const {
  std::size_t i = FloorBoundary(pos);
  auto class_before = [&](std::size_t at) { return ClassAt(text_, PreviousBoundary(at)); };
  while (i > 0 && class_before(i) == CharClass::kSpace) {
    i = PreviousBoundary(i);
  }
  if (i == 0) {
    return 0;
  }
  if (class_before(i) == CharClass::kWide) {
    return PreviousBoundary(i);
  }
  while (i > 0 && class_before(i) == CharClass::kNarrow) {
    i = PreviousBoundary(i);
  }
  return i;
}

void EditModel::SetSelection(std::size_t anchor, std::size_t caret) {
  anchor = FloorBoundary(std::min(anchor, text_.size()));
  caret = FloorBoundary(std::min(caret, text_.size()));
  if (anchor != anchor_ || caret != caret_) {
    CloseUndo();
  }
  anchor_ = anchor;
  caret_ = caret;
}

void EditModel::SelectAll() { SetSelection(0, text_.size()); }

void EditModel::MoveCaret(CaretMotion motion, Selecting selecting) {
  bool collapse = selecting == Selecting::kCollapse;
  std::size_t target = 0;
  switch (motion) {
    case CaretMotion::kCharLeft:
      target = PreviousBoundary(caret_);
      break;
    case CaretMotion::kCharRight:
      target = NextBoundary(caret_);
      break;
    case CaretMotion::kWordLeft:
      target = PreviousWordStart(caret_);
      break;
    case CaretMotion::kWordRight:
      target = NextWordStart(caret_);
      break;
    case CaretMotion::kHome:
      target = 0;
      break;
    case CaretMotion::kEnd:
      target = text_.size();
      break;
  }
  SetSelection(collapse ? target : anchor_, target);
}

void EditModel::SelectWordAt(std::size_t pos) {
  if (text_.empty()) {
    return SetSelection(0, 0);
  }
  std::size_t p = FloorBoundary(std::min(pos, text_.size()));
  if (p == text_.size()) {
    p = PreviousBoundary(p);
  }
  std::size_t start = ClassAt(text_, p) == CharClass::kSpace ? PreviousWordStart(p)
                                                             : PreviousWordStart(NextBoundary(p));
  SetSelection(start, NextWordStart(p));
}

std::size_t EditModel::AbsorbLoneLead(std::size_t from, char next) const {
  if (from == 0 || !IsTrail(next) || !IsLead(text_[from - 1])) {
    return from;
  }
  return PreviousBoundary(from) == from - 1 ? from - 1 : from;
}

void EditModel::EmptyUndo() {
  // Swapped out rather than assigned over: an empty string moved in keeps the old buffer.
  std::string().swap(undo_.removed);
  undo_ = {};
}

void EditModel::StartUndo(std::size_t pos, std::size_t inserted, std::string removed, bool open) {
  EmptyUndo();
  undo_ = UndoRecord{true, pos, inserted, std::move(removed), open};
}

EditResult EditModel::Replace(std::size_t from, std::size_t to, std::string_view text,
                              std::string* removed) {
  if (removed && from == 0 && to == text_.size()) {
    // All of the text goes: the undo record takes its buffer rather than a copy, so a long
    // text is never held twice.
    *removed = std::move(text_);
    text_.assign(text);
    std::vector<std::uint8_t>(text.size(), 0).swap(second_);
  } else {
    if (removed) {
      removed->assign(text_, from, to - from);
    }
    text_.replace(from, to - from, text);
    auto at = second_.begin() + static_cast<std::ptrdiff_t>(from);
    at = second_.erase(at, at + static_cast<std::ptrdiff_t>(to - from));
    second_.insert(at, text.size(), 0);
    if (to > from) {
      TrimSpare(text_);
      TrimSpare(second_);
    }
  }
  MarkCharacters(from, from + text.size());
  anchor_ = caret_ = from + text.size();
  return EditResult{true, false, from, to - from, text.size()};
}

EditResult EditModel::ReplaceSelection(std::string_view text, LimitRule rule,
                                       UndoGrouping grouping) {
  std::size_t from = selection_start();
  std::size_t to = selection_end();
  // The inserted text must not end in a lead byte that the byte after it would complete.
  if (to < text_.size() && EndsWithLoneLead(text) && IsTrail(text_[to])) {
    text.remove_suffix(1);
  }
  from = AbsorbLoneLead(from, !text.empty() ? text.front() : to < text_.size() ? text_[to] : 0);

  bool truncated = false;
  if (rule == LimitRule::kHonour) {
    std::size_t base = text_.size() - (to - from);
    std::size_t room = limit_ > base ? limit_ - base : 0;
    if (text.size() > room) {
      text = text.substr(0, FitWholeCharacters(text, room));
      truncated = true;
    }
  }
  if (text.empty() && from == to) {
    EditResult nothing;
    nothing.truncated = truncated;
    nothing.from = from;
    return nothing;
  }

  std::string* removed = nullptr;  // a new record takes what the edit removes
  switch (grouping) {
    case UndoGrouping::kNone:
      EmptyUndo();
      break;
    case UndoGrouping::kJoin:
      if (undo_.valid && undo_.open && from == to && undo_.pos + undo_.inserted == from) {
        undo_.inserted += text.size();
        break;
      }
      StartUndo(from, text.size(), {}, true);
      removed = &undo_.removed;
      break;
    case UndoGrouping::kSeparate:
      StartUndo(from, text.size(), {}, false);
      removed = &undo_.removed;
      break;
  }
  EditResult result = Replace(from, to, text, removed);
  result.truncated = truncated;
  return result;
}

EditResult EditModel::Delete(std::size_t from, std::size_t to, bool backward) {
  if (from == to) {
    return EditResult{false, false, from, 0, 0};
  }
  from = AbsorbLoneLead(from, to < text_.size() ? text_[to] : 0);
  std::size_t length = to - from;
  bool open = undo_.valid && undo_.open;
  std::string* removed = nullptr;
  if (open && backward && undo_.inserted >= length && undo_.pos + undo_.inserted == to &&
      from >= undo_.pos) {
    // Backspace over what was just typed shortens the typed run.
    undo_.inserted -= length;
    if (undo_.inserted == 0 && undo_.removed.empty()) {
      EmptyUndo();
    }
  } else if (open && backward && undo_.inserted == 0 && undo_.pos == to) {
    undo_.removed.insert(0, text_, from, length);
    undo_.pos = from;
  } else if (open && !backward && undo_.inserted == 0 && undo_.pos == from) {
    undo_.removed.append(text_, from, length);
  } else {
    StartUndo(from, 0, {}, true);
    removed = &undo_.removed;
  }
  EditResult result = Replace(from, to, {}, removed);
  if (undo_.valid) {
    undo_.open = true;
  }
  return result;
}

EditResult EditModel::DeleteBackward() {
  if (has_selection()) {
    CloseUndo();
    return Delete(selection_start(), selection_end(), true);
  }
  return Delete(PreviousBoundary(caret_), caret_, true);
}

EditResult EditModel::DeleteForward() {
  if (has_selection()) {
    CloseUndo();
    return Delete(selection_start(), selection_end(), false);
  }
  return Delete(caret_, NextBoundary(caret_), false);
}

EditResult EditModel::DeleteToEnd() {
  std::size_t from = has_selection() ? selection_start() : caret_;
  std::size_t to = has_selection() ? selection_end() : text_.size();
  if (from == to) {
    return EditResult{false, false, from, 0, 0};
  }
  from = AbsorbLoneLead(from, to < text_.size() ? text_[to] : 0);
  StartUndo(from, 0, {}, false);
  return Replace(from, to, {}, &undo_.removed);
}

EditResult EditModel::Undo() {
  if (!undo_.valid) {
    return {};
  }
  std::size_t pos = std::min(undo_.pos, text_.size());
  std::size_t inserted = std::min(undo_.inserted, text_.size() - pos);
  std::string put_back = std::move(undo_.removed);
  UndoRecord redo{true, pos, put_back.size(), {}, false};
  EditResult result = Replace(pos, pos + inserted, put_back, &redo.removed);
  anchor_ = pos;
  caret_ = pos + put_back.size();
  undo_ = std::move(redo);
  return result;
}

std::string SingleLineGbk(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == '\r' || b == '\n' || b == 0) {
      break;
    }
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
    } else if (gbk::IsLeadByte(b) && i + 1 < text.size() &&
               gbk::IsTrailByte(static_cast<unsigned char>(text[i + 1]))) {
      out.append(text.substr(i, 2));
      i += 2;
    } else {
      ++i;  // not GBK: leave the byte out, keep what follows
    }
  }
  return out;
}

}  // namespace user

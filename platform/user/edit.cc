// The single-line "EDIT" control: its window procedure, one handler per message, and the
// keyboard, mouse, clipboard and undo behaviour the user meets.
//
// Left out on purpose, since nothing here creates them: multi-line edit controls
// (ES_MULTILINE fails the creation cleanly), ES_CENTER and ES_RIGHT alignment, the
// ES_UPPERCASE, ES_LOWERCASE and ES_NUMBER filters, EM_SETPASSWORDCHAR (a password field
// always shows '*'), and EM_SETWORDBREAKPROC and EM_GETWORDBREAKPROC (the word rule of the
// model is the only one; nothing installs another).
#include <malloc.h>

#include <algorithm>
#include <cstring>

#include "host/host.h"
#include "kernel/gbk.h"
#include "user/control_labels.h"
#include "user/control_procs.h"
#include "user/edit_window.h"
#include "user/window.h"
#include "win32/platform.h"

namespace user {

namespace {

// Timer ids are scoped to the window, so this value need only be unique among the timers of one
// edit field. OnTimer ignores other ids.
constexpr UINT_PTR kDragTimer = 1;
// With the pointer held outside the field, the drag selection grows by at most about ten steps a
// second.
constexpr UINT kDragScrollMs = 100;

// Context menu commands; the messages they stand for are a natural numbering.
constexpr UINT kMenuUndo = WM_UNDO;
constexpr UINT kMenuCut = WM_CUT;
constexpr UINT kMenuCopy = WM_COPY;
constexpr UINT kMenuPaste = WM_PASTE;
constexpr UINT kMenuDelete = WM_CLEAR;
constexpr UINT kMenuSelectAll = EM_SETSEL;

// Control characters of the Ctrl+letter commands. Ctrl+A is none: select-all from the
// keyboard belongs to the themed control, and a program without a manifest gets the classic
// one (its context menu still has Select All).
constexpr unsigned kCtrlC = 0x03;
constexpr unsigned kCtrlV = 0x16;
constexpr unsigned kCtrlX = 0x18;
constexpr unsigned kCtrlZ = 0x1A;
constexpr unsigned kBackspace = 0x08;
// OnKeyDown marks this code for Ctrl+Backspace and OnChar drops it, so the key combination deletes
// nothing.
constexpr unsigned kCtrlBackspace = 0x7F;

// Freeing at least this much text hands the memory back to the system.
constexpr std::size_t kGiveBackBytes = std::size_t{1} << 20;

// Once a block of that size has been freed, the allocator serves blocks as large from its
// heap and keeps them when they are freed; trimming gives a deleted long text back rather
// than holding it for a text that may never come.
void GiveBackWhenLarge(std::size_t freed) {
  // The threshold is 1,048,576 bytes. Callers pass the net shrinkage or the bytes held for undo,
  // so ordinary typing does not pay for a trim.
  if (freed >= kGiveBackBytes) {
    malloc_trim(0);
  }
}

// GetKeyState returns a SHORT whose high bit means "down", hence the sign test. It reports the
// state as of the message being handled, which keeps modifiers in step with queued keys.
bool KeyHeld(int vk) { return GetKeyState(vk) < 0; }

Selecting ShiftSelecting() { return KeyHeld(VK_SHIFT) ? Selecting::kExtend : Selecting::kCollapse; }

}  // namespace

// The object pointer lives in the window's extra bytes at offset 0 and is zero before WM_NCCREATE
// and after WM_NCDESTROY. That makes this the liveness test too: a handler that has let other code
// run compares From(hwnd) with this, using a local copy of the handle because the member may be
// gone with the object.
EditWindow* EditWindow::From(HWND hwnd) {
  return reinterpret_cast<EditWindow*>(GetWindowLongPtrA(hwnd, 0));
}

// ---- Creation and text ---------------------------------------------------------------------

LRESULT EditWindow::OnCreate(const CREATESTRUCTA* create) {
  notify_parent_ = create ? create->hwndParent : nullptr;
  SetDefaultMargins();
  model_.SetText(create && create->lpszName ? create->lpszName : "");
  Remeasure();
  return 0;
}

LRESULT EditWindow::OnSetText(LPCSTR text) {
  std::size_t old_size = model_.size() + model_.UndoBytes();
  model_.SetText(text ? text : "");
  pending_lead_ = 0;
  scroll_x_ = 0;
  Remeasure();
  if (old_size > model_.size()) {
    GiveBackWhenLarge(old_size - model_.size());
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateCaret();
  HWND hwnd = hwnd_;
  NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
  if (From(hwnd) != this) {
    return TRUE;
  }
  Notify(EN_UPDATE);
  if (From(hwnd) == this) {
    Notify(EN_CHANGE);
  }
  return TRUE;
}

LRESULT EditWindow::OnGetText(WPARAM size, LPSTR buffer) const {
  if (!buffer || size == 0) {
    return 0;
  }
  // The buffer size includes the terminator. With size 4 and a text of two double-byte characters,
  // count is first 3, then rounded down to 2; one whole character and the NUL are written and 2 is
  // returned.
  std::size_t count = std::min<std::size_t>(size - 1, model_.size());
  count = model_.FloorBoundary(count);  // never half a character
  std::memcpy(buffer, model_.text().data(), count);
  buffer[count] = '\0';
  return static_cast<LRESULT>(count);
}

LRESULT EditWindow::OnSetFont(HFONT font, BOOL redraw) {
  font_ = font;
  SetDefaultMargins();
  Remeasure();
  if (focused_) {
    DestroyCaret();
    CreateCaret(hwnd_, nullptr, CaretWidth(), line_height_);
    ShowCaret(hwnd_);
  }
  ScrollCaretIntoView(ScrollStep::kJump);
  UpdateCaret();
  if (redraw) {
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
  return 0;
}

// Notifications go to the window given as parent at creation, as in Windows' control: for a
// field that is not a child (an owned pop-up) that is its owner, whom GetParent does not name.
void EditWindow::Notify(WORD code) const {
  HWND parent = notify_parent_;
  if (!parent || !IsWindow(parent)) {
    return;
  }
  SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd_)), code),
               reinterpret_cast<LPARAM>(hwnd_));
}

// ---- Focus and size ------------------------------------------------------------------------

int EditWindow::CaretWidth() const {
  return std::max(1, MulDiv(1, static_cast<int>(GetDpiForWindow(hwnd_)), 96));
}

LRESULT EditWindow::OnSetFocus() {
  focused_ = true;
  CreateCaret(hwnd_, nullptr, CaretWidth(), line_height_);
  UpdateCaret();
  ShowCaret(hwnd_);
  if (model_.has_selection() && !(Style() & ES_NOHIDESEL)) {
    InvalidateRange(model_.selection_start(), model_.selection_end());
  }
  Notify(EN_SETFOCUS);
  return 0;
}

// Takes the unfinished input-method text for display only; the model is not touched. Finished
// characters arrive separately as character messages.
LRESULT EditWindow::OnComposition(const std::string& gbk) {
  if (!focused_ || ReadOnly()) {
    return 0;
  }
  if (gbk == composition_) {
    return 0;
  }
  composition_ = gbk;
  // It stands over the text from the caret to the right edge.
  RECT client{};
  GetClientRect(hwnd_, &client);
  // The extra pixel takes in the column just before the caret. A caret at x = 40 gives a rectangle
  // starting at 39; one scrolled off to x = -5 is held at the client edge, 0.
  client.left = std::max(client.left, static_cast<LONG>(ClientX(model_.caret())) - 1);
  InvalidateRect(hwnd_, &client, FALSE);
  return 0;
}

LRESULT EditWindow::OnKillFocus() {
  focused_ = false;
  // The composition may have covered text up to the right edge, so dropping it repaints the whole
  // client area.
  if (!composition_.empty()) {
    composition_.clear();
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
  pending_lead_ = 0;
  // Ends the scroll timer and the mouse capture; otherwise a drag would go on selecting in a field
  // that no longer has the focus.
  EndDrag();
  DestroyCaret();
  if (host::Host* host = PlatformHost()) {
    host->StopTextInput();
  }
  if (model_.has_selection() && !(Style() & ES_NOHIDESEL)) {
    InvalidateRange(model_.selection_start(), model_.selection_end());
  }
  Notify(EN_KILLFOCUS);
  return 0;
}

LRESULT EditWindow::OnSize() {
  // A narrower field can leave the caret outside the visible part, so the scroll position is
  // settled before the caret is placed.
  ScrollCaretIntoView(ScrollStep::kJump);
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateCaret();
  return 0;
}

LRESULT EditWindow::OnEnable() {
  InvalidateRect(hwnd_, nullptr, TRUE);
  return 0;
}

// ---- Editing -------------------------------------------------------------------------------

void EditWindow::Insert(std::string_view text, UndoGrouping grouping) {
  // Text goes through two limits: without ES_AUTOHSCROLL the width of the field, then the model's
  // length limit. Either one sets truncated, which makes AfterEdit send EN_MAXTEXT. If 3 of 5
  // bytes fit, those 3 go in and the parent is told. Read-only is not tested here, so callers for
  // user input must do so first.
  bool cut = false;
  if (!(Style() & ES_AUTOHSCROLL)) {
    std::size_t fit = FitToWidth(text);
    if (fit < text.size()) {
      text = text.substr(0, fit);
      cut = true;
    }
  }
  EditResult result = model_.ReplaceSelection(text, LimitRule::kHonour, grouping);
  result.truncated = result.truncated || cut;
  AfterEdit(result);
}

void EditWindow::AfterEdit(const EditResult& result) {
  HWND hwnd = hwnd_;
  if (result.changed) {
    std::int64_t old_width = TextWidth();
    MeasureEdit(result);
    if (result.removed > result.inserted) {
      GiveBackWhenLarge(result.removed - result.inserted);
    }
    // Past the end of the longer of the old and the new text nothing changed.
    if (!ScrollCaretIntoView(ScrollStep::kJump)) {
      InvalidateFrom(result.from, std::max(old_width, TextWidth()));
    }
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, hwnd, OBJID_CLIENT, CHILDID_SELF);
    Notify(EN_UPDATE);
    if (From(hwnd) != this) {
      return;  // the parent destroyed the field
    }
    UpdateWindow(hwnd_);
    UpdateCaret();
    Notify(EN_CHANGE);
    if (From(hwnd) != this) {
      return;
    }
  }
  if (result.truncated) {
    Notify(EN_MAXTEXT);
  }
}

template <typename Change>
void EditWindow::ChangeSelection(Change change, ScrollStep step) {
  std::size_t old_start = model_.selection_start();
  std::size_t old_end = model_.selection_end();
  change();
  std::size_t start = model_.selection_start();
  std::size_t end = model_.selection_end();
  bool shown = focused_ || (Style() & ES_NOHIDESEL);
  if (shown && (start != old_start || end != old_end)) {
    if (old_start != old_end && start != end) {
      // Only the edges that moved change colour.
      InvalidateRange(std::min(old_start, start), std::max(old_start, start));
      InvalidateRange(std::min(old_end, end), std::max(old_end, end));
    } else if (old_start != old_end) {
      InvalidateRange(old_start, old_end);
    } else {
      InvalidateRange(start, end);
    }
  }
  if (step != ScrollStep::kNone) {
    ScrollCaretIntoView(step);
  }
  UpdateCaret();
  if (start != old_start || end != old_end) {
    NotifyWinEvent(EVENT_OBJECT_TEXTSELECTIONCHANGED, hwnd_, OBJID_CLIENT, CHILDID_SELF);
  }
}

void EditWindow::Backspace() {
  if (ReadOnly()) {
    return;
  }
  AfterEdit(model_.DeleteBackward());
}

void EditWindow::DeleteKey() {
  bool shift = KeyHeld(VK_SHIFT);
  bool ctrl = KeyHeld(VK_CONTROL);
  // Ctrl+Shift+Delete does nothing. Ctrl alone deletes from the caret to the end, and no modifier
  // deletes forward.
  if (ReadOnly() || (shift && ctrl)) {
    return;
  }
  if (shift) {
    // Shift+Delete cuts a selection; with none it takes the character before the caret.
    if (model_.has_selection()) {
      // In a password field OnCut returns early, so Shift+Delete leaves a selection there
      // untouched.
      OnCut();
    } else {
      Backspace();
    }
  } else if (ctrl) {
    AfterEdit(model_.DeleteToEnd());
  } else {
    AfterEdit(model_.DeleteForward());
  }
}

LRESULT EditWindow::OnCut() {
  if (ReadOnly() || Password() || !model_.has_selection()) {
    return 0;
  }
  // The selection is removed only once the clipboard holds it, so a clipboard that cannot be
  // opened or filled costs the user no text.
  if (CopyToClipboard()) {
    AfterEdit(model_.ReplaceSelection({}, LimitRule::kIgnore, UndoGrouping::kSeparate));
  }
  return 0;
}

LRESULT EditWindow::OnCopy() const {
  CopyToClipboard();
  return 0;
}

LRESULT EditWindow::OnPaste() {
  if (ReadOnly()) {
    return 0;
  }
  if (!IsClipboardFormatAvailable(CF_TEXT)) {
    // Windows' control clears a password field's selection even when there is no text to
    // paste (its copy is refused, so Ctrl+C then Ctrl+V over a password empties the field).
    if (Password() && model_.has_selection()) {
      OnClear();
    }
    return 0;
  }
  Insert(ClipboardText(), UndoGrouping::kJoin);
  return 0;
}

LRESULT EditWindow::OnClear() {
  // Clearing exposes no text, so unlike OnCut it also works in a password field.
  if (ReadOnly() || !model_.has_selection()) {
    return 0;
  }
  AfterEdit(model_.ReplaceSelection({}, LimitRule::kIgnore, UndoGrouping::kSeparate));
  return 0;
}

LRESULT EditWindow::OnUndo() {
  if (!ReadOnly()) {
    AfterEdit(model_.Undo());
  }
  return TRUE;  // a single-line control always answers TRUE
}

LRESULT EditWindow::OnEmptyUndoBuffer() {
  // Read first, because nothing is left to count once the undo data is emptied.
  std::size_t held = model_.UndoBytes();
  model_.EmptyUndo();
  GiveBackWhenLarge(held);
  return 0;
}

bool EditWindow::CopyToClipboard() const {
  // This test is what stops WM_COPY in a password field, since OnCopy itself checks nothing.
  if (Password() || !model_.has_selection()) {
    return false;
  }
  std::string_view selected = model_.SelectedText();
  if (!OpenClipboard(hwnd_)) {
    return false;
  }
  // Makes this window the clipboard owner and has to come before SetClipboardData. It happens only
  // after the clipboard was opened, so a refusal leaves the old contents alone.
  EmptyClipboard();
  bool done = false;
  // CF_TEXT ends at a NUL, hence the extra byte.
  if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, selected.size() + 1)) {
    if (char* bytes = static_cast<char*>(GlobalLock(mem))) {
      std::memcpy(bytes, selected.data(), selected.size());
      bytes[selected.size()] = '\0';
      GlobalUnlock(mem);
      // On success the block belongs to the system and must not be freed or written again. On
      // failure it is still ours, and the branch below frees it.
      done = SetClipboardData(CF_TEXT, mem) != nullptr;
    }
    if (!done) {
      GlobalFree(mem);
    }
  }
  CloseClipboard();
  return done;
}

std::string EditWindow::ClipboardText() const {
  std::string text;
  if (!OpenClipboard(hwnd_)) {
    return text;
  }
  if (HANDLE mem = GetClipboardData(CF_TEXT)) {
    // The block stays the clipboard's property: it is locked, copied and unlocked but never freed,
    // and the copy must be finished before CloseClipboard.
    HGLOBAL global = static_cast<HGLOBAL>(mem);
    if (const char* bytes = static_cast<const char*>(GlobalLock(global))) {
      // Made fit for one line straight from the block: a large text is copied once.
      std::size_t size = GlobalSize(global);
      // The text ends at the first NUL or at the end of the block, whichever comes first. A
      // 16-byte block holding "abc" and a NUL yields 3 bytes, and a block without a terminator is
      // not read past its size.
      text = SingleLineGbk(std::string_view(bytes, strnlen(bytes, size)));
      GlobalUnlock(global);
    }
  }
  CloseClipboard();
  return text;
}

// ---- Keys and characters -------------------------------------------------------------------

LRESULT EditWindow::OnKeyDown(WPARAM key) {
  // -1 means no character is expected. A key that acts here notes the character its translation
  // will produce, and OnChar drops that one. Ctrl+V pastes now and notes 0x16; without the note
  // the following WM_CHAR would paste again. Clearing it on each key press keeps an old note from
  // swallowing a later character.
  handled_char_ = -1;
  bool ctrl = KeyHeld(VK_CONTROL);
  bool shift = KeyHeld(VK_SHIFT);
  if (KeyHeld(VK_MENU)) {
    return 0;  // Ctrl+Alt is AltGr: a character follows, not a command
  }
  auto move = [&](CaretMotion motion) {
    ChangeSelection([&] { model_.MoveCaret(motion, ShiftSelecting()); }, ScrollStep::kJump);
  };
  switch (key) {
    // In one line Up and Down have no line to go to and move as Left and Right do.
    case VK_LEFT:
    case VK_UP:
      move(ctrl ? CaretMotion::kWordLeft : CaretMotion::kCharLeft);
      return 0;
    case VK_RIGHT:
    case VK_DOWN:
      move(ctrl ? CaretMotion::kWordRight : CaretMotion::kCharRight);
      return 0;
    case VK_HOME:
      move(CaretMotion::kHome);
      return 0;
    case VK_END:
      move(CaretMotion::kEnd);
      return 0;
    case VK_BACK:
      // The note is written before the command runs, because the command notifies the parent and
      // the object may not survive that. The Ctrl+letter cases below keep the same order.
      handled_char_ = ctrl ? kCtrlBackspace : kBackspace;
      if (!ctrl) {
        Backspace();
      }
      return 0;
    case VK_DELETE:
      DeleteKey();
      return 0;
    case VK_INSERT:
      // Ctrl+Insert copies and Shift+Insert pastes; with both held, or neither, the key does
      // nothing.
      if (ctrl && !shift) {
        OnCopy();
      } else if (shift && !ctrl) {
        OnPaste();
      }
      return 0;
    default:
      break;
  }
  // Without Ctrl a letter key is plain text and is left to the WM_CHAR that follows. The letter
  // cases below match virtual keys, which are the capital letters whatever the state of Shift or
  // Caps Lock.
  if (!ctrl) {
    return 0;
  }
  switch (key) {
    case 'C':
      handled_char_ = kCtrlC;
      OnCopy();
      break;
    case 'X':
      handled_char_ = kCtrlX;
      OnCut();
      break;
    case 'V':
      handled_char_ = kCtrlV;
      OnPaste();
      break;
    case 'Z':
      handled_char_ = kCtrlZ;
      OnUndo();
      break;
    default:
      break;
  }
  return 0;
}

// Alt+Backspace is undo. Returning false sends any other system key on to DefWindowProc, which
// menu access keys and Alt+F4 depend on.
bool EditWindow::OnSysKeyDown(WPARAM key, LPARAM flags) {
  if (key != VK_BACK || !(flags & KF_ALTDOWN_BIT)) {
    return false;
  }
  OnUndo();
  return true;
}

// Runs commands that arrive as bare characters, with no key press noted by OnKeyDown, such as a
// WM_CHAR sent by a program. True means the character is used up and must not be treated as text.
bool EditWindow::RunControlCharacter(unsigned ch) {
  switch (ch) {
    case kBackspace:
      Backspace();
      return true;
    case kCtrlC:
      OnCopy();
      return true;
    case kCtrlV:
      OnPaste();
      return true;
    case kCtrlX:
      OnCut();
      return true;
    case kCtrlZ:
      OnUndo();
      return true;
    default:
      return false;
  }
}

LRESULT EditWindow::OnChar(WPARAM ch) {
  // A value above 0xFF carries a double-byte character in one message. OnImeChar calls back only
  // with a single byte, so the two cannot recurse endlessly.
  if (ch > 0xFF) {
    return OnImeChar(ch);
  }
  unsigned c = static_cast<unsigned>(ch);
  if (handled_char_ >= 0 && c == static_cast<unsigned>(handled_char_)) {
    handled_char_ = -1;
    return 0;
  }
  handled_char_ = -1;
  // A GBK character may come as two messages: 0xD6 is held, then 0xD0 completes the pair. This
  // must precede the ASCII and control tests, because trail bytes overlap ASCII: 0x41 after a lead
  // byte is half a character, not the letter A.
  if (pending_lead_) {
    unsigned char lead = pending_lead_;
    pending_lead_ = 0;
    if (gbk::IsTrailByte(static_cast<unsigned char>(c))) {
      if (ReadOnly()) {
        return 0;
      }
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(c)};
      Insert(std::string_view(pair, 2), UndoGrouping::kJoin);
      return 0;
    }
    // A lead byte without its trail byte is no character: it is dropped and c stands alone.
  }
  if (RunControlCharacter(c)) {
    return 0;
  }
  if (c < 0x20 || c == kCtrlBackspace) {
    return 0;  // Enter, Esc, Tab: no text in one line
  }
  if (gbk::IsLeadByte(static_cast<unsigned char>(c))) {
    // Held even in a read-only field, so that its trail byte is recognised and dropped with it.
    pending_lead_ = static_cast<unsigned char>(c);
    return 0;
  }
  if (c >= 0x80 || ReadOnly()) {
    return 0;  // 0x80 and 0xFF are no GBK characters
  }
  const char single = static_cast<char>(c);
  Insert(std::string_view(&single, 1), UndoGrouping::kJoin);
  return 0;
}

LRESULT EditWindow::OnImeChar(WPARAM ch) {
  // The lead byte is in the high half: 0xD6D0 splits into 0xD6 and 0xD0 and is inserted in that
  // order.
  unsigned char lead = HIBYTE(ch);
  unsigned char trail = LOBYTE(ch);
  if (lead == 0) {
    return OnChar(trail);
  }
  // A complete character has arrived, so a lead byte still waiting from earlier can no longer be
  // completed.
  pending_lead_ = 0;
  if (ReadOnly() || !gbk::IsLeadByte(lead) || !gbk::IsTrailByte(trail)) {
    return 0;
  }
  const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  Insert(std::string_view(pair, 2), UndoGrouping::kJoin);
  return 0;
}

// ---- Mouse ---------------------------------------------------------------------------------

LRESULT EditWindow::OnLButtonDown(WPARAM keys, LPARAM point) {
  // SetFocus sends messages and notifies parents before it returns, so the field may be gone
  // afterwards; the local handle makes the check possible.
  HWND hwnd = hwnd_;
  if (!focused_) {
    SetFocus(hwnd_);
  }
  if (From(hwnd) != this) {
    return 0;
  }
  int x = GET_X_LPARAM(point);
  std::size_t pos = PosFromClientX(x);
  bool extend = (keys & MK_SHIFT) != 0;
  // With Shift the anchor stays and the selection stretches to the click. Without it both ends
  // meet at the click, which clears the selection and sets the anchor for a drag.
  ChangeSelection([&] { model_.SetSelection(extend ? model_.anchor() : pos, pos); },
                  ScrollStep::kMinimal);
  dragging_ = true;
  drag_x_ = x;
  // Capture keeps mouse moves coming once the pointer leaves the window, which DragTo needs in
  // order to scroll.
  SetCapture(hwnd_);
  return 0;
}

LRESULT EditWindow::OnLButtonDblClk(LPARAM point) {
  if (!focused_) {
    SetFocus(hwnd_);
  }
  std::size_t pos = PosFromClientX(GET_X_LPARAM(point));
  // No drag starts here, so small mouse movements after a double click do not spoil the selected
  // word.
  ChangeSelection([&] { model_.SelectWordAt(pos); }, ScrollStep::kMinimal);
  return 0;
}

LRESULT EditWindow::OnMouseMove(LPARAM point) {
  if (dragging_) {
    DragTo(GET_X_LPARAM(point));
  }
  return 0;
}

void EditWindow::DragTo(int client_x) {
  // Remembered for OnTimer, which repeats the step at this position while the mouse is still.
  drag_x_ = client_x;
  RECT format = FormatRect();
  std::size_t target;
  bool outside = true;
  if (client_x < format.left) {
    // One character past the left edge each step, so the text scrolls at a steady pace.
    target = model_.PreviousBoundary(PosFromClientX(format.left));
  } else if (client_x >= format.right) {
    // The right edge is exclusive. With format.right at 100, x = 100 is already outside and column
    // 99 is the last one probed.
    target = model_.NextBoundary(PosFromClientX(format.right - 1));
  } else {
    target = PosFromClientX(client_x);
    outside = false;
  }
  if (outside && !drag_timer_) {
    // One timer serves the whole time outside. If SetTimer fails, the flag stays false and the
    // next mouse move tries again.
    drag_timer_ = SetTimer(hwnd_, kDragTimer, kDragScrollMs, nullptr) != 0;
  } else if (!outside && drag_timer_) {
    KillTimer(hwnd_, kDragTimer);
    drag_timer_ = false;
  }
  ChangeSelection([&] { model_.SetSelection(model_.anchor(), target); }, ScrollStep::kMinimal);
}

void EditWindow::EndDrag() {
  if (drag_timer_) {
    KillTimer(hwnd_, kDragTimer);
  }
  drag_timer_ = false;
  if (!dragging_) {
    return;
  }
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight back to this window;
  // OnCaptureChanged then finds no drag and does nothing.
  dragging_ = false;
  if (GetCapture() == hwnd_) {
    ReleaseCapture();
  }
}

LRESULT EditWindow::OnLButtonUp() {
  EndDrag();
  return 0;
}

LRESULT EditWindow::OnCaptureChanged(HWND new_capture) {
  if (new_capture != hwnd_ && dragging_) {
    // Another window has the capture now. Clearing the flag first makes EndDrag stop the timer and
    // return before it reaches ReleaseCapture.
    dragging_ = false;
    EndDrag();
  }
  return 0;
}

LRESULT EditWindow::OnTimer(WPARAM id) {
  // A tick already queued can still arrive after the drag has ended, so the flag is tested as well
  // as the id.
  if (id == kDragTimer && dragging_) {
    DragTo(drag_x_);
  }
  return 0;
}

LRESULT EditWindow::OnContextMenu(LPARAM screen_point) {
  HWND hwnd = hwnd_;
  if (!focused_) {
    SetFocus(hwnd_);
  }
  if (From(hwnd) != this) {
    return 0;
  }
  POINT pt{GET_X_LPARAM(screen_point), GET_Y_LPARAM(screen_point)};
  if (screen_point == -1) {  // from the keyboard: the middle of the field
    RECT r;
    GetWindowRect(hwnd_, &r);
    pt = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  HMENU menu = CreatePopupMenu();
  if (!menu) {
    return 0;
  }
  bool read_only = ReadOnly();
  bool password = Password();
  bool selection = model_.has_selection();
  // An empty text counts as fully selected (0, 0 and size 0), which greys Select All.
  bool all_selected = model_.selection_start() == 0 && model_.selection_end() == model_.size();
  auto add = [menu](UINT id, ControlLabel label, bool enabled) {
    AppendMenuA(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), id, GbkLabel(label).c_str());
  };
  add(kMenuUndo, ControlLabel::kUndo, !read_only && model_.CanUndo());
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  add(kMenuCut, ControlLabel::kCut, !read_only && !password && selection);
  add(kMenuCopy, ControlLabel::kCopy, !password && selection);
  add(kMenuPaste, ControlLabel::kPaste, !read_only && IsClipboardFormatAvailable(CF_TEXT));
  add(kMenuDelete, ControlLabel::kDelete, !read_only && selection);
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  add(kMenuSelectAll, ControlLabel::kSelectAll, !all_selected);
  UINT command = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, pt.x,
                     pt.y, 0, hwnd_, nullptr));
  // Destroyed before the liveness check, so the early return does not leak the menu.
  DestroyMenu(menu);
  if (From(hwnd) != this) {
    return 0;  // the menu's loop ran; the field may be gone
  }
  // TPM_RETURNCMD delivers the choice as the return value, with 0 for a dismissed menu. The flags
  // above only greyed items; the editing handlers test read-only, password and selection again, as
  // these may have changed while the menu was open.
  switch (command) {
    case kMenuUndo:
      OnUndo();
      break;
    case kMenuCut:
      OnCut();
      break;
    case kMenuCopy:
      OnCopy();
      break;
    case kMenuPaste:
      OnPaste();
      break;
    case kMenuDelete:
      OnClear();
      break;
    case kMenuSelectAll:
      ChangeSelection([&] { model_.SelectAll(); }, ScrollStep::kJump);
      break;
    default:
      break;
  }
  return 0;
}

// ---- EM_ messages --------------------------------------------------------------------------

LRESULT EditWindow::OnSetSel(WPARAM start_param, LPARAM end_param) {
  // The values are ints: -1 as start keeps the caret and drops the selection; any other
  // negative value, or one past the end, means the end of the text.
  int start = static_cast<int>(start_param);
  int end = static_cast<int>(end_param);
  std::size_t size = model_.size();
  // With 10 bytes of text, (0, -1) selects 0 to 10 and (4, 50) selects 4 to 10. The ends are not
  // sorted: (7, 2) puts the anchor at 7 and the caret at 2.
  auto position = [size](int v) {
    return v < 0 ? size : std::min(static_cast<std::size_t>(v), size);
  };
  ChangeSelection(
      [&] {
        if (start == -1) {
          model_.SetSelection(model_.caret(), model_.caret());
        } else {
          model_.SetSelection(position(start), position(end));
        }
      },
      ScrollStep::kNone);
  return 0;
}

LRESULT EditWindow::OnGetSel(WPARAM start_out, LPARAM end_out) const {
  DWORD start = static_cast<DWORD>(model_.selection_start());
  DWORD end = static_cast<DWORD>(model_.selection_end());
  if (auto* p = reinterpret_cast<DWORD*>(start_out)) {
    *p = start;
  }
  if (auto* p = reinterpret_cast<DWORD*>(end_out)) {
    *p = end;
  }
  // The packed result has 16 bits for each end: 5 and 9 give 0x00090005. Beyond 65,535 it answers
  // -1, but the full values have already been stored through the pointers.
  if (start > 0xFFFF || end > 0xFFFF) {
    return -1;
  }
  return MAKELRESULT(static_cast<WORD>(start), static_cast<WORD>(end));
}

LRESULT EditWindow::OnReplaceSel(WPARAM can_undo, LPCSTR text) {
  // Works in a read-only field too, since the flag restrains the user and not the program. A null
  // text counts as empty and removes the selection.
  Insert(text ? std::string_view(text) : std::string_view(),
         can_undo ? UndoGrouping::kJoin : UndoGrouping::kNone);
  return 0;
}

LRESULT EditWindow::OnSetLimitText(WPARAM limit) {
  // Compared at full WPARAM width before the conversion, so an oversized request becomes the
  // maximum.
  model_.SetLimit(limit > EditModel::kMaxLimit ? EditModel::kMaxLimit
                                               : static_cast<std::size_t>(limit));
  return 0;
}

LRESULT EditWindow::OnScrollCaret() {
  ScrollCaretIntoView(ScrollStep::kJump);
  UpdateCaret();
  return TRUE;
}

LRESULT EditWindow::OnSetMargins(WPARAM which, LPARAM margins) {
  // EC_USEFONTINFO belongs in either half of lParam; as wParam (the rich edit form) it sets
  // both.
  auto width = [this](WORD value) {
    return value == EC_USEFONTINFO ? FontInfoMargin() : static_cast<int>(value);
  };
  // Must be tested first: EC_USEFONTINFO is 0xFFFF and so contains both margin bits. In the other
  // form the halves are independent: both flags with 4 and EC_USEFONTINFO give a left margin of 4
  // and a right one from the font.
  if (which == EC_USEFONTINFO) {
    SetDefaultMargins();
  } else {
    if (which & EC_LEFTMARGIN) {
      left_margin_ = width(LOWORD(static_cast<DWORD_PTR>(margins)));
    }
    if (which & EC_RIGHTMARGIN) {
      right_margin_ = width(HIWORD(static_cast<DWORD_PTR>(margins)));
    }
  }
  ScrollCaretIntoView(ScrollStep::kJump);
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateCaret();
  return 0;
}

LRESULT EditWindow::OnGetMargins() const {
  return MAKELRESULT(static_cast<WORD>(left_margin_), static_cast<WORD>(right_margin_));
}

LRESULT EditWindow::OnSetReadOnly(WPARAM read_only) {
  DWORD style = Style();
  style = read_only ? (style | ES_READONLY) : (style & ~ES_READONLY);
  // The setting is kept in the window style, so a program that reads GWL_STYLE sees it as well.
  SetWindowLongA(hwnd_, GWL_STYLE, static_cast<LONG>(style));
  InvalidateRect(hwnd_, nullptr, TRUE);
  return TRUE;
}

LRESULT EditWindow::OnGetRect(LPARAM rect_out) const {
  if (auto* r = reinterpret_cast<RECT*>(rect_out)) {
    *r = FormatRect();
  }
  return 0;
}

LRESULT EditWindow::OnPosFromChar(WPARAM index) const {
  if (index >= model_.size()) {
    return -1;
  }
  std::size_t pos = model_.FloorBoundary(index);
  return MAKELRESULT(static_cast<WORD>(ClientX(pos)), static_cast<WORD>(FormatRect().top));
}

LRESULT EditWindow::OnCharFromPos(LPARAM point) const {
  std::size_t pos = PosFromClientX(GET_X_LPARAM(point));
  // The high word is the line number, which is 0 in a single line. The low word can hold no more
  // than 65,535, so later positions are reported as that.
  return MAKELRESULT(static_cast<WORD>(std::min<std::size_t>(pos, 0xFFFF)), 0);
}

LRESULT EditWindow::OnNcCalcSize(WPARAM wparam, LPARAM lparam) {
  LRESULT result = DefWindowProcA(hwnd_, WM_NCCALCSIZE, wparam, lparam);
  if (lparam != 0 && BorderInClient()) {
    RECT* client = wparam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0]
                          : reinterpret_cast<RECT*>(lparam);
    const int border = GetSystemMetricsForDpi(SM_CXBORDER, GetDpiForWindow(hwnd_));
    InflateRect(client, border, border);
  }
  return result;
}

// ---- The window procedure ------------------------------------------------------------------

namespace {

LRESULT OnNcCreate(HWND hwnd, WPARAM wparam, LPARAM lparam) {
  const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
  if (!create || (static_cast<DWORD>(create->style) & ES_MULTILINE)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return FALSE;
  }
  auto* edit = new EditWindow(hwnd);
  SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(edit));
  // The text lives in the control alone (OnCreate takes it), not also as the window's own
  // text: once the control is gone (WM_NCDESTROY) no copy of it is left to answer WM_GETTEXT.
  CREATESTRUCTA without_text = *create;
  without_text.lpszName = nullptr;
  LRESULT result =
      EditWindow::From(hwnd) == edit
          ? DefWindowProcA(hwnd, WM_NCCREATE, wparam, reinterpret_cast<LPARAM>(&without_text))
          : FALSE;
  if (!result) {
    SetWindowLongPtrA(hwnd, 0, 0);
    delete edit;
  }
  return result;
}

// Whatever the owner did to the client area in WM_NCCALCSIZE, a point outside it is frame,
// never text: a click there must not place the caret.
LRESULT OnNcHitTest(HWND hwnd, WPARAM wparam, LPARAM lparam) {
  // The default answer comes first, so the existing frame parts keep their own codes and only
  // HTCLIENT is checked again.
  LRESULT hit = DefWindowProcA(hwnd, WM_NCHITTEST, wparam, lparam);
  if (hit != HTCLIENT) {
    return hit;
  }
  POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  ScreenToClient(hwnd, &p);
  RECT client{};
  GetClientRect(hwnd, &client);
  return PtInRect(&client, p) ? HTCLIENT : HTBORDER;
}

}  // namespace

LRESULT CALLBACK EditWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    return OnNcCreate(hwnd, wparam, lparam);
  }
  EditWindow* edit = EditWindow::From(hwnd);
  if (!edit) {
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
  switch (msg) {
    case WM_NCDESTROY:
      SetWindowLongPtrA(hwnd, 0, 0);
      delete edit;
      break;
    case WM_DESTROY:
      if (GetFocus() == hwnd) {
        if (host::Host* host = PlatformHost()) {
          host->StopTextInput();
        }
      }
      break;
    case WM_CREATE:
      return edit->OnCreate(reinterpret_cast<const CREATESTRUCTA*>(lparam));
    case WM_SETTEXT:
      return edit->OnSetText(reinterpret_cast<LPCSTR>(lparam));
    case WM_GETTEXT:
      return edit->OnGetText(wparam, reinterpret_cast<LPSTR>(lparam));
    case WM_GETTEXTLENGTH:
      return edit->OnGetTextLength();
    case WM_SETFONT:
      return edit->OnSetFont(reinterpret_cast<HFONT>(wparam), LOWORD(lparam));
    case WM_GETFONT:
      return edit->OnGetFont();
    case WM_PAINT:
      return edit->OnPaint();
    case WM_ERASEBKGND:
      return edit->OnEraseBackground(reinterpret_cast<HDC>(wparam));
    case WM_SIZE:
      return edit->OnSize();
    case WM_ENABLE:
      return edit->OnEnable();
    case WM_SETFOCUS:
      return edit->OnSetFocus();
    case WM_KILLFOCUS:
      return edit->OnKillFocus();
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_NCHITTEST:
      return OnNcHitTest(hwnd, wparam, lparam);
    case WM_NCCALCSIZE:
      return edit->OnNcCalcSize(wparam, lparam);
    case WM_KEYDOWN:
      edit->OnKeyDown(wparam);
      // Enter, Esc and Tab are answered 1, as Windows' control answers them (a dialog's keys,
      // which one line does not take as text); every other key 0.
      return wparam == VK_RETURN || wparam == VK_ESCAPE || wparam == VK_TAB ? 1 : 0;
    case WM_SYSKEYDOWN:
      if (edit->OnSysKeyDown(wparam, lparam)) {
        return 0;
      }
      break;
    case WM_CHAR:
      edit->OnChar(wparam);
      return 1;  // Windows' control answers every character 1, taken or not
    case WM_IME_CHAR:
      return edit->OnImeChar(wparam);
    case WM_IME_COMPOSITION:
      if (lparam & user::kCompositionString) {
        return edit->OnComposition(user::State().composition);
      }
      break;
    case WM_LBUTTONDOWN:
      return edit->OnLButtonDown(wparam, lparam);
    case WM_LBUTTONDBLCLK:
      return edit->OnLButtonDblClk(lparam);
    case WM_MOUSEMOVE:
      return edit->OnMouseMove(lparam);
    case WM_LBUTTONUP:
      return edit->OnLButtonUp();
    case WM_CAPTURECHANGED:
      return edit->OnCaptureChanged(reinterpret_cast<HWND>(lparam));
    case WM_TIMER:
      return edit->OnTimer(wparam);
    case WM_CONTEXTMENU:
      return edit->OnContextMenu(lparam);
    case WM_CUT:
      return edit->OnCut();
    case WM_COPY:
      return edit->OnCopy();
    case WM_PASTE:
      return edit->OnPaste();
    case WM_CLEAR:
      return edit->OnClear();
    case WM_UNDO:
    case EM_UNDO:
      return edit->OnUndo();
    case EM_CANUNDO:
      return edit->OnCanUndo();
    case EM_EMPTYUNDOBUFFER:
      return edit->OnEmptyUndoBuffer();
    case EM_SETSEL:
      return edit->OnSetSel(wparam, lparam);
    case EM_GETSEL:
      return edit->OnGetSel(wparam, lparam);
    case EM_GETCARETINDEX:
      return edit->OnGetCaretIndex();
    case EM_REPLACESEL:
      return edit->OnReplaceSel(wparam, reinterpret_cast<LPCSTR>(lparam));
    case EM_SETLIMITTEXT:
      return edit->OnSetLimitText(wparam);
    case EM_GETLIMITTEXT:
      return edit->OnGetLimitText();
    case EM_SCROLLCARET:
      return edit->OnScrollCaret();
    case EM_SETMARGINS:
      return edit->OnSetMargins(wparam, lparam);
    case EM_GETMARGINS:
      return edit->OnGetMargins();
    case EM_SETREADONLY:
      return edit->OnSetReadOnly(wparam);
    case EM_GETRECT:
      return edit->OnGetRect(lparam);
    case EM_POSFROMCHAR:
      return edit->OnPosFromChar(wparam);
    case EM_CHARFROMPOS:
      return edit->OnCharFromPos(lparam);
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace user

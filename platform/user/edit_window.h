// The state of one "EDIT" window: its text model plus what only a window has (font, margins,
// horizontal scroll, where the characters stand, focus and mouse tracking).
//
// Internal to the edit control. edit.cc holds the window procedure and the input handlers;
// edit_view.cc measures, scrolls and paints.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "user/edit_model.h"
#include "win32/win32.h"

namespace user {

// How far the text scrolls when the caret leaves the view: typing and keys jump ahead so the
// next characters need no scroll; dragging moves just far enough to show the caret; EM_SETSEL
// does not scroll (EM_SCROLLCARET does).
enum class ScrollStep { kJump, kMinimal, kNone };

class EditWindow {
 public:
  explicit EditWindow(HWND hwnd) : hwnd_(hwnd) {}
  static EditWindow* From(HWND hwnd);

  // ---- Messages (edit.cc) ----
  LRESULT OnCreate(const CREATESTRUCTA* create);
  LRESULT OnSetText(LPCSTR text);
  LRESULT OnGetText(WPARAM size, LPSTR buffer) const;
  LRESULT OnGetTextLength() const { return static_cast<LRESULT>(model_.size()); }
  LRESULT OnSetFont(HFONT font, BOOL redraw);
  LRESULT OnGetFont() const { return reinterpret_cast<LRESULT>(font_); }
  LRESULT OnSetFocus();
  LRESULT OnKillFocus();
  LRESULT OnSize();
  LRESULT OnKeyDown(WPARAM key);
  // Alt+Backspace undoes; false for every other system key (DefWindowProcA has them).
  bool OnSysKeyDown(WPARAM key, LPARAM flags);
  LRESULT OnChar(WPARAM ch);
  LRESULT OnImeChar(WPARAM ch);
  LRESULT OnLButtonDown(WPARAM keys, LPARAM point);
  LRESULT OnLButtonDblClk(LPARAM point);
  LRESULT OnMouseMove(LPARAM point);
  LRESULT OnLButtonUp();
  LRESULT OnCaptureChanged(HWND new_capture);
  LRESULT OnTimer(WPARAM id);
  LRESULT OnContextMenu(LPARAM screen_point);
  LRESULT OnCut();
  LRESULT OnCopy() const;
  LRESULT OnPaste();
  LRESULT OnClear();
  LRESULT OnUndo();
  LRESULT OnCanUndo() const { return model_.CanUndo() ? TRUE : FALSE; }
  LRESULT OnEmptyUndoBuffer();
  LRESULT OnSetSel(WPARAM start, LPARAM end);
  LRESULT OnGetSel(WPARAM start_out, LPARAM end_out) const;
  // The end of the selection the caret stands at, as EM_GETSEL counts.
  LRESULT OnGetCaretIndex() const { return static_cast<LRESULT>(model_.caret()); }
  LRESULT OnReplaceSel(WPARAM can_undo, LPCSTR text);
  LRESULT OnSetLimitText(WPARAM limit);
  LRESULT OnGetLimitText() const { return static_cast<LRESULT>(model_.limit()); }
  LRESULT OnScrollCaret();
  LRESULT OnSetMargins(WPARAM which, LPARAM margins);
  LRESULT OnGetMargins() const;
  LRESULT OnSetReadOnly(WPARAM read_only);
  LRESULT OnGetRect(LPARAM rect_out) const;
  LRESULT OnPosFromChar(WPARAM index) const;
  LRESULT OnCharFromPos(LPARAM point) const;
  LRESULT OnEnable();
  // The input method's composition (GBK) changed: it is shown at the caret, underlined, and
  // stays out of the text until the input method commits it as typed characters.
  LRESULT OnComposition(const std::string& gbk);

  // ---- Drawing (edit_view.cc) ----
  LRESULT OnPaint();
  LRESULT OnEraseBackground(HDC dc);
  // The frame computation, with a border drawn in the client area given back to it.
  LRESULT OnNcCalcSize(WPARAM wparam, LPARAM lparam);

 private:
  // ---- Editing (edit.cc) ----
  DWORD Style() const { return static_cast<DWORD>(GetWindowLongA(hwnd_, GWL_STYLE)); }
  bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }
  bool Password() const { return (Style() & ES_PASSWORD) != 0; }
  void Notify(WORD code) const;
  // Text the user enters (typing, paste, EM_REPLACESEL): limited, and without ES_AUTOHSCROLL
  // also cut to what fits the field's width.
  void Insert(std::string_view text, UndoGrouping grouping);
  // Shows the result of an edit: remeasures, scrolls, repaints what changed, notifies.
  void AfterEdit(const EditResult& result);
  // Applies a change of caret or selection and repaints the part that changed.
  template <typename Change>
  void ChangeSelection(Change change, ScrollStep step);
  void Backspace();
  // Delete with its modifiers: Shift cuts (or takes the character before the caret), Ctrl
  // deletes to the end of the line, both together do nothing.
  void DeleteKey();
  bool CopyToClipboard() const;
  // The clipboard's text, made fit for one line (SingleLineGbk).
  std::string ClipboardText() const;
  void DragTo(int client_x);
  void EndDrag();
  // The control characters that are commands (Backspace, Ctrl+C, V, X, Z) when they
  // arrive as WM_CHAR without their key; true when ch was one.
  bool RunControlCharacter(unsigned ch);

  // ---- View (edit_view.cc) ----
  HFONT CurrentFont() const;
  void Remeasure();
  void MeasureEdit(const EditResult& result);
  // x of each byte inside piece, measured on its own (entry 0 is 0, the last its width; a
  // trail byte stands where its lead byte does).
  std::vector<int> MeasurePiece(HDC dc, std::string_view piece) const;
  // Splits [from, end) of the text into runs, measured from x on, and appends them.
  void AppendRuns(HDC dc, std::size_t from, std::size_t end, std::int64_t x,
                  std::vector<std::size_t>& starts, std::vector<std::int64_t>& xs) const;
  // The positions of one run, measured again when they are not at hand.
  const std::vector<int>& RunPositions(std::size_t run) const;
  // The run's cached positions, or nullptr.
  std::vector<int>* CachedRun(std::size_t run) const;
  void ForgetRunPositions() const;
  std::size_t RunOf(std::size_t pos) const;
  std::int64_t TextWidth() const { return run_x_.back(); }
  // The x of the boundary at pos in text coordinates (0 at the start of the text).
  std::int64_t TextX(std::size_t pos) const;
  // The first byte whose x is greater than x (UpperBound) or not less than x (LowerBound);
  // one past the text's size when there is none.
  std::size_t UpperBound(std::int64_t x) const { return Bound(x, true); }
  std::size_t LowerBound(std::int64_t x) const { return Bound(x, false); }
  std::size_t Bound(std::int64_t x, bool upper) const;
  // Where the text stands (EM_GETRECT): the client area less the inset and the margins, one
  // line high.
  RECT FormatRect() const;
  // How far the formatting rectangle stands in from the client area's edges: one pixel inside
  // a sunken edge, a border and a pixel more inside a border drawn in the client area.
  int Inset() const;
  // WS_BORDER without a sunken edge: the control draws its border inside its client area, as
  // the system's control does, instead of leaving it a window border.
  bool BorderInClient() const {
    return (Style() & WS_BORDER) && !(GetWindowLongA(hwnd_, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  }
  void PaintBorder(HDC dc) const;
  int ClientX(std::size_t pos) const;
  std::size_t PosFromClientX(int x) const;
  // Scrolls so the caret is in view; true (and everything invalidated) when it scrolled.
  bool ScrollCaretIntoView(ScrollStep step);
  void InvalidateRange(std::size_t from, std::size_t to);
  // From the character at from to text_right (an x in text coordinates).
  void InvalidateFrom(std::size_t from, std::int64_t text_right);
  void UpdateCaret();
  bool SelectionShown() const;
  std::string DisplayText(std::size_t from, std::size_t to) const;
  HBRUSH PrepareColors(HDC dc) const;
  // The margin EC_USEFONTINFO gives: one pixel at 96 DPI, scaled with the window's DPI.
  int FontInfoMargin() const;
  // The composition at the caret, inside clip.
  void PaintComposition(HDC dc, const RECT& clip);
  void SetDefaultMargins();
  std::size_t FitToWidth(std::string_view piece) const;
  // The caret's width: one pixel at 96 DPI, scaled with the window's DPI.
  int CaretWidth() const;

  HWND hwnd_;
  HWND notify_parent_ = nullptr;  // the parent given at creation: EN_ notifications go there
  EditModel model_;
  HFONT font_ = nullptr;  // nullptr: the system font
  int line_height_ = 16;
  int average_char_width_ = 8;
  int left_margin_ = 0;
  int right_margin_ = 0;
  std::int64_t scroll_x_ = 0;  // pixels of text scrolled out to the left
  // Where the characters stand, kept per run of about a couple of hundred bytes rather than
  // per byte, so a text of tens of megabytes costs a small fraction of its size: run i covers
  // the bytes [run_start_[i], run_start_[i + 1]) and starts at x run_x_[i]; the last entry
  // of each is the text's size and width. 64-bit, since a long text is wider than an int.
  std::vector<std::size_t> run_start_{0};
  std::vector<std::int64_t> run_x_{0};
  // The positions inside the runs used last (the caret's, the painted ones), relative to
  // their run's start: what typing, painting and hit-testing ask again and again.
  struct RunCache {
    std::size_t run = SIZE_MAX;
    std::vector<int> x;
  };
  mutable std::array<RunCache, 4> run_cache_;
  mutable std::size_t next_cache_ = 0;
  bool focused_ = false;
  std::string composition_;  // GBK, shown at the caret; empty without a composition
  bool dragging_ = false;
  int drag_x_ = 0;
  bool drag_timer_ = false;
  unsigned char pending_lead_ = 0;  // a GBK lead byte waiting for its trail byte
  // A key handled as a command on WM_KEYDOWN (Backspace, Ctrl+letter) comes again as its
  // control character through TranslateMessage; that one WM_CHAR is skipped.
  int handled_char_ = -1;
};

}  // namespace user

// The state of one "EDIT" window: its text model plus what only a window has (font, margins,
// horizontal scroll, the x position of every character, focus and mouse tracking).
//
// Internal to the edit control. edit.cc holds the window procedure and the input handlers;
// edit_view.cc measures, scrolls and paints.
#pragma once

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

  // ---- Drawing (edit_view.cc) ----
  LRESULT OnPaint();
  LRESULT OnEraseBackground(HDC dc);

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
  // x of each boundary inside piece, measured on its own (entry 0 is 0, the last its width).
  std::vector<int> MeasurePiece(HDC dc, std::string_view piece) const;
  RECT FormatRect() const;
  int ClientX(std::size_t pos) const;
  std::size_t PosFromClientX(int x) const;
  // Scrolls so the caret is in view; true (and everything invalidated) when it scrolled.
  bool ScrollCaretIntoView(ScrollStep step);
  void InvalidateRange(std::size_t from, std::size_t to);
  // From the character at from to text_right (an x in text coordinates).
  void InvalidateFrom(std::size_t from, int text_right);
  void UpdateCaret();
  bool SelectionShown() const;
  std::string DisplayText(std::size_t from, std::size_t to) const;
  HBRUSH PrepareColors(HDC dc) const;
  // The margin EC_USEFONTINFO gives with the current font.
  int FontInfoMargin() const;
  void SetDefaultMargins();
  std::size_t FitToWidth(std::string_view piece) const;

  HWND hwnd_;
  EditModel model_;
  HFONT font_ = nullptr;  // nullptr: the system font
  int line_height_ = 16;
  int average_char_width_ = 8;
  int left_margin_ = 0;
  int right_margin_ = 0;
  int scroll_x_ = 0;       // pixels of text scrolled out to the left
  std::vector<int> x_{0};  // x_[i]: left edge of the character starting at byte i
  bool focused_ = false;
  bool dragging_ = false;
  int drag_x_ = 0;
  bool drag_timer_ = false;
  unsigned char pending_lead_ = 0;  // a GBK lead byte waiting for its trail byte
  // A key handled as a command on WM_KEYDOWN (Backspace, Ctrl+letter) comes again as its
  // control character through TranslateMessage; that one WM_CHAR is skipped.
  int handled_char_ = -1;
};

}  // namespace user

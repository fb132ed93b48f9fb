// A window built from a window entry of the form description: the window's own unit and its
// controls in list order, the window procedure that hands notifications back to the
// controls, the focus and Tab order, the keys table and closing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "form/form_description.h"
#include "kinds/control.h"
#include "kinds/window_kind.h"
#include "win32/win32.h"

namespace varnelo::runtime {

class FormWindow {
 public:
  // Creates the window hidden, then each control hidden, then sets the controls' z-order in
  // list order (the first on top). Returns nullptr with *error set (UTF-8) when a create
  // operation fails; nothing is left behind then.
  static std::unique_ptr<FormWindow> Build(const form::WindowEntry& entry, std::string* error);
  ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  HWND hwnd() const { return own_ ? own_->hwnd() : nullptr; }
  bool destroyed() const { return destroyed_; }

  // Shows each visible control without activating it, then the window (SW_SHOW), which
  // becomes active and puts the focus on its first tab stop.
  void Show();

  // The window's keyboard handling of a key message aimed at the window or one of its
  // controls, before the focused control sees it: Tab and Shift+Tab move along the tab
  // stops, Enter presses a default push button (or moves the focus when EnterMovesFocus),
  // Esc sends the close request the close box sends. Only presses without Ctrl, Shift or
  // Alt count, Shift+Tab excepted, and a key that the focused control takes itself is left
  // to it. True when the key was handled here. The window may be gone on return.
  bool HandleKey(const MSG& msg);

  // The control whose window hwnd is (or lies inside), or nullptr.
  Control* ControlFor(HWND hwnd) const;

 private:
  // Tells assistive technology which caption names each field.
  void NameFieldsByCaptions();
  enum class Direction { kForward, kBackward };

  explicit FormWindow(const form::WindowEntry& entry) : entry_(entry) {}
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

  // The tab stops in Tab order: by TabOrder, and among equal values the unit later in the
  // list first.
  std::vector<Control*> TabStops() const;
  static bool CanTakeFocusNow(const Control& control);
  void FocusFirst();
  void RestoreFocus();
  void MoveFocus(Direction direction);
  void PressEnter(Control* focused);

  const form::WindowEntry& entry_;
  std::unique_ptr<WindowControl> own_;
  std::vector<std::unique_ptr<Control>> controls_;  // list order
  HFONT font_ = nullptr;        // WM_SETFONT, kept for WM_GETFONT as a dialog keeps it
  HWND saved_focus_ = nullptr;  // the control that had the focus when the window lost it
  bool destroyed_ = false;
};

}  // namespace varnelo::runtime

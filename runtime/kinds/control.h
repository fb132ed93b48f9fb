// A unit at run time: its description, its window, and what the main window hands back to
// it (command notifications, colour requests). Each kind derives its own control and keeps
// its GDI objects there, released when the control is. The kinds that paint themselves in a
// child window of a private class derive PaintedControl, and share its window procedure and
// the creation of that window.
#pragma once

#include <optional>

#include "form/form_description.h"
#include "win32/win32.h"

namespace varnelo::runtime {

class Control {
 public:
  explicit Control(const form::Unit& unit) : unit_(unit) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const form::Unit& unit() const { return unit_; }
  HWND hwnd() const { return hwnd_; }
  void set_hwnd(HWND hwnd) { hwnd_ = hwnd; }

  // A WM_COMMAND notification code from this control's window.
  virtual void OnCommand(WORD code) {}
  // WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC for this control's window: the brush, or nullopt to
  // leave the request to the default handling.
  virtual std::optional<LRESULT> OnCtlColor(HDC dc) { return std::nullopt; }

  // Raises one of the unit's events: the handler bound to it in the event list, if any, is
  // called and waited for.
  void Raise(int event) const;

  // The window's DPI changed: the control takes its rectangle at dpi (and its kind its fonts
  // and pictures at dpi).
  virtual void Rescale(UINT dpi);

 private:
  const form::Unit& unit_;
  HWND hwnd_ = nullptr;
};

// The unit's rectangle at dpi, in its window's client coordinates: Left, Top, Width and
// Height each scaled from 96 DPI with MulDiv.
RECT UnitRectAt(const form::Unit& unit, UINT dpi);

// The control a window procedure of a private class or a subclass stored in GWLP_USERDATA.
inline Control* ControlOf(HWND hwnd) {
  return reinterpret_cast<Control*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

// A control whose child window is of one of the runtime's private classes, painted by the
// control itself.
class PaintedControl : public Control {
 public:
  using Control::Control;

  // Answers WM_PAINT: BeginPaint, the drawing, EndPaint.
  virtual void Paint() = 0;
};

// The window procedure of the private classes of painted controls: WM_NCCREATE ties the
// window to the PaintedControl handed as the creation parameter, WM_PAINT goes to its Paint,
// WM_NCDESTROY unties them, and everything else is the default window procedure's.
LRESULT CALLBACK PaintedControlProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// Creates the child window of control, of the private class class_name (registered with
// PaintedControlProc), at the unit's place and size at dpi with the unit's id as its child
// id, and styled WS_CHILD | WS_CLIPSIBLINGS | style. nullptr when the platform refuses it.
HWND CreatePaintedChild(PaintedControl& control, DWORD ex_style, const char* class_name,
                        const char* text, DWORD style, HWND parent, UINT dpi);

}  // namespace varnelo::runtime

// A unit at run time: its description, its window, and what the main window hands back to
// it (command notifications, colour requests). Each kind derives its own control and keeps
// its GDI objects there, released when the control is.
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

 private:
  const form::Unit& unit_;
  HWND hwnd_ = nullptr;
};

// The control a window procedure of a private class or a subclass stored in GWLP_USERDATA.
inline Control* ControlOf(HWND hwnd) {
  return reinterpret_cast<Control*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

}  // namespace varnelo::runtime

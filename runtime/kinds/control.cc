// Event delivery: the runtime looks the event up in the unit's event list and calls the
// handler with no arguments; what it might return is not looked at. Also the window
// procedure and window creation shared by the painted controls.
#include "kinds/control.h"

#include "dpi.h"
#include "system_text.h"

namespace varnelo::runtime {

void Control::Raise(int event) const {
  form::Handler handler = unit_.HandlerFor(event);
  if (handler != nullptr) handler();
}

RECT UnitRectAt(const form::Unit& unit, UINT dpi) {
  const int left = ScaleToDpi(unit.left, dpi);
  const int top = ScaleToDpi(unit.top, dpi);
  return RECT{left, top, left + ScaleToDpi(unit.width, dpi), top + ScaleToDpi(unit.height, dpi)};
}

void Control::Rescale(UINT dpi) {
  const RECT r = UnitRectAt(unit_, dpi);
  SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK PaintedControlProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    auto* control = static_cast<PaintedControl*>(CreationParam(lparam));
    control->set_hwnd(hwnd);
    // Stored as a Control*, which is what ControlOf reads back.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(static_cast<Control*>(control)));
  }
  auto* control = static_cast<PaintedControl*>(ControlOf(hwnd));
  switch (msg) {
    case WM_PAINT:
      if (control != nullptr) {
        control->Paint();
        return 0;
      }
      break;
    case WM_NCDESTROY:
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      break;
  }
  return DefaultWindowProc(hwnd, msg, wparam, lparam);
}

HWND CreatePaintedChild(PaintedControl& control, DWORD ex_style, const char* class_name,
                        const char* text, DWORD style, HWND parent, UINT dpi) {
  const form::Unit& unit = control.unit();
  const RECT r = UnitRectAt(unit, dpi);
  return CreateTextWindow(ex_style, class_name, text, WS_CHILD | WS_CLIPSIBLINGS | style, r.left,
                          r.top, r.right - r.left, r.bottom - r.top, parent,
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(unit.id)), &control);
}

}  // namespace varnelo::runtime

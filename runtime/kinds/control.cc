// Event delivery: the runtime looks the event up in the unit's event list and calls the
// handler with no arguments; what it might return is not looked at. Also the window
// procedure and window creation shared by the painted controls.
#include "kinds/control.h"

namespace varnelo::runtime {

void Control::Raise(int event) const {
  form::Handler handler = unit_.HandlerFor(event);
  if (handler != nullptr) handler();
}

LRESULT CALLBACK PaintedControlProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lparam);
    auto* control = static_cast<PaintedControl*>(cs->lpCreateParams);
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
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

HWND CreatePaintedChild(PaintedControl& control, DWORD ex_style, const char* class_name,
                        const char* text, DWORD style, HWND parent) {
  const form::Unit& unit = control.unit();
  return CreateWindowExA(ex_style, class_name, text, WS_CHILD | WS_CLIPSIBLINGS | style, unit.left,
                         unit.top, unit.width, unit.height, parent,
                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(unit.id)),
                         GetModuleHandleA(nullptr), &control);
}

}  // namespace varnelo::runtime

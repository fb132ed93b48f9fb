// The kind `Button`: the system "BUTTON" push button. The platform draws it, its label and
// its focus rectangle; a click (mouse, or Space while it has the focus) arrives as
// BN_CLICKED at the main window, which hands it back here, and the button raises Click.
// A button is a default push button only while its window has BS_DEFPUSHBUTTON.
#include "kinds/kinds.h"
#include "kinds/unit_gdi.h"
#include "system_text.h"

namespace varnelo::runtime {
namespace {

class ButtonControl : public Control {
 public:
  ButtonControl(const form::Unit& unit, UINT dpi) : Control(unit), font_(settings().font, dpi) {}

  const form::ButtonSettings& settings() const {
    return std::get<form::ButtonSettings>(unit().settings);
  }

  void OnCommand(WORD code) override {
    if (code == BN_CLICKED) Raise(form::events::kButtonClick);
  }

  HFONT font() const { return font_.get(); }

  void Rescale(UINT dpi) override {
    font_.Remake(settings().font, dpi);
    SendMessageA(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    Control::Rescale(dpi);
  }

 private:
  UnitFont font_;
};

DWORD ButtonStyleFor(const form::ButtonSettings& s) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | BS_MULTILINE;
  style |= s.button_type == form::ButtonType::kDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  switch (s.alignment) {
    case form::HAlign::kLeft:
      style |= BS_LEFT;
      break;
    case form::HAlign::kCenter:
      style |= BS_CENTER;
      break;
    case form::HAlign::kRight:
      style |= BS_RIGHT;
      break;
  }
  switch (s.vertical_alignment) {
    case form::VAlign::kTop:
      style |= BS_TOP;
      break;
    case form::VAlign::kCenter:
      style |= BS_VCENTER;
      break;
    case form::VAlign::kBottom:
      style |= BS_BOTTOM;
      break;
  }
  return style;
}

}  // namespace

CreateResult CreateButton(const CreateArgs& args) {
  const form::Unit& unit = args.unit;
  auto control = std::make_unique<ButtonControl>(unit, args.dpi);
  const RECT r = UnitRectAt(unit, args.dpi);
  HWND hwnd = CreateTextWindow(0, WC_BUTTONA, control->settings().text.c_str(),
                               ButtonStyleFor(control->settings()) | args.common_style, r.left,
                               r.top, r.right - r.left, r.bottom - r.top, args.parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(unit.id)), nullptr);
  if (hwnd == nullptr) return {nullptr, "the platform refused to create its BUTTON window"};
  control->set_hwnd(hwnd);
  SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(control->font()), TRUE);
  return {std::move(control), ""};
}

bool ButtonIsDefault(const Control& control) {
  const DWORD style = static_cast<DWORD>(GetWindowLongA(control.hwnd(), GWL_STYLE));
  return (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

}  // namespace varnelo::runtime

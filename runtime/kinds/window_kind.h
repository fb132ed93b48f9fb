// The kind `window`: the form's top-level window built from the window's own unit.
//
// Styles come from the settings (a fixed frame with caption and system menu, no minimize or
// maximize box here: 0x02C80000); the window is centred on the primary display with
// truncating division, so it stands at a negative x on a screen narrower than it; its outer
// size is exactly Width by Height; its icons come from DEFAULT_ICON (32 large, 16 small).
// Its class redraws on width and height changes, reports double-clicks, has the arrow and no
// brush: the window fills its client area with BackColor on every paint.
#pragma once

#include "form/form_description.h"
#include "kinds/control.h"
#include "kinds/unit_gdi.h"

namespace varnelo::runtime {

inline constexpr char kFormWindowClass[] = "VarneloForm";

class WindowControl : public Control {
 public:
  explicit WindowControl(const form::Unit& unit);
  ~WindowControl() override;

  const form::WindowSettings& settings() const {
    return std::get<form::WindowSettings>(unit().settings);
  }
  // WM_PAINT of the window: the client area in BackColor.
  void Paint();

  HICON big_icon = nullptr;
  HICON small_icon = nullptr;

 private:
  Brush back_brush_;
};

// The window styles the settings ask for.
DWORD WindowStyleFor(const form::WindowSettings& settings);
DWORD WindowExStyleFor(const form::WindowSettings& settings);

}  // namespace varnelo::runtime

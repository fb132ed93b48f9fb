// The kind `window`: the form's top-level window built from the window's own unit.
//
// Styles come from the settings (a fixed frame with caption and system menu, no minimize or
// maximize box here: 0x02C80000); the window is centred on the primary display with
// truncating division, so it stands at a negative x on a screen narrower than it; its outer
// size is exactly Width by Height; its icons come from DEFAULT_ICON (32 large, 16 small).
// Its class redraws on width and height changes, reports double-clicks, has the arrow and no
// brush: the window fills its client area with BackColor on every paint.
//
// At another DPI than 96 the window keeps its layout: its client area is the one Width by
// Height leaves inside the frame of 96 DPI, scaled with MulDiv, inside the frame of the
// window's DPI; it is centred at that size; its icons are of the DPI's icon sizes and its
// font is DEFAULT_GUI_FONT's face at the DPI. When the DPI changes (WM_DPICHANGED) the
// window takes that size at the corner the system suggests.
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

  // The window's outer size at dpi.
  SIZE SizeAt(UINT dpi) const;
  // Gives the window its icons and font at dpi (WM_SETICON, WM_SETFONT); false, with nothing
  // changed, when the icon the settings name cannot be loaded.
  bool TakeIconsAndFont(UINT dpi);
  // WM_DPICHANGED: the size at dpi with its top-left corner at the suggested one's, then the
  // icons and font at dpi.
  void MoveToDpi(UINT dpi, const RECT& suggested);

  HICON big_icon = nullptr;
  HICON small_icon = nullptr;

 private:
  Brush back_brush_;
  HFONT font_ = nullptr;  // DEFAULT_GUI_FONT's face at the window's DPI
  bool font_owned_ = false;
};

// The window styles the settings ask for.
DWORD WindowStyleFor(const form::WindowSettings& settings);
DWORD WindowExStyleFor(const form::WindowSettings& settings);

}  // namespace varnelo::runtime

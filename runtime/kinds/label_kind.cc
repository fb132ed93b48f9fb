// The kind `Label`: a caption drawn by the runtime in a child window of a private class
// (redrawn whole on width and height changes, double-clicks reported, the arrow, no brush).
//
// Painting fills the region to be painted with BackColor, then draws the window text in
// TextColor with the unit's font (DEFAULT_GUI_FONT when it has none) and a transparent
// background, as DrawText lays it out for the alignment: for a left-aligned, vertically
// centred single line that is DT_NOCLIP | DT_SINGLELINE | DT_VCENTER (0x124), prefix
// processing left on. A label never takes the keyboard focus.
#include "accessible.h"
#include "kinds/kinds.h"
#include "kinds/unit_gdi.h"
#include "system_text.h"
#include "window_classes.h"

namespace varnelo::runtime {
namespace {

constexpr char kLabelClass[] = "VarneloLabel";

class LabelControl : public PaintedControl {
 public:
  LabelControl(const form::Unit& unit, UINT dpi)
      : PaintedControl(unit), back_brush_(settings().back_color), font_(settings().font, dpi) {}

  const form::LabelSettings& settings() const {
    return std::get<form::LabelSettings>(unit().settings);
  }

  void Rescale(UINT dpi) override {
    font_.Remake(settings().font, dpi);
    PaintedControl::Rescale(dpi);
  }

  void Paint() override {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    if (dc == nullptr) return;
    if (!IsRectEmpty(&ps.rcPaint)) {
      RECT r;
      GetClientRect(hwnd(), &r);
      // The DC is clipped to the update region, so this fills just the region.
      FillRect(dc, &r, back_brush_.get());
      std::string text = WindowText(hwnd());
      if (!text.empty()) {
        HGDIOBJ old_font = SelectObject(dc, font_.get());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorValue(settings().text_color));
        const auto& s = settings();
        DrawGbkText(dc, text, &r, DrawTextFormat(s.alignment, s.vertical_alignment, s.word_wrap));
        SelectObject(dc, old_font);
      }
    }
    EndPaint(hwnd(), &ps);
  }

 private:
  Brush back_brush_;
  UnitFont font_;
};

}  // namespace

CreateResult CreateLabel(const CreateArgs& args) {
  constexpr UINT kClassStyle = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  if (!EnsureWindowClass(kLabelClass, &PaintedControlProc, kClassStyle)) {
    return {nullptr, "the platform refused to register the label class"};
  }
  const form::Unit& unit = args.unit;
  auto control = std::make_unique<LabelControl>(unit, args.dpi);
  HWND hwnd = CreatePaintedChild(*control, 0, kLabelClass, control->settings().text.c_str(),
                                 args.common_style, args.parent, args.dpi);
  if (hwnd == nullptr) return {nullptr, "the platform refused to create its window"};
  DescribeAccessible(hwnd, {AccessibleRole::kStaticText, "", nullptr});
  return {std::move(control), ""};
}

}  // namespace varnelo::runtime

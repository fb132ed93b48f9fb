// The kind `TransLabel`: a transparent label, the banner. A child window with
// WS_EX_TRANSPARENT, whose class has no brush: nothing is erased beneath it, the main window
// paints its background under it and the controls beneath it are painted before it, so only
// its letters cover what lies below.
//
// The font is made for each paint from the unit's font record, with the character set,
// output and clip precision, quality and pitch forced to DEFAULT_CHARSET,
// OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY and DEFAULT_PITCH | FF_DONTCARE
// whatever the record says, at the window's DPI, and released when the paint ends;
// DEFAULT_GUI_FONT's face at that DPI stands in when no font can be made. An empty text
// draws nothing.
#include "accessible.h"
#include "dpi.h"
#include "kinds/kinds.h"
#include "kinds/unit_gdi.h"
#include "system_text.h"
#include "window_classes.h"

namespace varnelo::runtime {
namespace {

constexpr char kTransLabelClass[] = "VarneloTransLabel";

class TransLabelControl : public PaintedControl {
 public:
  explicit TransLabelControl(const form::Unit& unit) : PaintedControl(unit) {}

  const form::TransLabelSettings& settings() const {
    return std::get<form::TransLabelSettings>(unit().settings);
  }

  void Paint() override {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    if (dc == nullptr) return;
    RECT r;
    GetClientRect(hwnd(), &r);
    std::string text = WindowText(hwnd());
    if (!text.empty()) {
      HFONT made = MakeFont();
      if (made == nullptr) made = DefaultGuiFontAt(DpiOf(hwnd()));
      HGDIOBJ old_font = SelectObject(dc, made);
      SetBkMode(dc, TRANSPARENT);
      const auto& s = settings();
      SetTextColor(dc, ColorValue(s.text_color));
      DrawGbkText(dc, text, &r, DrawTextFormat(s.alignment, s.vertical_alignment, s.word_wrap));
      SelectObject(dc, old_font);
      if (made != GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(made);
    }
    EndPaint(hwnd(), &ps);
  }

 private:
  HFONT MakeFont() const {
    if (!settings().font) return nullptr;
    // The record's heights are at 96 DPI; the window's DPI is read at each paint, so a
    // change of DPI needs nothing kept.
    LOGFONTA lf = FontRecordAt(*settings().font, DpiOf(hwnd()));
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    return CreateRecordFont(lf);
  }
};

}  // namespace

CreateResult CreateTransLabel(const CreateArgs& args) {
  if (!EnsureWindowClass(kTransLabelClass, &PaintedControlProc, 0)) {
    return {nullptr, "the platform refused to register the transparent label class"};
  }
  const form::Unit& unit = args.unit;
  auto control = std::make_unique<TransLabelControl>(unit);
  HWND hwnd = CreatePaintedChild(*control, WS_EX_TRANSPARENT, kTransLabelClass,
                                 control->settings().text.c_str(), args.common_style, args.parent,
                                 args.dpi);
  if (hwnd == nullptr) return {nullptr, "the platform refused to create its window"};
  DescribeAccessible(hwnd, {AccessibleRole::kStaticText, "", nullptr});
  return {std::move(control), ""};
}

}  // namespace varnelo::runtime

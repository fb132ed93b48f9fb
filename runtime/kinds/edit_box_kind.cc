// The kind `EditBox`: the system "EDIT" control, subclassed so that a one-line field lays out
// its own text line.
//
// Each time the field's frame is computed, the default computation runs first (the window
// less its sunken edge), then the client area is cut to the height h of "W" in the field's
// font and centred: top += (height - h) / 2, truncating, bottom = top + h. The bands above
// and below the line belong to the frame: painting the frame fills the window less the
// client area with the field's brush before the sunken edge is drawn over it, erasing fills
// the client area with the same brush, and a point in the bands is answered HTBORDER, so a
// click there leaves the caret alone.
//
// The main window answers the field's WM_CTLCOLOREDIT with TextColor, BackColor and the
// brush. A field takes Enter itself only when it is multi-line and not read-only, which the
// answer reads from its window's style; the platform's fields are one-line, so none does here.
#include "kinds/kinds.h"
#include "kinds/unit_gdi.h"
#include "system_text.h"

namespace varnelo::runtime {
namespace {

class EditBoxControl : public Control {
 public:
  EditBoxControl(const form::Unit& unit, UINT dpi)
      : Control(unit), brush_(settings().back_color), font_(settings().font, dpi) {}

  const form::EditBoxSettings& settings() const {
    return std::get<form::EditBoxSettings>(unit().settings);
  }

  void Subclass() {
    SetWindowLongPtrA(hwnd(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    platform_proc_ = ReplaceWindowProc(hwnd(), &EditProc);
  }

  void OnCommand(WORD code) override {
    switch (code) {
      case EN_CHANGE:
        Raise(form::events::kEditChange);
        break;
      case EN_SETFOCUS:
        Raise(form::events::kEditGotFocus);
        break;
      case EN_KILLFOCUS:
        Raise(form::events::kEditLostFocus);
        break;
    }
  }

  std::optional<LRESULT> OnCtlColor(HDC dc) override {
    SetTextColor(dc, ColorValue(settings().text_color));
    SetBkColor(dc, ColorValue(settings().back_color));
    return reinterpret_cast<LRESULT>(brush_.get());
  }

  HFONT font() const { return font_.get(); }

  void Rescale(UINT dpi) override {
    font_.Remake(settings().font, dpi);
    SendMessageA(hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    // The new place, and the text line laid out again in the font of the new size.
    const RECT r = UnitRectAt(unit(), dpi);
    SetWindowPos(hwnd(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }

 private:
  static LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto* self = static_cast<EditBoxControl*>(ControlOf(hwnd));
    if (self == nullptr) return DefaultWindowProc(hwnd, msg, wparam, lparam);
    WNDPROC platform = self->platform_proc_;
    switch (msg) {
      case WM_NCCALCSIZE:
        return self->OnNcCalcSize(wparam, lparam);
      case WM_NCPAINT:
        self->FillBands();
        break;
      case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wparam), &client, self->brush_.get());
        return 1;
      }
      case WM_NCHITTEST:
        return self->OnNcHitTest(wparam, lparam);
      case WM_NCDESTROY:
        ReplaceWindowProc(hwnd, platform);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        break;
    }
    return CallReplacedProc(platform, hwnd, msg, wparam, lparam);
  }

  // The height of "W" in the field's font: one text line.
  int LineHeight() const {
    HDC dc = GetDC(hwnd());
    if (dc == nullptr) return 0;
    auto font = reinterpret_cast<HGDIOBJ>(SendMessageA(hwnd(), WM_GETFONT, 0, 0));
    if (font == nullptr) font = GetStockObject(DEFAULT_GUI_FONT);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, "W", 1, &size);
    SelectObject(dc, old);
    ReleaseDC(hwnd(), dc);
    return size.cy;
  }

  LRESULT OnNcCalcSize(WPARAM wparam, LPARAM lparam) {
    LRESULT result = CallReplacedProc(platform_proc_, hwnd(), WM_NCCALCSIZE, wparam, lparam);
    if (lparam == 0) return result;
    RECT* client = wparam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0]
                          : reinterpret_cast<RECT*>(lparam);
    const int h = LineHeight();
    const int height = client->bottom - client->top;
    client->top += (height - h) / 2;
    client->bottom = client->top + h;
    return result;
  }

  // The window and client rectangles in window coordinates.
  void FrameRects(RECT* window, RECT* client) const {
    RECT screen;
    GetWindowRect(hwnd(), &screen);
    SetRect(window, 0, 0, screen.right - screen.left, screen.bottom - screen.top);
    GetClientRect(hwnd(), client);
    POINT origin{0, 0};
    ClientToScreen(hwnd(), &origin);
    OffsetRect(client, origin.x - screen.left, origin.y - screen.top);
  }

  void FillBands() const {
    HDC dc = GetWindowDC(hwnd());
    if (dc == nullptr) return;
    RECT window, client;
    FrameRects(&window, &client);
    HRGN bands = CreateRectRgnIndirect(&window);
    HRGN inside = CreateRectRgnIndirect(&client);
    CombineRgn(bands, bands, inside, RGN_DIFF);
    FillRgn(dc, bands, brush_.get());
    DeleteObject(inside);
    DeleteObject(bands);
    ReleaseDC(hwnd(), dc);
  }

  LRESULT OnNcHitTest(WPARAM wparam, LPARAM lparam) {
    POINT pt{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    RECT screen;
    GetWindowRect(hwnd(), &screen);
    RECT client;
    GetClientRect(hwnd(), &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd(), &origin);
    OffsetRect(&client, origin.x, origin.y);
    if (PtInRect(&screen, pt) && !PtInRect(&client, pt)) return HTBORDER;
    return CallReplacedProc(platform_proc_, hwnd(), WM_NCHITTEST, wparam, lparam);
  }

  Brush brush_;
  UnitFont font_;
  WNDPROC platform_proc_ = nullptr;
};

DWORD EditStyleFor(const form::EditBoxSettings& s) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  style |= ES_AUTOHSCROLL;
  switch (s.alignment) {
    case form::HAlign::kLeft:
      style |= ES_LEFT;
      break;
    case form::HAlign::kCenter:
      style |= ES_CENTER;
      break;
    case form::HAlign::kRight:
      style |= ES_RIGHT;
      break;
  }
  if (!s.hide_selection) style |= ES_NOHIDESEL;
  if (s.input_mode == form::InputMode::kReadOnly) style |= ES_READONLY;
  if (s.input_mode == form::InputMode::kPassword) style |= ES_PASSWORD;
  if (s.case_conversion == form::CaseConversion::kUpper) style |= ES_UPPERCASE;
  if (s.case_conversion == form::CaseConversion::kLower) style |= ES_LOWERCASE;
  return style;
}

}  // namespace

CreateResult CreateEditBox(const CreateArgs& args) {
  const form::Unit& unit = args.unit;
  auto control = std::make_unique<EditBoxControl>(unit, args.dpi);
  const form::EditBoxSettings& s = control->settings();
  const DWORD ex_style = s.border == form::EditBorder::kSunken ? WS_EX_CLIENTEDGE : 0;
  const RECT r = UnitRectAt(unit, args.dpi);
  HWND hwnd =
      CreateTextWindow(ex_style, WC_EDITA, s.text.c_str(), EditStyleFor(s) | args.common_style,
                       r.left, r.top, r.right - r.left, r.bottom - r.top, args.parent,
                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(unit.id)), nullptr);
  if (hwnd == nullptr) return {nullptr, "the platform refused to create its EDIT window"};
  control->set_hwnd(hwnd);
  control->Subclass();

  SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(control->font()), TRUE);
  // Recomputing the frame lays out the text line in the new font.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // A limit of 0 asks for the platform's maximum.
  SendMessageA(hwnd, EM_SETLIMITTEXT, s.max_length, 0);
  SendMessageA(hwnd, EM_SETSEL, static_cast<WPARAM>(s.sel_start),
               static_cast<LPARAM>(s.sel_start) + s.sel_length);
  SendMessageA(hwnd, EM_SCROLLCARET, 0, 0);
  return {std::move(control), ""};
}

bool EditBoxTakesKey(const Control& control, int virtual_key) {
  const DWORD style = static_cast<DWORD>(GetWindowLongA(control.hwnd(), GWL_STYLE));
  return virtual_key == VK_RETURN && (style & ES_MULTILINE) != 0 && (style & ES_READONLY) == 0;
}

}  // namespace varnelo::runtime

// Building a window entry and its window procedure: painting, notifications handed back to
// the controls, colours of the field, focus on activation, and closing.
#include "form_window.h"

#include "accessible.h"
#include "dpi.h"
#include "form/gbk_text.h"
#include "kinds/kinds.h"
#include "program_state.h"
#include "system_text.h"

namespace varnelo::runtime {
namespace {

std::string Hex(std::uint32_t id) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) s += kDigits[(id >> shift) & 0xF];
  return s;
}

std::string Describe(const form::Unit& unit) {
  std::string s = "unit ";
  if (!unit.name.empty()) s += form::GbkToUtf8(unit.name) + " ";
  return s + "(" + Hex(unit.id) + ", " + std::string(form::KindName(unit.kind)) + ")";
}

DWORD CommonStyle(const form::Unit& unit, form::Kind kind) {
  DWORD style = unit.disabled ? WS_DISABLED : 0;
  // WS_TABSTOP shares its bit with WS_MAXIMIZEBOX: it means something only for a child.
  if (unit.tab_stop && kind != form::Kind::kWindow) style |= WS_TABSTOP;
  return style;
}

}  // namespace

std::unique_ptr<FormWindow> FormWindow::Build(const form::WindowEntry& entry, std::string* error) {
  std::unique_ptr<FormWindow> window(new FormWindow(entry));
  const form::Unit& own_unit = entry.own_unit();
  CreateResult made = OpsFor(form::Kind::kWindow)
                          .create({own_unit, nullptr, CommonStyle(own_unit, own_unit.kind),
                                   &FormWindow::Proc, window.get(), USER_DEFAULT_SCREEN_DPI});
  if (!made.control) {
    *error = Describe(own_unit) + ": " + made.error;
    return nullptr;
  }
  window->own_.reset(static_cast<WindowControl*>(made.control.release()));

  const UINT dpi = DpiOf(window->hwnd());
  for (size_t i = 1; i < entry.units.size(); ++i) {
    const form::Unit& unit = entry.units[i];
    CreateResult control = OpsFor(unit.kind).create(
        {unit, window->hwnd(), CommonStyle(unit, unit.kind), nullptr, nullptr, dpi});
    if (!control.control) {
      *error = Describe(unit) + ": " + control.error;
      return nullptr;  // the destructor destroys the window and the controls made so far
    }
    window->controls_.push_back(std::move(control.control));
  }

  HWND above = HWND_TOP;
  for (const auto& control : window->controls_) {
    SetWindowPos(control->hwnd(), above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    above = control->hwnd();
  }
  window->NameFieldsByCaptions();
  return window;
}

FormWindow::~FormWindow() {
  HWND window = hwnd();
  if (!destroyed_ && window != nullptr && IsWindow(window)) {
    // This object is going away: the procedure must not come back to it.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    // Members are released only after this body, so the controls' brushes and fonts still exist
    // while DestroyWindow takes down the child windows that use them.
    DestroyWindow(window);
  }
}

void FormWindow::NameFieldsByCaptions() {
  // A field is named by the caption just above it in z-order, as Windows names an edit from
  // the static text before it: here the caption is a window of the runtime's own class.
  for (std::size_t i = 1; i < controls_.size(); ++i) {
    const form::Kind kind = controls_[i]->unit().kind;
    const form::Kind before = controls_[i - 1]->unit().kind;
    if (kind == form::Kind::kEditBox &&
        (before == form::Kind::kLabel || before == form::Kind::kTransLabel)) {
      DescribeAccessible(controls_[i]->hwnd(), {std::nullopt, "", controls_[i - 1]->hwnd()});
    }
  }
}

void FormWindow::Show() {
  // The controls are shown first, so they are already visible when SW_SHOW activates the window
  // and RestoreFocus runs.
  for (const auto& control : controls_) {
    if (control->unit().visible) ShowWindow(control->hwnd(), SW_SHOWNA);
  }
  if (own_->unit().visible) ShowWindow(hwnd(), SW_SHOW);
  own_->Raise(form::events::kWindowCreated);
}

Control* FormWindow::ControlFor(HWND h) const {
  const HWND window = hwnd();
  // Climbs from h through its parents, so a window nested inside a control finds that control; the
  // form's own window and null give nullptr.
  while (h != nullptr && h != window) {
    for (const auto& control : controls_) {
      if (control->hwnd() == h) return control.get();
    }
    h = GetParent(h);
  }
  return nullptr;
}

LRESULT CALLBACK FormWindow::Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(CreationParam(lparam)));
  }
  auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefaultWindowProc(hwnd, msg, wparam, lparam);
  return self->OnMessage(hwnd, msg, wparam, lparam);
}

LRESULT FormWindow::OnMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_PAINT:
      if (own_) {
        own_->Paint();
        return 0;
      }
      break;

    case WM_COMMAND:
      // A control's notification goes back to the control, which raises its event.
      if (Control* control = ControlFor(reinterpret_cast<HWND>(lparam))) {
        control->OnCommand(HIWORD(wparam));
        return 0;
      }
      break;

    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (Control* control = ControlFor(reinterpret_cast<HWND>(lparam))) {
        if (auto brush = control->OnCtlColor(reinterpret_cast<HDC>(wparam))) return *brush;
      }
      break;

    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (ControlFor(focus) != nullptr) saved_focus_ = focus;
      } else {
        RestoreFocus();
        if (own_) own_->Raise(form::events::kWindowActivated);
      }
      return 0;

    case WM_SETFOCUS:
      RestoreFocus();
      return 0;

    case WM_CLOSE:
      if (own_ && !own_->settings().closable) return 0;
      if (own_) own_->Raise(form::events::kWindowClosing);
      DestroyWindow(hwnd);
      return 0;

    case WM_DPICHANGED:
      if (own_) {
        // The window at its size for the new DPI, where the system suggests; the controls
        // laid out again at that DPI, and everything drawn anew.
        const UINT dpi = LOWORD(wparam);
        own_->MoveToDpi(dpi, *reinterpret_cast<const RECT*>(lparam));
        for (const auto& control : controls_) control->Rescale(dpi);
        RedrawWindow(hwnd, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        return 0;
      }
      break;

    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wparam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);

    case WM_QUERYENDSESSION:
      return TRUE;  // nothing here refuses the session's end

    case WM_NCDESTROY: {
      LRESULT result = DefaultWindowProc(hwnd, msg, wparam, lparam);
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      destroyed_ = true;
      OnWindowDestroyed(this);
      return result;
    }
  }
  return DefaultWindowProc(hwnd, msg, wparam, lparam);
}

}  // namespace varnelo::runtime

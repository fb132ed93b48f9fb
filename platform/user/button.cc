// The "BUTTON" control as a push button: the classic raised face, the pushed look, the
// default button's dark frame, the focus rectangle, the embossed label of a disabled button,
// and the mouse and Space rules for a click.
//
// Its message traffic is the system button's, which programs that subclass it see: a change of
// the pushed state goes through BM_SETSTATE, also from the mouse and the keyboard, and is drawn
// at once (one WM_CTLCOLORBTN to the parent, or to the button itself when it has none, and no
// WM_PAINT), as is the focus it takes; a press takes the capture, then the focus, then the
// pushed look; a release sends BM_SETSTATE(FALSE) before it lets the capture go and clicks
// after; the label is the window's text as the window holds it, not asked through the
// button's own window procedure.
//
// Left out on purpose: check boxes, radio buttons, group boxes, owner-drawn and picture
// buttons (nothing here creates them: those styles fail the creation cleanly), and BS_NOTIFY's
// extra notifications.
#include <string>

#include "gdi/classic_painter.h"
#include "user/control_procs.h"

namespace user {

namespace {

class ButtonWindow {
 public:
  explicit ButtonWindow(HWND hwnd) : hwnd_(hwnd) {}
  static ButtonWindow* From(HWND hwnd) {
    return reinterpret_cast<ButtonWindow*>(GetWindowLongPtrA(hwnd, 0));
  }

  // WM_PAINT, into the given device context when there is one (as WM_PRINTCLIENT does).
  LRESULT OnPaint(HDC given);
  // Draws the whole button into dc: the colours asked with WM_CTLCOLORBTN, the face, the label
  // and the focus rectangle. The button's font stays selected in dc, as the system's button
  // leaves it.
  void Draw(HDC dc) const;
  LRESULT OnSetFont(HFONT font, BOOL redraw);
  LRESULT OnGetFont() const { return reinterpret_cast<LRESULT>(font_); }
  LRESULT OnSetFocus();
  LRESULT OnKillFocus();
  LRESULT OnLButtonDown();
  LRESULT OnMouseMove(LPARAM point);
  LRESULT OnLButtonUp(LPARAM point);
  LRESULT OnCaptureChanged(HWND new_capture);
  LRESULT OnKeyDown(WPARAM key, LPARAM flags);
  LRESULT OnKeyUp(WPARAM key);
  LRESULT OnClick();
  LRESULT OnGetState() const;
  LRESULT OnSetState(WPARAM pushed);
  LRESULT OnSetStyle(WPARAM style, LPARAM redraw);
  LRESULT OnGetDlgCode() const;
  void Redraw() { InvalidateRect(hwnd_, nullptr, FALSE); }

 private:
  DWORD Style() const { return static_cast<DWORD>(GetWindowLongA(hwnd_, GWL_STYLE)); }
  bool IsDefault() const { return (Style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON; }
  bool Inside(LPARAM point) const;
  // Draws the button now, outside WM_PAINT, when it is shown.
  void DrawNow() const;
  // A change of the pushed state, through the window procedure as BM_SETSTATE.
  void SetPushed(bool pushed) const;
  // BN_CLICKED to the parent. The parent may destroy the button: nothing may follow.
  void NotifyClicked() const;
  void DrawLabel(HDC dc, RECT area, bool disabled) const;

  HWND hwnd_;
  // Borrowed, so it is not deleted with the button; null means the system font.
  HFONT font_ = nullptr;
  bool pushed_ = false;  // drawn pushed (BST_PUSHED)
  bool focused_ = false;
  bool tracking_ = false;  // the left button went down on it and the mouse is captured
  bool space_down_ = false;
};

// The coordinates are signed, because a captured mouse can be left of or above the window: a low
// word of 0xFFFB is x = -5. PtInRect leaves out the right and bottom edges, so in a client area 75
// wide, x = 74 is inside and 75 is not.
bool ButtonWindow::Inside(LPARAM point) const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return PtInRect(&client, POINT{GET_X_LPARAM(point), GET_Y_LPARAM(point)}) != FALSE;
}

void ButtonWindow::DrawNow() const {
  if (!IsWindowVisible(hwnd_)) {
    return;
  }
  if (HDC dc = GetDC(hwnd_)) {
    Draw(dc);
    ReleaseDC(hwnd_, dc);
  }
}

void ButtonWindow::SetPushed(bool pushed) const {
  SendMessageA(hwnd_, BM_SETSTATE, pushed ? TRUE : FALSE, 0);
}

void ButtonWindow::NotifyClicked() const {
  HWND parent = GetParent(hwnd_);
  if (!parent) {
    return;
  }
  SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd_)), BN_CLICKED),
               reinterpret_cast<LPARAM>(hwnd_));
}

LRESULT ButtonWindow::OnSetFont(HFONT font, BOOL redraw) {
  font_ = font;
  if (redraw) {
    Redraw();
  }
  return 0;
}

LRESULT ButtonWindow::OnSetFocus() {
  focused_ = true;
  DrawNow();
  return 0;
}

LRESULT ButtonWindow::OnKillFocus() {
  focused_ = false;
  space_down_ = false;
  if (tracking_) {
    tracking_ = false;
    if (GetCapture() == hwnd_) {
      ReleaseCapture();
    }
  }
  pushed_ = false;
  // Drawn at once and once more when the window is next painted, as the system's button does.
  DrawNow();
  Redraw();
  return 0;
}

LRESULT ButtonWindow::OnLButtonDown() {
  // The capture first, then the focus, then the pushed look, in the system button's order.
  HWND hwnd = hwnd_;
  SetCapture(hwnd_);
  tracking_ = true;
  if (GetFocus() != hwnd_) {
    SetFocus(hwnd_);
  }
  if (From(hwnd) != this || !tracking_) {
    return 0;
  }
  SetPushed(true);
  return 0;
}

LRESULT ButtonWindow::OnMouseMove(LPARAM point) {
  if (tracking_ && Inside(point) != pushed_) {
    SetPushed(!pushed_);
  }
  return 0;
}

LRESULT ButtonWindow::OnLButtonUp(LPARAM point) {
  if (!tracking_) {
    return 0;
  }
  // The pushed look goes first, then the capture (WM_CAPTURECHANGED), then the click.
  HWND hwnd = hwnd_;
  bool click = Inside(point);
  tracking_ = false;
  SetPushed(false);
  if (From(hwnd) != this) {
    return 0;
  }
  if (GetCapture() == hwnd_) {
    ReleaseCapture();
  }
  if (click && From(hwnd) == this) {
    NotifyClicked();
  }
  return 0;
}

// When another window takes the capture during a press, the press is dropped: a later WM_LBUTTONUP
// finds tracking_ false and makes no click.
LRESULT ButtonWindow::OnCaptureChanged(HWND new_capture) {
  if (tracking_ && new_capture != hwnd_) {
    tracking_ = false;
    SetPushed(false);
  }
  return 0;
}

// Auto-repeat is ignored, so Space held down since before the focus arrived does not press the
// button; nor does Space during a mouse press.
LRESULT ButtonWindow::OnKeyDown(WPARAM key, LPARAM flags) {
  if (key != VK_SPACE || tracking_ || (flags & KF_REPEAT_BIT)) {
    return 0;
  }
  space_down_ = true;
  SetPushed(true);
  return 0;
}

LRESULT ButtonWindow::OnKeyUp(WPARAM key) {
  if (key != VK_SPACE || !space_down_) {
    return 0;
  }
  space_down_ = false;
  // Read before SetPushed clears it. If BM_SETSTATE raised the face while Space was down, the
  // release makes no click.
  bool click = pushed_;
  SetPushed(false);
  if (click) {
    NotifyClicked();
  }
  return 0;
}

LRESULT ButtonWindow::OnClick() {
  if (!IsWindowEnabled(hwnd_)) {
    return 0;
  }
  // As a click by the mouse: down and up at the top-left corner of the client area.
  HWND hwnd = hwnd_;
  // lParam 0 is the point (0, 0), which lies inside any client area that is not empty, so the
  // release below counts as a click.
  SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  if (From(hwnd) == this) {
    SendMessageA(hwnd, WM_LBUTTONUP, 0, 0);
  }
  return 0;
}

LRESULT ButtonWindow::OnGetState() const {
  return (pushed_ ? BST_PUSHED : 0) | (focused_ ? BST_FOCUS : 0);
}

LRESULT ButtonWindow::OnSetState(WPARAM pushed) {
  if ((pushed != 0) != pushed_) {
    pushed_ = pushed != 0;
    DrawNow();
  }
  return 0;
}

LRESULT ButtonWindow::OnSetStyle(WPARAM style, LPARAM redraw) {
  DWORD type = static_cast<DWORD>(style) & BS_TYPEMASK;
  if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) {
    return 0;
  }
  DWORD old = Style();
  // Only the type field is replaced: a style of 0x50010000 made the default button becomes
  // 0x50010001, its other bits kept.
  DWORD updated = (old & ~BS_TYPEMASK) | type;
  if (updated != old) {
    SetWindowLongA(hwnd_, GWL_STYLE, static_cast<LONG>(updated));
  }
  if (LOWORD(static_cast<DWORD_PTR>(redraw))) {
    Redraw();
    UpdateWindow(hwnd_);
  }
  return 0;
}

LRESULT ButtonWindow::OnGetDlgCode() const {
  return DLGC_BUTTON | (IsDefault() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

void ButtonWindow::DrawLabel(HDC dc, RECT area, bool disabled) const {
  // The text the window holds, read past the window procedure (DefWindowProcA keeps it).
  auto length = static_cast<int>(DefWindowProcA(hwnd_, WM_GETTEXTLENGTH, 0, 0));
  if (length <= 0) {
    return;
  }
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  length = static_cast<int>(DefWindowProcA(hwnd_, WM_GETTEXT, static_cast<WPARAM>(length) + 1,
                                           reinterpret_cast<LPARAM>(text.data())));
  text.resize(static_cast<std::size_t>(length));

  DWORD style = Style();
  UINT format = 0;
  switch (style & BS_CENTER) {
    case BS_LEFT:
      format |= DT_LEFT;
      break;
    case BS_RIGHT:
      format |= DT_RIGHT;
      break;
    default:  // BS_CENTER, and a push button's label without alignment bits
      format |= DT_CENTER;
      break;
  }
  DWORD vertical = style & BS_VCENTER;
  if (style & BS_MULTILINE) {
    // DrawTextA places only single lines vertically: measure the wrapped block and move it.
    format |= DT_WORDBREAK;
    RECT measure = area;
    int height = DrawTextA(dc, text.c_str(), length, &measure, format | DT_CALCRECT);
    int free_rows = (area.bottom - area.top) - height;
    if (vertical == BS_BOTTOM) {
      area.top += free_rows;
    } else if (vertical != BS_TOP) {
      area.top += free_rows / 2;
    }
    area.bottom = area.top + height;
  } else {
    format |= DT_SINGLELINE;
    format |= vertical == BS_TOP ? DT_TOP : vertical == BS_BOTTOM ? DT_BOTTOM : DT_VCENTER;
  }
  gdi::classic::DrawTextWithLook(
      dc, text.c_str(), length, &area, format,
      disabled ? gdi::classic::TextLook::kDisabledEmbossed : gdi::classic::TextLook::kNormal);
}

LRESULT ButtonWindow::OnPaint(HDC given) {
  if (given) {
    Draw(given);
    return 0;
  }
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd_, &ps);
  if (!dc) {
    return 0;
  }
  Draw(dc);
  EndPaint(hwnd_, &ps);
  return 0;
}

void ButtonWindow::Draw(HDC dc) const {
  RECT client{};
  GetClientRect(hwnd_, &client);

  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  HWND parent = GetParent(hwnd_);
  auto brush = reinterpret_cast<HBRUSH>(SendMessageA(parent ? parent : hwnd_, WM_CTLCOLORBTN,
                                                     reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(hwnd_)));
  if (brush) {
    FillRect(dc, &client, brush);
  }

  using gdi::classic::ButtonLook;
  bool disabled = !IsWindowEnabled(hwnd_);
  bool is_default = IsDefault();
  ButtonLook look = disabled     ? ButtonLook::kDisabled
                    : pushed_    ? (is_default ? ButtonLook::kDefaultPushed : ButtonLook::kPushed)
                    : is_default ? ButtonLook::kDefault
                                 : ButtonLook::kNormal;
  RECT inside = gdi::classic::PaintPushButtonFace(dc, client, look);

  SelectObject(dc, font_ ? static_cast<HGDIOBJ>(font_) : GetStockObject(SYSTEM_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  // For the pushed looks the painter has already moved the label's room down and right.
  DrawLabel(dc, inside, disabled);

  if (focused_) {
    // The focus rectangle stays put when the face is pushed.
    RECT focus = inside;
    if (pushed_ && !disabled) {
      OffsetRect(&focus, -1, -1);
    }
    InflateRect(&focus, -1, -1);
    DrawFocusRect(dc, &focus);
  }
}

LRESULT OnNcCreate(HWND hwnd, WPARAM wparam, LPARAM lparam) {
  const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
  // Without creation data the type becomes BS_TYPEMASK itself, which the test below rejects.
  DWORD type = create ? static_cast<DWORD>(create->style) & BS_TYPEMASK : BS_TYPEMASK;
  if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) {
    SetLastError(ERROR_INVALID_FLAGS);
    return FALSE;
  }
  auto* button = new ButtonWindow(hwnd);
  SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(button));
  // Reading the pointer back proves that the window has room for it; otherwise later messages
  // could not find the object or delete it.
  LRESULT result = ButtonWindow::From(hwnd) == button
                       ? DefWindowProcA(hwnd, WM_NCCREATE, wparam, lparam)
                       : FALSE;
  if (!result) {
    // Emptied before the delete, so a WM_NCDESTROY after the failed creation finds no object and
    // does not delete it again.
    SetWindowLongPtrA(hwnd, 0, 0);
    delete button;
  }
  return result;
}

}  // namespace

LRESULT CALLBACK ButtonWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    return OnNcCreate(hwnd, wparam, lparam);
  }
  ButtonWindow* button = ButtonWindow::From(hwnd);
  if (!button) {
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
  switch (msg) {
    case WM_NCDESTROY:
      SetWindowLongPtrA(hwnd, 0, 0);
      delete button;
      break;
    case WM_PAINT:
      return button->OnPaint(reinterpret_cast<HDC>(wparam));
    case WM_PRINTCLIENT:
      if (wparam) {
        button->Draw(reinterpret_cast<HDC>(wparam));
      }
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the face covers the whole client area
    case WM_SETTEXT: {
      LRESULT result = DefWindowProcA(hwnd, msg, wparam, lparam);
      button->Redraw();
      return result;
    }
    case WM_ENABLE:
      button->Redraw();
      return 0;
    case WM_SETFONT:
      return button->OnSetFont(reinterpret_cast<HFONT>(wparam), LOWORD(lparam));
    case WM_GETFONT:
      return button->OnGetFont();
    case WM_SETFOCUS:
      return button->OnSetFocus();
    case WM_KILLFOCUS:
      return button->OnKillFocus();
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:  // a push button takes a double-click as a second press
      return button->OnLButtonDown();
    case WM_MOUSEMOVE:
      return button->OnMouseMove(lparam);
    case WM_LBUTTONUP:
      return button->OnLButtonUp(lparam);
    case WM_CAPTURECHANGED:
      return button->OnCaptureChanged(reinterpret_cast<HWND>(lparam));
    case WM_KEYDOWN:
      return button->OnKeyDown(wparam, lparam);
    case WM_KEYUP:
      return button->OnKeyUp(wparam);
    case WM_GETDLGCODE:
      return button->OnGetDlgCode();
    case BM_CLICK:
      return button->OnClick();
    case BM_GETSTATE:
      return button->OnGetState();
    case BM_SETSTATE:
      return button->OnSetState(wparam);
    case BM_SETSTYLE:
      return button->OnSetStyle(wparam, lparam);
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace user

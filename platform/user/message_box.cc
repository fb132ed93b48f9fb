// MessageBoxA: the classic message box. A top-level window with the dialog frame, its text,
// the icon MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION or MB_ICONASTERISK asks for (the
// system's IDI_* icon at SM_CXICON of the box's DPI, left of the text) and a row of push
// buttons labelled as a Chinese system labels them, run in its own message loop with its own
// dialog keys until a button ends it, with the rest of the thread's windows disabled meanwhile.
// It is laid out at the DPI of the screen it opens on (its owner's), and again when that
// changes (WM_DPICHANGED). The icon is a picture only: what the box says to assistive technology
// and what Ctrl+C copies are its caption, text and buttons, with or without it.
//
// Left out on purpose: MB_USERICON (MessageBoxIndirect's), the sound of MessageBeep, the help
// button, and MB_DEFBUTTON4; nothing here asks for them.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "user/control_labels.h"
#include "user/control_procs.h"
#include "user/message_box_layout.h"
#include "win32/accessibility.h"
#include "win32/platform.h"

namespace user {

namespace {

constexpr DWORD kBoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;
constexpr DWORD kBoxExStyle = WS_EX_DLGMODALFRAME;
constexpr char kCopyRule[] = "---------------------------\r\n";
constexpr char kCopyButtonGap[] = "   ";

struct ButtonSet {
  UINT type;
  int count;
  std::array<int, 3> ids;
  int cancel_id;  // what Esc and the close box answer; 0: the box cannot be cancelled
};

constexpr std::array<ButtonSet, 7> kButtonSets = {{
    {MB_OK, 1, {IDOK}, IDOK},
    {MB_OKCANCEL, 2, {IDOK, IDCANCEL}, IDCANCEL},
    {MB_ABORTRETRYIGNORE, 3, {IDABORT, IDRETRY, IDIGNORE}, 0},
    {MB_YESNOCANCEL, 3, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
    {MB_YESNO, 2, {IDYES, IDNO}, 0},
    {MB_RETRYCANCEL, 2, {IDRETRY, IDCANCEL}, IDCANCEL},
    {MB_CANCELTRYCONTINUE, 3, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, IDCANCEL},
}};

ControlLabel LabelFor(int id) {
  switch (id) {
    case IDOK:
      return ControlLabel::kOk;
    case IDCANCEL:
      return ControlLabel::kCancel;
    case IDABORT:
      return ControlLabel::kAbort;
    case IDRETRY:
      return ControlLabel::kRetry;
    case IDIGNORE:
      return ControlLabel::kIgnore;
    case IDYES:
      return ControlLabel::kYes;
    case IDNO:
      return ControlLabel::kNo;
    case IDTRYAGAIN:
      return ControlLabel::kTryAgain;
    default:
      return ControlLabel::kContinue;
  }
}

// The label as shown: without the '&' that marks the mnemonic. '&' is never a GBK trail byte,
// so a byte scan is safe.
std::string ShownLabel(const std::string& label) {
  std::string shown;
  for (char c : label) {
    if (c != '&') {
      shown.push_back(c);
    }
  }
  return shown;
}

char Mnemonic(const std::string& label) {
  std::size_t amp = label.find('&');
  if (amp == std::string::npos || amp + 1 >= label.size()) {
    return 0;
  }
  return static_cast<char>(std::toupper(static_cast<unsigned char>(label[amp + 1])));
}

bool IsButtonDown(UINT msg) {
  return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
         msg == WM_NCLBUTTONDOWN || msg == WM_NCRBUTTONDOWN;
}

bool KeyHeld(int vk) { return GetKeyState(vk) < 0; }

// One open box: what it shows, its windows, and how it ended.
struct Box {
  std::string text;
  std::string caption;
  const ButtonSet* set = nullptr;
  int default_index = 0;
  MessageBoxLayout layout;
  UINT type = 0;  // the style bits MessageBoxA was given
  // The DPI the box is laid out at (its window's), the message font and the icon at it (none
  // when the box asks for none). The font is the box's own but at 96 DPI, where it is the
  // stock object.
  UINT dpi = USER_DEFAULT_SCREEN_DPI;
  HFONT font = nullptr;
  HICON icon = nullptr;
  HWND hwnd = nullptr;
  std::vector<HWND> buttons;
  HWND last_focus = nullptr;
  bool done = false;
  int result = 0;

  Box() = default;
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;
  ~Box() { ReleaseFont(); }

  void ReleaseFont() {
    if (font != nullptr && font != GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(font);
    font = nullptr;
  }

  static Box* From(HWND hwnd) { return reinterpret_cast<Box*>(GetWindowLongPtrA(hwnd, 0)); }

  void End(int id) {
    done = true;
    result = id;
  }

  int FocusIndex() const {
    HWND focus = GetFocus();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i] == focus) {
        return static_cast<int>(i);
      }
    }
    return default_index;
  }

  // The focused button wears the default button's frame, as in every dialog.
  void FocusButton(int index) {
    int count = static_cast<int>(buttons.size());
    if (count == 0) {
      return;
    }
    index = ((index % count) + count) % count;
    last_focus = buttons[static_cast<std::size_t>(index)];
    SetFocus(last_focus);
    for (int i = 0; i < count; ++i) {
      SendMessageA(buttons[static_cast<std::size_t>(i)], BM_SETSTYLE,
                   i == index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
  }

  void CopyToClipboard() const {
    std::string copy = kCopyRule + caption + "\r\n" + kCopyRule + text + "\r\n" + kCopyRule;
    for (int i = 0; i < set->count; ++i) {
      copy += ShownLabel(GbkLabel(LabelFor(set->ids[static_cast<std::size_t>(i)])));
      copy += kCopyButtonGap;
    }
    copy += "\r\n";
    copy += kCopyRule;
    if (!OpenClipboard(hwnd)) {
      return;
    }
    EmptyClipboard();
    if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, copy.size() + 1)) {
      bool handed_over = false;
      if (char* bytes = static_cast<char*>(GlobalLock(mem))) {
        std::memcpy(bytes, copy.c_str(), copy.size() + 1);
        GlobalUnlock(mem);
        handed_over = SetClipboardData(CF_TEXT, mem) != nullptr;
      }
      if (!handed_over) {
        GlobalFree(mem);
      }
    }
    CloseClipboard();
  }

  bool PressMnemonic(WPARAM ch) {
    char wanted = static_cast<char>(std::toupper(static_cast<int>(ch & 0xFF)));
    for (int i = 0; i < set->count; ++i) {
      int id = set->ids[static_cast<std::size_t>(i)];
      if (Mnemonic(GbkLabel(LabelFor(id))) == wanted && wanted != 0) {
        End(id);
        return true;
      }
    }
    return false;
  }

  // The box's dialog keys; true when the message was taken here.
  bool OnKey(WPARAM key) {
    switch (key) {
      case VK_TAB:
        FocusButton(FocusIndex() + (KeyHeld(VK_SHIFT) ? -1 : 1));
        return true;
      case VK_LEFT:
      case VK_UP:
        FocusButton(FocusIndex() - 1);
        return true;
      case VK_RIGHT:
      case VK_DOWN:
        FocusButton(FocusIndex() + 1);
        return true;
      case VK_RETURN:
        End(set->ids[static_cast<std::size_t>(FocusIndex())]);
        return true;
      case VK_ESCAPE:
        if (set->cancel_id) {
          End(set->cancel_id);
        }
        return true;
      case 'C':
      case VK_INSERT:
        if (!KeyHeld(VK_CONTROL)) {
          return false;
        }
        CopyToClipboard();
        return true;
      default:
        return false;
    }
  }

  // Takes what the box's loop handles itself instead of dispatching it.
  bool PreTranslate(const MSG& msg) {
    bool ours = msg.hwnd == hwnd || IsChild(hwnd, msg.hwnd);
    if (IsButtonDown(msg.message) && !ours) {
      // A click on a window the box disabled brings the box forward instead.
      HWND root = GetAncestor(msg.hwnd, GA_ROOT);
      if (root && !IsWindowEnabled(root)) {
        BringForward();
        return true;
      }
      return false;
    }
    if (!ours) {
      return false;
    }
    switch (msg.message) {
      case WM_KEYDOWN:
        return OnKey(msg.wParam);
      case WM_CHAR:
        // The characters of Tab, Enter and Esc were handled as keys.
        if (msg.wParam == '\t' || msg.wParam == '\r' || msg.wParam == 0x1B) {
          return true;
        }
        return PressMnemonic(msg.wParam);
      case WM_SYSCHAR:
        return PressMnemonic(msg.wParam);
      case WM_SYSKEYDOWN:
        if (msg.wParam != VK_F4) {
          return false;
        }
        SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
      default:
        return false;
    }
  }

  void BringForward() const {
    SetActiveWindow(hwnd);
    BringWindowToTop(hwnd);
  }
};

LRESULT OnBoxCreate(Box* box, HWND hwnd) {
  HGDIOBJ font = box->font;
  for (int i = 0; i < box->set->count; ++i) {
    int id = box->set->ids[static_cast<std::size_t>(i)];
    const RECT& r = box->layout.buttons[static_cast<std::size_t>(i)];
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                  (i == box->default_index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    HWND button =
        CreateWindowExA(0, WC_BUTTONA, GbkLabel(LabelFor(id)).c_str(), style, r.left, r.top,
                        r.right - r.left, r.bottom - r.top, hwnd,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    if (!button) {
      return -1;
    }
    SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    box->buttons.push_back(button);
  }
  box->last_focus = box->buttons[static_cast<std::size_t>(box->default_index)];
  return 0;
}

LRESULT OnBoxPaint(Box* box, HWND hwnd) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) {
    return 0;
  }
  HGDIOBJ old_font = SelectObject(dc, box->font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  RECT text = box->layout.text;
  DrawTextA(dc, box->text.data(), static_cast<int>(box->text.size()), &text, kMessageBoxTextFormat);
  if (box->icon) {
    const RECT& r = box->layout.icon;
    DrawIconEx(dc, r.left, r.top, box->icon, r.right - r.left, r.bottom - r.top, 0, nullptr,
               DI_NORMAL);
  }
  SelectObject(dc, old_font);
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT OnBoxCommand(Box* box, WPARAM wparam) {
  if (HIWORD(wparam) != BN_CLICKED) {
    return 0;
  }
  int id = LOWORD(wparam);
  for (int i = 0; i < box->set->count; ++i) {
    if (box->set->ids[static_cast<std::size_t>(i)] == id) {
      box->End(id);
    }
  }
  return 0;
}

LRESULT OnBoxActivate(Box* box, WPARAM wparam) {
  // Keep the button that had the focus when the box was left.
  if (LOWORD(wparam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus && IsChild(box->hwnd, focus)) {
      box->last_focus = focus;
    }
  } else if (box->last_focus && IsWindow(box->last_focus)) {
    SetFocus(box->last_focus);
  }
  return 0;
}

LRESULT OnBoxClose(Box* box) {
  if (box->set->cancel_id) {
    box->End(box->set->cancel_id);
  }
  return 0;
}

// DEFAULT_GUI_FONT's face at dpi: the stock object itself at 96 DPI, else a font the caller
// deletes.
HFONT MessageFontAt(UINT dpi) {
  const auto stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTA log_font{};
  if (dpi == USER_DEFAULT_SCREEN_DPI || !GetObjectA(stock, sizeof log_font, &log_font)) {
    return stock;
  }
  log_font.lfHeight = MulDiv(log_font.lfHeight, static_cast<int>(dpi), 96);
  HFONT made = CreateFontIndirectA(&log_font);
  return made ? made : stock;
}

// The system icon a box's type asks for, drawn at SM_CXICON of dpi; nullptr for none.
HICON IconFor(UINT type, UINT dpi) {
  LPCSTR name = nullptr;
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
      name = IDI_HAND;
      break;
    case MB_ICONQUESTION:
      name = IDI_QUESTION;
      break;
    case MB_ICONEXCLAMATION:
      name = IDI_EXCLAMATION;
      break;
    case MB_ICONASTERISK:
      name = IDI_ASTERISK;
      break;
    default:
      return nullptr;
  }
  const int size = GetSystemMetricsForDpi(SM_CXICON, dpi);
  return static_cast<HICON>(LoadImageA(nullptr, name, IMAGE_ICON, size, size, LR_SHARED));
}

// Room for the title beside the caption bar's icon and close box.
int CaptionWidth(HDC dc, const std::string& caption, UINT dpi) {
  LOGFONTA log_font{};
  if (!GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof log_font, &log_font)) {
    return 0;
  }
  log_font.lfWeight = FW_BOLD;
  log_font.lfHeight = MulDiv(log_font.lfHeight, static_cast<int>(dpi), 96);
  HFONT bold = CreateFontIndirectA(&log_font);
  if (!bold) {
    return 0;
  }
  HGDIOBJ old = SelectObject(dc, bold);
  SIZE size{};
  GetTextExtentPoint32A(dc, caption.data(), static_cast<int>(caption.size()), &size);
  SelectObject(dc, old);
  DeleteObject(bold);
  return size.cx;
}

MessageBoxLayout MeasureBox(const Box& box) {
  MessageBoxLayout layout;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) {
    return layout;
  }
  int caption_width = CaptionWidth(dc, box.caption, box.dpi);
  HGDIOBJ old = SelectObject(dc, box.font);
  // What the frame and the caption add to the client area.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectExForDpi(&frame, kBoxStyle, FALSE, kBoxExStyle, box.dpi);
  SIZE icon{0, 0};
  if (box.icon) {
    icon = SIZE{GetSystemMetricsForDpi(SM_CXICON, box.dpi),
                GetSystemMetricsForDpi(SM_CYICON, box.dpi)};
  }
  layout =
      LayOutMessageBox(dc, box.text, caption_width, box.set->count,
                       SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                       SIZE{frame.right - frame.left, frame.bottom - frame.top}, box.dpi, icon);
  SelectObject(dc, old);
  DeleteDC(dc);
  return layout;
}

// Lays the box out at dpi: its font, its icon and its rectangles.
void MeasureBoxAt(Box* box, UINT dpi) {
  box->dpi = dpi;
  box->ReleaseFont();
  box->font = MessageFontAt(dpi);
  // Shared: it lives as long as the process, like the system's.
  box->icon = IconFor(box->type, dpi);
  box->layout = MeasureBox(*box);
}

// The box's window and buttons put where its layout now says, with the font at its DPI;
// where given, its corner goes to `corner`.
void ArrangeBox(Box* box, DWORD ex_style, const POINT* corner) {
  for (std::size_t i = 0; i < box->buttons.size() && i < box->layout.buttons.size(); ++i) {
    const RECT& r = box->layout.buttons[i];
    SendMessageA(box->buttons[i], WM_SETFONT, reinterpret_cast<WPARAM>(box->font), FALSE);
    SetWindowPos(box->buttons[i], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT outer{0, 0, box->layout.client.cx, box->layout.client.cy};
  AdjustWindowRectExForDpi(&outer, kBoxStyle, FALSE, ex_style, box->dpi);
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (corner == nullptr ? SWP_NOMOVE : 0);
  SetWindowPos(box->hwnd, nullptr, corner != nullptr ? corner->x : 0,
               corner != nullptr ? corner->y : 0, outer.right - outer.left,
               outer.bottom - outer.top, flags);
  InvalidateRect(box->hwnd, nullptr, TRUE);
}

// The windows the box disables: every enabled top-level window of the thread for a
// task-modal box, the owner alone otherwise. Exactly these are enabled again.
struct Collect {
  std::vector<HWND>* windows;
};

BOOL CALLBACK CollectEnabled(HWND hwnd, LPARAM param) {
  auto* collect = reinterpret_cast<Collect*>(param);
  if (IsWindowEnabled(hwnd)) {
    collect->windows->push_back(hwnd);
  }
  return TRUE;
}

std::vector<HWND> WindowsToDisable(HWND owner_root, bool task_modal) {
  std::vector<HWND> windows;
  if (task_modal) {
    Collect collect{&windows};
    EnumThreadWindows(GetCurrentThreadId(), CollectEnabled, reinterpret_cast<LPARAM>(&collect));
  } else if (owner_root && IsWindowEnabled(owner_root)) {
    windows.push_back(owner_root);
  }
  return windows;
}

RECT PlaceBox(const MessageBoxLayout& layout, DWORD ex_style, HWND owner_root, UINT dpi) {
  RECT outer{0, 0, layout.client.cx, layout.client.cy};
  AdjustWindowRectExForDpi(&outer, kBoxStyle, FALSE, ex_style, dpi);
  int width = outer.right - outer.left;
  int height = outer.bottom - outer.top;
  int screen_width = GetSystemMetrics(SM_CXSCREEN);
  int screen_height = GetSystemMetrics(SM_CYSCREEN);
  RECT around{0, 0, screen_width, screen_height};
  if (owner_root) {
    GetWindowRect(owner_root, &around);
  }
  int x = around.left + ((around.right - around.left) - width) / 2;
  int y = around.top + ((around.bottom - around.top) - height) / 2;
  // Keep the whole box on the screen where it fits.
  x = std::max(0, std::min(x, screen_width - width));
  y = std::max(0, std::min(y, screen_height - height));
  return RECT{x, y, x + width, y + height};
}

}  // namespace

LRESULT CALLBACK MessageBoxWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
    auto* box = create ? static_cast<Box*>(create->lpCreateParams) : nullptr;
    if (!box) {
      return FALSE;  // a box window exists only inside MessageBoxA
    }
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(box));
    if (Box::From(hwnd) != box) {
      return FALSE;
    }
    box->hwnd = hwnd;
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
  Box* box = Box::From(hwnd);
  if (!box) {
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
  switch (msg) {
    case WM_CREATE:
      return OnBoxCreate(box, hwnd);
    case WM_PAINT:
      return OnBoxPaint(box, hwnd);
    case WM_COMMAND:
      return OnBoxCommand(box, wparam);
    case WM_ACTIVATE:
      return OnBoxActivate(box, wparam);
    case WM_SETFOCUS:
      if (box->last_focus && IsWindow(box->last_focus)) {
        SetFocus(box->last_focus);
      }
      return 0;
    case WM_DPICHANGED: {
      // Moved to a screen of another scale, or the desktop's scale changed: the box is laid
      // out again at the new DPI, its corner where the system suggests.
      MeasureBoxAt(box, LOWORD(wparam));
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      const POINT corner =
          suggested != nullptr ? POINT{suggested->left, suggested->top} : POINT{0, 0};
      ArrangeBox(box, static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE)),
                 suggested != nullptr ? &corner : nullptr);
      return 0;
    }
    case WM_CLOSE:
      return OnBoxClose(box);
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) == SC_CLOSE) {
        return OnBoxClose(box);
      }
      break;
    case WM_DESTROY:
      // Destroyed from outside (PlatformShutdown, DestroyWindow): the loop must stop.
      box->done = true;
      break;
    case WM_NCDESTROY:
      SetWindowLongPtrA(hwnd, 0, 0);
      box->hwnd = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace user

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  using namespace user;
  if (owner && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const ButtonSet* set = nullptr;
  for (const ButtonSet& s : kButtonSets) {
    if (s.type == (type & MB_TYPEMASK)) {
      set = &s;
    }
  }
  if (!set) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }

  Box box;
  box.text = text ? text : "";
  box.caption = caption ? caption : GbkLabel(ControlLabel::kErrorCaption);
  box.set = set;
  int default_index = static_cast<int>((type & MB_DEFMASK) >> 8);
  box.default_index = default_index < set->count ? default_index : 0;
  box.type = type;

  HWND owner_root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  bool system_modal = (type & MB_MODEMASK) == MB_SYSTEMMODAL;
  // Only MB_TASKMODAL disables the thread's windows when there is no owner; an unowned
  // application-modal box disables nothing, as Windows documents MB_TASKMODAL against it.
  bool task_modal = !system_modal && (type & MB_MODEMASK) == MB_TASKMODAL;
  DWORD ex_style = kBoxExStyle | (system_modal || (type & MB_TOPMOST) ? WS_EX_TOPMOST : 0);
  HWND previous_active = GetActiveWindow();
  // A task-modal box without an owner is owned by the window that was active, so a click on
  // that disabled window finds the box as its enabled popup and brings it forward
  // (DefWindowProcA's WM_SETCURSOR with HTERROR). It is still placed as an unowned box.
  HWND box_owner = owner_root;
  if (!box_owner && task_modal && previous_active) {
    box_owner = GetAncestor(previous_active, GA_ROOT);
  }

  // At the DPI of the screen it opens on: its owner's, where it has one.
  MeasureBoxAt(&box, box_owner ? GetDpiForWindow(box_owner) : GetDpiForSystem());
  if (box.layout.buttons.size() != static_cast<std::size_t>(set->count)) {
    return 0;
  }
  RECT place = PlaceBox(box.layout, ex_style, owner_root, box.dpi);
  std::vector<HWND> disabled = WindowsToDisable(owner_root, task_modal);
  HWND hwnd = CreateWindowExA(ex_style, kMessageBoxClass, box.caption.c_str(), kBoxStyle,
                              place.left, place.top, place.right - place.left,
                              place.bottom - place.top, box_owner, nullptr, nullptr, &box);
  if (!hwnd) {
    return 0;
  }
  // A display that put the new window on a screen of another scale: laid out again there.
  if (const UINT dpi = GetDpiForWindow(hwnd); dpi != 0 && dpi != box.dpi) {
    MeasureBoxAt(&box, dpi);
    const RECT again = PlaceBox(box.layout, ex_style, owner_root, box.dpi);
    const POINT corner{again.left, again.top};
    ArrangeBox(&box, ex_style, &corner);
  }
  // The box paints its message itself: assistive technology reads it as the box's text.
  AccessibleNote note;
  note.role = ROLE_SYSTEM_ALERT;
  note.content = box.text;
  SetWindowAccessible(hwnd, note);
  if (!set->cancel_id) {
    if (HMENU menu = GetSystemMenu(hwnd, FALSE)) {
      EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    }
  }
  for (HWND w : disabled) {
    EnableWindow(w, FALSE);
  }
  ShowWindow(hwnd, SW_SHOWNORMAL);
  SetActiveWindow(hwnd);
  box.FocusButton(box.default_index);

  bool quit = false;
  int quit_code = 0;
  while (!box.done && IsWindow(hwnd)) {
    MSG msg{};
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      quit = true;
      quit_code = static_cast<int>(msg.wParam);
      box.result = set->cancel_id;
      break;
    }
    if (got == -1) {
      break;
    }
    if (box.PreTranslate(msg)) {
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }

  // Enabled again before the box goes, so activation can return to them.
  for (auto it = disabled.rbegin(); it != disabled.rend(); ++it) {
    if (IsWindow(*it)) {
      EnableWindow(*it, TRUE);
    }
  }
  if (IsWindow(hwnd)) {
    DestroyWindow(hwnd);
  }
  if (previous_active && IsWindow(previous_active) && IsWindowEnabled(previous_active)) {
    SetActiveWindow(previous_active);
  }
  // The quit message belongs to the loop outside the box.
  if (quit) {
    PostQuitMessage(quit_code);
  }
  return box.result;
}

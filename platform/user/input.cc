// Input: the host's mouse, key and text events become messages when the message loop takes
// them, as Windows does it.
//
// Mouse: the window under the cursor is found by hit testing (WM_NCHITTEST, HTTRANSPARENT
// passing the point on), unless a window has the capture. A press on an inactive top-level
// window asks WM_MOUSEACTIVATE first, then WM_SETCURSOR goes out, then the message: client
// messages in client coordinates with MK_ flags, WM_NC* messages with the hit code and screen
// coordinates. Double-clicks need CS_DBLCLKS in the client area (never in the frame), the
// same button on the same window within GetDoubleClickTime and SM_CXDOUBLECLK. A disabled
// window gets no mouse input: on a disabled top-level window the press only produces
// WM_SETCURSOR with HTERROR and the mouse message in its high word, which a modal loop's
// owner reacts to; on a disabled child nothing happens.
//
// Keys go to the focus window (WM_SYSKEYDOWN with Alt, or for F10 and Alt itself), or as
// WM_SYS* messages to the active window when nothing has the focus; a disabled focus window
// gets none. Typed text arrives from the host already composed (input methods included, in
// the user's keyboard layout), so it becomes WM_CHAR at once, in GBK bytes (lead byte, then
// trail byte; "?" for a character GBK does not have). TranslateMessage makes the characters
// of key presses the host sends no text for, from the US layout: printable keys, control
// characters (Enter, Backspace, Tab, Esc, Ctrl+letter) and the WM_SYSCHAR of Alt
// combinations. A press whose text follows it in the host's queue is known as such when it
// is taken, so its character is not made twice.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "user/window.h"

namespace user {

namespace {

struct ScanEntry {
  int vk;
  BYTE scan;
};

constexpr ScanEntry kScanCodes[] = {
    {VK_ESCAPE, 0x01},
    {'1', 0x02},
    {'2', 0x03},
    {'3', 0x04},
    {'4', 0x05},
    {'5', 0x06},
    {'6', 0x07},
    {'7', 0x08},
    {'8', 0x09},
    {'9', 0x0A},
    {'0', 0x0B},
    {VK_OEM_MINUS, 0x0C},
    {VK_OEM_PLUS, 0x0D},
    {VK_BACK, 0x0E},
    {VK_TAB, 0x0F},
    {'Q', 0x10},
    {'W', 0x11},
    {'E', 0x12},
    {'R', 0x13},
    {'T', 0x14},
    {'Y', 0x15},
    {'U', 0x16},
    {'I', 0x17},
    {'O', 0x18},
    {'P', 0x19},
    {VK_OEM_4, 0x1A},
    {VK_OEM_6, 0x1B},
    {VK_RETURN, 0x1C},
    {VK_CONTROL, 0x1D},
    {VK_LCONTROL, 0x1D},
    {VK_RCONTROL, 0x1D},
    {'A', 0x1E},
    {'S', 0x1F},
    {'D', 0x20},
    {'F', 0x21},
    {'G', 0x22},
    {'H', 0x23},
    {'J', 0x24},
    {'K', 0x25},
    {'L', 0x26},
    {VK_OEM_1, 0x27},
    {VK_OEM_7, 0x28},
    {VK_OEM_3, 0x29},
    {VK_SHIFT, 0x2A},
    {VK_LSHIFT, 0x2A},
    {VK_OEM_5, 0x2B},
    {'Z', 0x2C},
    {'X', 0x2D},
    {'C', 0x2E},
    {'V', 0x2F},
    {'B', 0x30},
    {'N', 0x31},
    {'M', 0x32},
    {VK_OEM_COMMA, 0x33},
    {VK_OEM_PERIOD, 0x34},
    {VK_OEM_2, 0x35},
    {VK_DIVIDE, 0x35},
    {VK_RSHIFT, 0x36},
    {VK_MULTIPLY, 0x37},
    {VK_SNAPSHOT, 0x37},
    {VK_MENU, 0x38},
    {VK_LMENU, 0x38},
    {VK_RMENU, 0x38},
    {VK_SPACE, 0x39},
    {VK_CAPITAL, 0x3A},
    {VK_F1, 0x3B},
    {VK_F1 + 1, 0x3C},
    {VK_F1 + 2, 0x3D},
    {VK_F4, 0x3E},
    {VK_F1 + 4, 0x3F},
    {VK_F1 + 5, 0x40},
    {VK_F1 + 6, 0x41},
    {VK_F1 + 7, 0x42},
    {VK_F1 + 8, 0x43},
    {VK_F10, 0x44},
    {VK_NUMLOCK, 0x45},
    {VK_PAUSE, 0x45},
    {VK_SCROLL, 0x46},
    {VK_HOME, 0x47},
    {VK_NUMPAD0 + 7, 0x47},
    {VK_UP, 0x48},
    {VK_NUMPAD0 + 8, 0x48},
    {VK_PRIOR, 0x49},
    {VK_NUMPAD9, 0x49},
    {VK_SUBTRACT, 0x4A},
    {VK_LEFT, 0x4B},
    {VK_NUMPAD0 + 4, 0x4B},
    {VK_CLEAR, 0x4C},
    {VK_NUMPAD0 + 5, 0x4C},
    {VK_RIGHT, 0x4D},
    {VK_NUMPAD0 + 6, 0x4D},
    {VK_ADD, 0x4E},
    {VK_END, 0x4F},
    {VK_NUMPAD0 + 1, 0x4F},
    {VK_DOWN, 0x50},
    {VK_NUMPAD0 + 2, 0x50},
    {VK_NEXT, 0x51},
    {VK_NUMPAD0 + 3, 0x51},
    {VK_INSERT, 0x52},
    {VK_NUMPAD0, 0x52},
    {VK_DELETE, 0x53},
    {VK_DECIMAL, 0x53},
    {VK_F1 + 10, 0x57},
    {VK_F12, 0x58},
    {VK_LWIN, 0x5B},
    {VK_RWIN, 0x5C},
    {VK_APPS, 0x5D},
};

BYTE ScanCodeOf(int vk) {
  for (const ScanEntry& e : kScanCodes) {
    if (e.vk == vk) {
      return e.scan;
    }
  }
  return 0;
}

bool IsExtendedKey(int vk) {
  switch (vk) {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_SNAPSHOT:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_CANCEL:
      return true;
    default:
      return false;
  }
}

// The character a key types on the US layout, or 0.
char CharOfKey(int vk, bool shift) {
  if (vk >= 'A' && vk <= 'Z') {
    return static_cast<char>(shift ? vk : vk - 'A' + 'a');
  }
  if (vk >= '0' && vk <= '9') {
    constexpr char kShifted[] = ")!@#$%^&*(";
    return shift ? kShifted[vk - '0'] : static_cast<char>(vk);
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
    return static_cast<char>('0' + vk - VK_NUMPAD0);
  }
  struct Oem {
    int vk;
    char plain;
    char shifted;
  };
  constexpr Oem kOem[] = {
      {VK_SPACE, ' ', ' '},     {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},
      {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'},
      {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
      {VK_OEM_5, '\\', '|'},    {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
      {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},       {VK_SUBTRACT, '-', '-'},
      {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'},
  };
  for (const Oem& o : kOem) {
    if (o.vk == vk) {
      return shift ? o.shifted : o.plain;
    }
  }
  return 0;
}

BYTE& Key(int vk) { return State().key_state[static_cast<std::size_t>(vk & 0xFF)]; }
bool IsDown(int vk) { return (Key(vk) & 0x80) != 0; }

void SetKey(int vk, bool down) {
  BYTE& k = Key(vk);
  if (down) {
    if ((k & 0x80) == 0) {
      k ^= 0x01;  // each press toggles, as Caps Lock shows
    }
    k |= 0x80;
  } else {
    k &= static_cast<BYTE>(~0x80);
  }
}

void SyncModifier(int generic, int left, int right, bool down) {
  if (IsDown(generic) == down) {
    return;
  }
  SetKey(generic, down);
  if (down) {
    if (!IsDown(right)) {
      SetKey(left, true);
    }
  } else {
    SetKey(left, false);
    SetKey(right, false);
  }
}

void SyncModifiers(unsigned modifiers) {
  SyncModifier(VK_SHIFT, VK_LSHIFT, VK_RSHIFT,
               host::HasModifier(modifiers, host::Modifier::kShift));
  SyncModifier(VK_CONTROL, VK_LCONTROL, VK_RCONTROL,
               host::HasModifier(modifiers, host::Modifier::kCtrl));
  SyncModifier(VK_MENU, VK_LMENU, VK_RMENU, host::HasModifier(modifiers, host::Modifier::kAlt));
}

int GenericKey(int vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
      return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
      return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
      return VK_MENU;
    default:
      return vk;
  }
}

WPARAM MouseKeyFlags() {
  WPARAM f = 0;
  if (IsDown(VK_LBUTTON)) {
    f |= MK_LBUTTON;
  }
  if (IsDown(VK_RBUTTON)) {
    f |= MK_RBUTTON;
  }
  if (IsDown(VK_MBUTTON)) {
    f |= MK_MBUTTON;
  }
  if (IsDown(VK_SHIFT)) {
    f |= MK_SHIFT;
  }
  if (IsDown(VK_CONTROL)) {
    f |= MK_CONTROL;
  }
  return f;
}

LPARAM PointParam(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

void Emit(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, const RawInput& raw) {
  State().cooked_input.push_back(MSG{hwnd, message, wparam, lparam, raw.time, raw.pt});
}

void CookKey(const RawInput& raw) {
  const host::Event& e = raw.event;
  const bool down = e.type == host::Event::Type::kKeyDown;
  const int vk = e.key & 0xFF;
  UserState& state = State();
  if (vk == VK_ESCAPE && down && !state.composition.empty()) {
    // Esc while composing belongs to the input method: it cancels the composition and closes
    // nothing (an input method that passes the key on still means that).
    state.composition.clear();
    if (state.focus != nullptr) {
      Emit(state.focus->handle, WM_IME_COMPOSITION, 0, kCompositionString, raw);
    }
    state.escape_cancelled_composition = true;
    return;
  }
  if (vk == VK_ESCAPE && !down && state.escape_cancelled_composition) {
    state.escape_cancelled_composition = false;
    return;
  }
  const int generic = GenericKey(vk);
  if (generic == VK_SHIFT || generic == VK_CONTROL || generic == VK_MENU) {
    SetKey(generic, down);
    if (vk != generic) {
      SetKey(vk, down);
    }
  } else {
    SyncModifiers(e.modifiers);
    SetKey(vk, down);
  }
  const bool alt = IsDown(VK_MENU);
  const bool ctrl = IsDown(VK_CONTROL);
  const int scan = e.scan_code != 0 ? e.scan_code : ScanCodeOf(vk);
  LPARAM lp = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
  // The host may say so itself, as set 1's E0 prefix.
  if (IsExtendedKey(vk) || (scan & 0xFF00) == 0xE000) {
    lp |= KF_EXTENDED_BIT;
  }
  if (alt) {
    lp |= KF_ALTDOWN_BIT;
  }
  if (!down) {
    lp |= KF_REPEAT_BIT | KF_UP_BIT;
  } else if (e.repeat) {
    lp |= KF_REPEAT_BIT;
  }
  bool sys = !ctrl && (alt || generic == VK_F10 || generic == VK_MENU);

  UserState& s = State();
  Window* target = s.focus;
  if (target == nullptr) {
    target = s.active;
    sys = true;
  }
  if (target == nullptr || !IsEnabledChain(target)) {
    return;
  }
  const UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  Emit(target->handle, message, static_cast<WPARAM>(generic), lp, raw);
  if (down && !s.raw_input.empty() &&
      s.raw_input.front().event.type == host::Event::Type::kTextInput) {
    constexpr std::size_t kRemembered = 16;
    s.host_typed_keys.push_back(s.cooked_input.back());
    if (s.host_typed_keys.size() > kRemembered) {
      s.host_typed_keys.pop_front();
    }
  }
}

// True (and forgotten) when the host typed this key press's text itself.
bool TakeHostTyped(const MSG& m) {
  auto& keys = State().host_typed_keys;
  for (auto it = keys.begin(); it != keys.end(); ++it) {
    if (it->hwnd == m.hwnd && it->message == m.message && it->wParam == m.wParam &&
        it->lParam == m.lParam && it->time == m.time) {
      keys.erase(it);
      return true;
    }
  }
  return false;
}

std::string Utf8ToGbk(const std::string& utf8) {
  int wide_len =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (wide_len <= 0) {
    return std::string();
  }
  std::u16string wide(static_cast<std::size_t>(wide_len), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                      wide_len);
  int gbk_len = WideCharToMultiByte(CP_GBK, 0, wide.data(), wide_len, nullptr, 0, "?", nullptr);
  if (gbk_len <= 0) {
    return std::string();
  }
  std::string gbk(static_cast<std::size_t>(gbk_len), '\0');
  WideCharToMultiByte(CP_GBK, 0, wide.data(), wide_len, gbk.data(), gbk_len, "?", nullptr);
  return gbk;
}

// The input method's composition goes to the focused window, in turn with the keys and text
// around it.
void CookComposition(const RawInput& raw) {
  UserState& s = State();
  s.composition = Utf8ToGbk(raw.event.text);
  Window* target = s.focus;
  if (target == nullptr || !IsEnabledChain(target)) {
    return;
  }
  Emit(target->handle, WM_IME_COMPOSITION, 0, kCompositionString, raw);
}

void CookText(const RawInput& raw) {
  UserState& s = State();
  Window* target = s.focus;
  if (target == nullptr || !IsEnabledChain(target) || raw.event.text.empty()) {
    return;
  }
  // With Ctrl or Alt alone held the keys are a shortcut, not text (Ctrl+Alt types, as AltGr).
  if (IsDown(VK_CONTROL) != IsDown(VK_MENU)) {
    return;
  }
  const std::string gbk = Utf8ToGbk(raw.event.text);
  for (char c : gbk) {
    Emit(target->handle, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1, raw);
  }
}

struct Hit {
  HWND window = nullptr;
  LRESULT code = HTNOWHERE;
  bool disabled = false;  // the point is over a disabled window (window is that window)
};

bool ContainsScreen(const Window* w, POINT p) {
  POINT o = ScreenOrigin(w);
  return p.x >= o.x && p.y >= o.y && p.x < o.x + w->Width() && p.y < o.y + w->Height();
}

bool ClientContainsScreen(const Window* w, POINT p) {
  POINT o = ScreenOrigin(w);
  return p.x >= o.x + w->client.left && p.y >= o.y + w->client.top && p.x < o.x + w->client.right &&
         p.y < o.y + w->client.bottom;
}

Hit Descend(HWND hwnd, POINT p);

// The hit among shown windows that contain p, in order: a disabled one ends the search with
// HTERROR, the others are descended into. A window gone since it was listed (destroyed by
// an earlier WM_NCHITTEST) is passed over.
Hit FirstHit(const std::vector<HWND>& candidates, POINT p) {
  for (HWND k : candidates) {
    Window* c = Peek(k);
    if (c == nullptr) {
      continue;
    }
    if (c->style & WS_DISABLED) {
      return Hit{k, HTERROR, true};
    }
    Hit h = Descend(k, p);
    if (h.window != nullptr) {
      return h;
    }
  }
  return {};
}

// w is shown, enabled and contains p.
Hit Descend(HWND hwnd, POINT p) {
  Window* w = Peek(hwnd);
  if (w == nullptr) {
    return {};
  }
  if (ClientContainsScreen(w, p)) {
    std::vector<HWND> kids;
    for (Window* c : w->children) {
      if ((c->style & WS_VISIBLE) && ContainsScreen(c, p)) {
        kids.push_back(c->handle);
      }
    }
    Hit h = FirstHit(kids, p);
    if (h.window != nullptr) {
      return h;
    }
  }
  LRESULT code = Send(hwnd, WM_NCHITTEST, 0, PointParam(p));
  if (Peek(hwnd) == nullptr || code == HTTRANSPARENT) {
    return {};
  }
  return Hit{hwnd, code, false};
}

Hit HitTestScreen(POINT p, host::WindowId preferred) {
  std::vector<HWND> tops;
  Window* first = FromHostId(preferred);
  if (first != nullptr && (first->style & WS_VISIBLE) && ContainsScreen(first, p)) {
    tops.push_back(first->handle);
  }
  for (Window* t : State().top_levels) {
    if (t != first && (t->style & WS_VISIBLE) && ContainsScreen(t, p)) {
      tops.push_back(t->handle);
    }
  }
  return FirstHit(tops, p);
}

UINT ButtonBase(host::MouseButton b) {
  switch (b) {
    case host::MouseButton::kLeft:
      return WM_LBUTTONDOWN;
    case host::MouseButton::kRight:
      return WM_RBUTTONDOWN;
    case host::MouseButton::kMiddle:
      return WM_MBUTTONDOWN;
  }
  return WM_LBUTTONDOWN;
}

int ButtonKey(host::MouseButton b) {
  switch (b) {
    case host::MouseButton::kLeft:
      return VK_LBUTTON;
    case host::MouseButton::kRight:
      return VK_RBUTTON;
    case host::MouseButton::kMiddle:
      return VK_MBUTTON;
  }
  return VK_LBUTTON;
}

// The non-client form of a client mouse message (0 where there is none).
UINT NonClientMessage(UINT client) {
  switch (client) {
    case WM_MOUSEMOVE:
      return WM_NCMOUSEMOVE;
    case WM_LBUTTONDOWN:
      return WM_NCLBUTTONDOWN;
    case WM_LBUTTONUP:
      return WM_NCLBUTTONUP;
    case WM_LBUTTONDBLCLK:
      return WM_NCLBUTTONDBLCLK;
    case WM_RBUTTONDOWN:
      return WM_NCRBUTTONDOWN;
    case WM_RBUTTONUP:
      return WM_NCRBUTTONUP;
    case WM_RBUTTONDBLCLK:
      return WM_NCRBUTTONDBLCLK;
    default:
      return 0;
  }
}

void CookMouse(const RawInput& raw) {
  using Type = host::Event::Type;
  const host::Event& e = raw.event;
  UserState& s = State();
  const POINT pt{e.x, e.y};
  UINT client_message = WM_MOUSEMOVE;
  if (e.type == Type::kMouseDown) {
    SetKey(ButtonKey(e.button), true);
    client_message = ButtonBase(e.button);
  } else if (e.type == Type::kMouseUp) {
    SetKey(ButtonKey(e.button), false);
    client_message = ButtonBase(e.button) + 1;
  }

  if (e.type == Type::kMouseWheel) {
    Window* target = s.focus ? s.focus : s.active;
    if (target == nullptr || !IsEnabledChain(target)) {
      return;
    }
    Emit(target->handle, WM_MOUSEWHEEL,
         MAKEWPARAM(static_cast<WORD>(MouseKeyFlags()), static_cast<WORD>(e.wheel_delta)),
         PointParam(pt), raw);
    return;
  }

  HWND target = nullptr;
  LRESULT hit = HTCLIENT;
  const bool captured = s.capture != nullptr;
  if (captured) {
    target = s.capture->handle;
  } else {
    Hit h = HitTestScreen(pt, e.window);
    if (h.window == nullptr) {
      return;
    }
    if (h.disabled || h.code == HTERROR) {
      Window* w = Peek(h.window);
      if (w != nullptr && w->parent == nullptr && e.type != Type::kMouseUp) {
        // The owner of a modal loop hears of presses on the windows it disabled.
        Send(h.window, WM_SETCURSOR, reinterpret_cast<WPARAM>(h.window),
             MAKELPARAM(static_cast<WORD>(HTERROR), static_cast<WORD>(client_message)));
      } else if (w != nullptr && w->parent != nullptr) {
        ApplyCursor(SystemCursor(IDC_ARROW));
      }
      return;
    }
    target = h.window;
    hit = h.code;
  }

  const bool client = hit == HTCLIENT;
  UINT message = client ? client_message : NonClientMessage(client_message);
  if (message == 0) {
    return;
  }

  bool eat = false;
  if (e.type == Type::kMouseDown) {
    Window* w = Peek(target);
    if (w == nullptr) {
      return;
    }
    const bool dbl_allowed = !client || (w->cls && (w->cls->style & CS_DBLCLKS));
    LastClick& last = s.last_click;
    const int half_x = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    const int half_y = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    if (dbl_allowed && last.hwnd == target && last.down_message == message &&
        raw.time - last.time <= GetDoubleClickTime() && std::abs(pt.x - last.pt.x) <= half_x &&
        std::abs(pt.y - last.pt.y) <= half_y) {
      message += 2;  // ..BUTTONDOWN to ..BUTTONDBLCLK
      last = LastClick{};
    } else {
      last = LastClick{target, message, raw.time, pt};
    }

    Window* top = Root(w);
    if (!captured && top != s.active) {
      LRESULT ma = Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->handle),
                        MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(client_message)));
      top = Peek(top->handle);
      if (top != nullptr && (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT)) {
        ActivateWindow(top, WA_CLICKACTIVE, ActivationSource::kProgram);
      }
      eat = ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT;
      if (Peek(target) == nullptr) {
        return;
      }
    }
  }
  if (!captured) {
    Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
         MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(client_message)));
  }
  Window* w = Peek(target);
  if (eat || w == nullptr) {
    return;
  }
  if (client) {
    POINT o = ScreenOrigin(w);
    POINT c{pt.x - o.x - w->client.left, pt.y - o.y - w->client.top};
    Emit(target, message, MouseKeyFlags(), PointParam(c), raw);
  } else {
    Emit(target, message, static_cast<WPARAM>(hit), PointParam(pt), raw);
  }
}

void Cook(const RawInput& raw) {
  using Type = host::Event::Type;
  switch (raw.event.type) {
    case Type::kKeyDown:
    case Type::kKeyUp:
      CookKey(raw);
      break;
    case Type::kTextInput:
      CookText(raw);
      break;
    case Type::kComposition:
      CookComposition(raw);
      break;
    case Type::kMouseMove:
    case Type::kMouseDown:
    case Type::kMouseUp:
    case Type::kMouseWheel:
      CookMouse(raw);
      break;
    default:
      break;
  }
}

}  // namespace

void QueueInput(const host::Event& event) {
  using Type = host::Event::Type;
  UserState& s = State();
  const bool mouse = event.type == Type::kMouseMove || event.type == Type::kMouseDown ||
                     event.type == Type::kMouseUp || event.type == Type::kMouseWheel;
  if (mouse && event.type != Type::kMouseWheel) {
    s.cursor_pos = POINT{event.x, event.y};
  }
  RawInput raw{event, static_cast<DWORD>(NowMs()), s.cursor_pos};
  if (event.type == Type::kMouseWheel) {
    raw.pt = POINT{event.x, event.y};
  }
  // Moves not yet taken are merged: only where the mouse is now matters.
  if (event.type == Type::kMouseMove && !s.raw_input.empty() &&
      s.raw_input.back().event.type == Type::kMouseMove) {
    s.raw_input.back() = raw;
    return;
  }
  s.raw_input.push_back(std::move(raw));
}

bool TakeInput(const MessageFilter& filter, bool remove, MSG* msg) {
  UserState& s = State();
  for (;;) {
    for (auto it = s.cooked_input.begin(); it != s.cooked_input.end(); ++it) {
      if (!filter.AcceptsWindow(it->hwnd) || !filter.Accepts(it->message)) {
        continue;
      }
      *msg = *it;
      if (remove) {
        s.cooked_input.erase(it);
      }
      return true;
    }
    if (s.raw_input.empty()) {
      return false;
    }
    RawInput raw = std::move(s.raw_input.front());
    s.raw_input.pop_front();
    Cook(raw);
  }
}

}  // namespace user

using user::State;

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr) {
    return FALSE;
  }
  switch (msg->message) {
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return TRUE;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      break;
    default:
      return FALSE;
  }
  const int vk = static_cast<int>(msg->wParam & 0xFF);
  const bool shift = user::IsDown(VK_SHIFT);
  const bool ctrl = user::IsDown(VK_CONTROL);
  const bool alt = (msg->lParam & KF_ALTDOWN_BIT) != 0;
  char ch = 0;
  UINT out = WM_CHAR;
  if (msg->message == WM_SYSKEYDOWN) {
    if (!alt) {
      return TRUE;
    }
    out = WM_SYSCHAR;
    switch (vk) {
      case VK_RETURN:
        ch = '\r';
        break;
      case VK_BACK:
        ch = '\b';
        break;
      default:
        ch = user::CharOfKey(vk, shift);
        break;
    }
  } else if (ctrl && !alt) {
    if (vk >= 'A' && vk <= 'Z') {
      ch = static_cast<char>(vk - 'A' + 1);
    } else {
      switch (vk) {
        case VK_OEM_4:
          ch = 0x1B;
          break;
        case VK_OEM_5:
          ch = 0x1C;
          break;
        case VK_OEM_6:
          ch = 0x1D;
          break;
        case VK_RETURN:
          ch = '\n';
          break;
        case VK_BACK:
          ch = 0x7F;
          break;
        case VK_CANCEL:
          ch = 0x03;
          break;
        default:
          break;
      }
    }
  } else {
    switch (vk) {
      case VK_RETURN:
        ch = '\r';
        break;
      case VK_BACK:
        ch = '\b';
        break;
      case VK_TAB:
        ch = '\t';
        break;
      case VK_ESCAPE:
        ch = 0x1B;
        break;
      default:
        if (!alt && !user::TakeHostTyped(*msg)) {
          const bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
          const bool upper = vk >= 'A' && vk <= 'Z' ? shift != caps : shift;
          ch = user::CharOfKey(vk, upper);
        }
        break;
    }
  }
  if (ch != 0) {
    auto& s = State();
    s.posted.push_back(MSG{msg->hwnd, out, static_cast<WPARAM>(static_cast<unsigned char>(ch)),
                           msg->lParam, msg->time, msg->pt});
  }
  return TRUE;
}

SHORT GetKeyState(int virt_key) {
  BYTE k = user::Key(virt_key);
  int r = (k & 0x80) ? 0xFF80 : 0;
  r |= k & 0x01;
  return static_cast<SHORT>(r);
}

SHORT GetAsyncKeyState(int virt_key) {
  return static_cast<SHORT>(user::IsDown(virt_key) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* key_state) {
  if (key_state == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::copy(State().key_state.begin(), State().key_state.end(), key_state);
  return TRUE;
}

// Programs that drive a control with the messages a key press makes set the modifiers here,
// where the control's GetKeyState reads them, as on Windows.
BOOL SetKeyboardState(BYTE* key_state) {
  if (key_state == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::copy(key_state, key_state + State().key_state.size(), State().key_state.begin());
  return TRUE;
}

UINT MapVirtualKeyA(UINT code, UINT map_type) {
  switch (map_type) {
    case MAPVK_VK_TO_VSC:
      return user::ScanCodeOf(static_cast<int>(code));
    case MAPVK_VSC_TO_VK:
      for (const user::ScanEntry& e : user::kScanCodes) {
        if (e.scan == code) {
          return static_cast<UINT>(e.vk);
        }
      }
      return 0;
    case MAPVK_VK_TO_CHAR: {
      int vk = static_cast<int>(code);
      if (vk >= 'A' && vk <= 'Z') {
        return static_cast<UINT>(vk);
      }
      return static_cast<unsigned char>(user::CharOfKey(vk, false));
    }
    default:
      return 0;
  }
}

BOOL GetCursorPos(LPPOINT point) {
  if (point == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *point = State().cursor_pos;
  return TRUE;
}

HWND WindowFromPoint(POINT point) {
  user::Hit h = user::HitTestScreen(point, 0);
  if (h.window == nullptr) {
    return nullptr;
  }
  if (h.disabled) {
    // A disabled child is passed over for its parent; a disabled top-level window is found.
    user::Window* w = user::Peek(h.window);
    if (w != nullptr && w->parent != nullptr) {
      return w->parent->handle;
    }
  }
  return h.window;
}

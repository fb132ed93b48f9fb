// The shared part of the trace programs (see trace.h).
#include "trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace trace {

namespace {

// Feeds synthetic input to a window, waits for messages to settle and prints the trace's lines.
// ParseKey turns a name such as "Shift+Home" into a key and modifiers, and Press or
// PressWithoutChar hands them to SendKey, which sets the keyboard state around the messages. Input
// is sent, so its effect is there on return; TypeBytes instead posts and then empties the queue.
// CreateToolWindow and ShowTool are called in that order, and any failure ends in Fail.
bool IsExtendedKey(int vk) {
  switch (vk) {
    case VK_HOME:
    case VK_END:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_INSERT:
    case VK_DELETE:
      return true;
    default:
      return false;
  }
}

// What the US layout types for the key, with these modifiers; 0 for nothing.
unsigned char CharOf(int vk, unsigned modifiers) {
  const bool ctrl = (modifiers & kCtrl) != 0;
  const bool shift = (modifiers & kShift) != 0;
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl gives the control character whether or not Shift is held: Ctrl+A is 1 and Ctrl+Z is 26.
    if (ctrl) return static_cast<unsigned char>(vk - 'A' + 1);
    return static_cast<unsigned char>(shift ? vk : vk - 'A' + 'a');
  }
  // With Shift or Ctrl a digit falls through to 0, and SendKey then sends no WM_CHAR.
  if (vk >= '0' && vk <= '9' && !ctrl && !shift) return static_cast<unsigned char>(vk);
  switch (vk) {
    case VK_BACK:
      return ctrl ? 0x7F : 0x08;
    case VK_RETURN:
      return ctrl ? '\n' : '\r';
    case VK_TAB:
      return ctrl ? 0 : '\t';
    case VK_ESCAPE:
      return 0x1B;
    case VK_SPACE:
      return ' ';
    default:
      return 0;
  }
}

LPARAM KeyParam(int vk, bool release) {
  const UINT scan = MapVirtualKeyA(static_cast<UINT>(vk), MAPVK_VK_TO_VSC);
  // Repeat count 1 in the low word, scan code in bits 16 to 23, and bit 24 for the keys that share
  // a scan code with the numeric pad. On release, bits 30 and 31 say the key was down and is going
  // up. With scan code 0x47, Home gives 0x01470001, then 0xC1470001.
  LPARAM lp = 1 | static_cast<LPARAM>((scan & 0xFF) << 16);
  if (IsExtendedKey(vk)) lp |= 1 << 24;
  if (release) lp |= static_cast<LPARAM>(0xC0000000u);
  return lp;
}

void HoldModifiers(unsigned modifiers) {
  // Sent messages do not change the key state, so it is set here for a control that calls
  // GetKeyState. Starting from zeros also releases all other keys and turns Caps Lock off for this
  // thread.
  BYTE keys[256] = {};
  if (modifiers & kShift) keys[VK_SHIFT] = keys[VK_LSHIFT] = 0x80;
  if (modifiers & kCtrl) keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
  SetKeyboardState(keys);
}

void SendKey(HWND target, int vk, unsigned modifiers, bool with_char) {
  HoldModifiers(modifiers);
  SendMessageA(target, WM_KEYDOWN, static_cast<WPARAM>(vk), KeyParam(vk, false));
  const unsigned char ch = with_char ? CharOf(vk, modifiers) : 0;
  // Sent between down and up, where TranslateMessage's character would arrive in a real message
  // loop. Modifiers stay held until after WM_KEYUP.
  if (ch != 0) SendMessageA(target, WM_CHAR, ch, KeyParam(vk, false));
  SendMessageA(target, WM_KEYUP, static_cast<WPARAM>(vk), KeyParam(vk, true));
  HoldModifiers(kNone);
}

struct NamedKey {
  const char* name;
  int vk;
};

constexpr NamedKey kKeys[] = {
    {"Home", VK_HOME},      {"End", VK_END},      {"Left", VK_LEFT},     {"Right", VK_RIGHT},
    {"Up", VK_UP},          {"Down", VK_DOWN},    {"Delete", VK_DELETE}, {"Insert", VK_INSERT},
    {"Backspace", VK_BACK}, {"Enter", VK_RETURN}, {"Tab", VK_TAB},       {"Esc", VK_ESCAPE},
    {"Space", VK_SPACE},    {"PageUp", VK_PRIOR}, {"PageDown", VK_NEXT},
};

}  // namespace

void Line(std::string_view key, std::string_view value) {
  std::fwrite(key.data(), 1, key.size(), stdout);
  std::fputs(": ", stdout);
  std::fwrite(value.data(), 1, value.size(), stdout);
  std::fputc('\n', stdout);
  // Flushed line by line, so what was traced before a crash is kept.
  std::fflush(stdout);
}

std::string Format(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  // Cuts the result at 1023 bytes. A std::string argument must be passed as c_str().
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

void Settle() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // The first loop empties the queue; this timer then allows 100 ms for messages that come later.
  // It has no window, so its WM_TIMER is known by a null hwnd and the returned id, and other
  // timers are dispatched as usual.
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, nullptr);
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == timer) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  KillTimer(nullptr, timer);
}

void Press(HWND target, int vk, unsigned modifiers) { SendKey(target, vk, modifiers, true); }

void PressWithoutChar(HWND target, int vk, unsigned modifiers) {
  SendKey(target, vk, modifiers, false);
}

void SendChar(HWND target, unsigned char ch, unsigned modifiers) {
  HoldModifiers(modifiers);
  SendMessageA(target, WM_CHAR, ch, 1);
  HoldModifiers(kNone);
}

void Type(HWND target, std::string_view gbk) {
  for (size_t i = 0; i < gbk.size(); ++i) {
    const auto lead = static_cast<unsigned char>(gbk[i]);
    // A pair goes as one message with the lead byte high: 京, bytes BE A9, is sent as 0xBEA9. A
    // lead byte with nothing after it goes alone as WM_CHAR.
    if (IsDBCSLeadByte(lead) && i + 1 < gbk.size()) {
      const auto trail = static_cast<unsigned char>(gbk[++i]);
      SendMessageA(target, WM_IME_CHAR, static_cast<WPARAM>(lead << 8 | trail), 1);
    } else {
      SendMessageA(target, WM_CHAR, lead, 1);
    }
  }
}

void TypeBytes(HWND target, std::string_view gbk) {
  // The cast keeps bytes from 0x80 up from being sign-extended in wparam. The loop below omits
  // TranslateMessage, as the characters are already made.
  for (char c : gbk) PostMessageA(target, WM_CHAR, static_cast<unsigned char>(c), 1);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

bool ParseKey(std::string_view name, int* vk, unsigned* modifiers) {
  *modifiers = kNone;
  // Takes prefixes in any order, so "Shift+Ctrl+Up" and "Ctrl+Shift+Up" mean the same.
  for (;;) {
    if (name.substr(0, 6) == "Shift+") {
      *modifiers |= kShift;
      name.remove_prefix(6);
    } else if (name.substr(0, 5) == "Ctrl+") {
      *modifiers |= kCtrl;
      name.remove_prefix(5);
    } else {
      break;
    }
  }
  // Capital letters and digits are their own virtual-key codes. A lower-case "a" is not accepted.
  if (name.size() == 1 &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
    *vk = name[0];
    return true;
  }
  for (const NamedKey& k : kKeys) {
    if (name == k.name) {
      *vk = k.vk;
      return true;
    }
  }
  return false;
}

std::string MessageName(UINT message) {
  struct Named {
    UINT message;
    const char* name;
  };
  static constexpr Named kNames[] = {
      {WM_CREATE, "WM_CREATE"},
      {WM_DESTROY, "WM_DESTROY"},
      {WM_MOVE, "WM_MOVE"},
      {WM_SIZE, "WM_SIZE"},
      {WM_ACTIVATE, "WM_ACTIVATE"},
      {WM_SETFOCUS, "WM_SETFOCUS"},
      {WM_KILLFOCUS, "WM_KILLFOCUS"},
      {WM_ENABLE, "WM_ENABLE"},
      {WM_CLOSE, "WM_CLOSE"},
      {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
      {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
      {WM_CANCELMODE, "WM_CANCELMODE"},
      {WM_CHILDACTIVATE, "WM_CHILDACTIVATE"},
      {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
      {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
      {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
      {WM_NCCREATE, "WM_NCCREATE"},
      {WM_NCDESTROY, "WM_NCDESTROY"},
      {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
      {WM_NCACTIVATE, "WM_NCACTIVATE"},
      {WM_COMMAND, "WM_COMMAND"},
      {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
      {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
  };
  for (const Named& n : kNames) {
    if (n.message == message) return n.name;
  }
  // An unlisted message is shown by number: WM_TIMER gives "0x0113".
  return Format("0x%04X", message);
}

HWND CreateToolWindow(const char* class_name, WNDPROC proc, const char* title) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = class_name;
  // A class name can be registered once per process, so a second call with the same name fails.
  // The class stays registered, and callers can create more windows of it.
  if (RegisterClassExA(&wc) == 0) Fail(Format("RegisterClassExA(%s) failed", class_name));
  HWND hwnd = CreateWindowExA(kToolExStyle, class_name, title, kToolStyle, 50, 50, 728, 413,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (hwnd == nullptr) {
    Fail(Format("CreateWindowExA(%s) failed (error %lu); under Wine, is DISPLAY set?", class_name,
                static_cast<unsigned long>(GetLastError())));
  }
  return hwnd;
}

void ShowTool(HWND hwnd) {
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  // Lets the activation and focus messages run before the caller goes on.
  Settle();
}

UINT DpiArgument(int argc, char** argv) {
  if (argc == 1) return USER_DEFAULT_SCREEN_DPI;
  int dpi = 0;
  if (argc != 3 || std::string(argv[1]) != "--dpi" || std::sscanf(argv[2], "%d", &dpi) != 1 ||
      dpi < 96 || dpi > 480) {
    Fail("usage: <trace program> [--dpi N], N from 96 to 480");
  }
  return static_cast<UINT>(dpi);
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "trace: %s\n", what.c_str());
  // Does not return, and callers count on that: they go on without a check of their own. The
  // message goes to stderr, apart from the trace on stdout.
  std::exit(1);
}

}  // namespace trace

// What the edit-control benchmarks share: a field like the tool's (400x32 at 120,112, sunken
// edge, the default GUI font, no length limit of its own) in a 728x413 parent window on the
// headless host, focused, and the loop that delivers what is queued.
#pragma once

#include "win32/win32.h"

namespace bench_field {

// Delivers every queued message, as the message loop would between two keystrokes.
inline void Drain() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

struct Field {
  HWND parent = nullptr;
  HWND edit = nullptr;
};

// Builds the field with this text (GBK) after PlatformStartup; focused, caret at the start.
// The text goes in after the limit is lifted, so a text longer than the default limit stays
// whole.
// DestroyWindow(parent) and PlatformShutdown end it.
inline Field MakeField(const char* text = "") {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = "BenchParent";
  RegisterClassExA(&wc);
  Field f;
  f.parent = CreateWindowExA(0, "BenchParent", "bench", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100,
                             100, 728, 413, nullptr, nullptr, nullptr, nullptr);
  f.edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 120, 112, 400, 32,
                           f.parent, nullptr, nullptr, nullptr);
  SendMessageA(f.edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
               TRUE);
  SendMessageA(f.edit, EM_SETLIMITTEXT, 0, 0);
  if (*text != '\0') SetWindowTextA(f.edit, text);
  SetFocus(f.edit);
  return f;
}

}  // namespace bench_field

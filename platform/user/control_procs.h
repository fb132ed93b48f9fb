// The window procedures of the system controls, for control_classes.cc to register.
#pragma once

#include "win32/win32.h"

namespace user {

// Each control keeps a pointer to its state in the first window extra bytes.
constexpr int kControlExtraBytes = static_cast<int>(sizeof(LONG_PTR));

LRESULT CALLBACK EditWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ButtonWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK MessageBoxWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// The message box's window class.
inline constexpr const char* kMessageBoxClass = "#32770";

}  // namespace user

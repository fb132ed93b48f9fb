/*
 * Registers a window class and creates one visible window of it, reporting a failure of either
 * step to gtest as well as to the caller.
 */
#include "support/top_level_window.h"

#include <gtest/gtest.h>

namespace testing_support {

HWND CreateTopLevelWindow(const char* class_name, WNDPROC proc, const char* title,
                          const RECT& bounds) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // A system colour stands in for a brush as its index plus one, which keeps index 0 distinct from
  // a null brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = class_name;
  if (RegisterClassExA(&wc) == 0) {
    ADD_FAILURE() << "RegisterClassExA failed for the window class " << class_name;
    return nullptr;
  }
  // Edges become sizes: left 10 and right 110 give a width of 100.
  HWND hwnd = CreateWindowExA(0, class_name, title, WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                              bounds.left, bounds.top, bounds.right - bounds.left,
                              bounds.bottom - bounds.top, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(hwnd, nullptr) << "CreateWindowExA failed for a window of class " << class_name;
  return hwnd;
}

}  // namespace testing_support

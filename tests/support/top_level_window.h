// A captioned top-level window for the control and dialog tests to hold their controls or own
// their boxes: its class has the arrow cursor and the button-face background, as a form's has.
#pragma once

#include "win32/win32.h"

namespace testing_support {

// Registers class_name with proc and creates a visible window of it with a caption and a system
// menu at bounds (screen coordinates, outer size). Returns nullptr, and fails the test, when
// either step fails.
HWND CreateTopLevelWindow(const char* class_name, WNDPROC proc, const char* title,
                          const RECT& bounds);

}  // namespace testing_support

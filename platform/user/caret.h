// Hooks between painting and the caret: the caret is drawn by inverting pixels, so painting
// hides it first and shows it again afterwards, as Windows does in BeginPaint and EndPaint.
#pragma once

#include "win32/win32.h"

namespace user::caret {

// Hides the caret while hwnd (or a window inside it) is painted. Nested calls are counted.
void BeforePaint(HWND hwnd);
void AfterPaint(HWND hwnd);
// The window is being destroyed: a caret it owns goes with it.
void OnWindowDestroyed(HWND hwnd);
// The caret's screen rectangle while it exists (for the input-method candidate window);
// false when there is no caret.
bool CaretScreenRect(RECT* rect);

}  // namespace user::caret

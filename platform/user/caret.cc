// PLACEHOLDER until the caret lands: lets the library link. Owned and replaced by the caret
// work.
#include "user/caret.h"

namespace user::caret {
void BeforePaint(HWND) {}
void AfterPaint(HWND) {}
void OnWindowDestroyed(HWND) {}
bool CaretScreenRect(RECT*) { return false; }
}  // namespace user::caret

// ShowMessageBox: the platform's ANSI message box with no owner, task-modal unless the style
// asks for system-modal, so every top-level window of the program is disabled while it is
// open. The texts pass unchanged as GBK.
#include "runtime.h"

namespace varnelo::runtime {

int ShowMessageBox(const char* text, UINT style, const char* caption) {
  if ((style & MB_SYSTEMMODAL) == 0) style |= MB_TASKMODAL;
  return MessageBoxA(nullptr, text, caption, style);
}

}  // namespace varnelo::runtime

// ShowMessageBox: the system's message box with no owner, task-modal unless the style
// asks for system-modal, so every top-level window of the program is disabled while it is
// open. The texts are GBK; system_text.h says how they reach the system.
#include "runtime.h"
#include "system_text.h"

namespace varnelo::runtime {

int ShowMessageBox(const char* text, UINT style, const char* caption) {
  if ((style & MB_SYSTEMMODAL) == 0) style |= MB_TASKMODAL;
  return GbkMessageBox(nullptr, text, caption, style);
}

}  // namespace varnelo::runtime

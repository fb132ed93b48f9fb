// RunMessageLoop: the loop-started flag, the window's keyboard handling before dispatch, and
// the end at the quit message. The runtime has no idle work of its own, so the loop simply
// blocks in GetMessage when nothing is waiting.
#include "form_window.h"
#include "program_state.h"
#include "system_text.h"

namespace varnelo::runtime {

void RunMessageLoop() {
  ProgramState* state = CurrentProgram();
  if (state == nullptr) return;
  state->loop_started = true;
  Notify(Milestone::kLoopStarted);
  if (state->windows.empty()) {
    Notify(Milestone::kLoopEnded);
    return;
  }
  MSG msg;
  for (;;) {
    BOOL got = TakeMessage(&msg);
    if (got == 0) {
      SetQuitCode(static_cast<int>(msg.wParam));
      break;
    }
    if (got == -1) break;
    FormWindow* window = msg.message == WM_KEYDOWN ? FormWindowOf(msg.hwnd) : nullptr;
    if (window == nullptr || !window->HandleKey(msg)) {
      TranslateMessage(&msg);
      DispatchTakenMessage(&msg);
    }
    ReleaseDestroyedWindows();
  }
  Notify(Milestone::kLoopEnded);
}

}  // namespace varnelo::runtime

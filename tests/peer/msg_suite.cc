// The BUTTON control's upstream tests: the button parts of dlls/user32/tests/msg.c of the
// pinned source package (test_button_messages and test_button_style), built unchanged against
// our API through the shim. The file's other functions test the window manager, hooks, threads,
// dialogs and other controls; they are built with it but not run.
// suite.h first: the upstream file's min and max macros would break the standard headers.
#include "suite.h"

#include PEER_UPSTREAM_SOURCE

namespace {

// What the upstream START_TEST does before its first function: the sequence lock, the
// functions it looks up by name, input methods off, its window classes, and the two hooks its
// sequences can include. Neither hook is there (the calls are counted as ones our layer lacks),
// and a sequence then leaves their entries out, as the upstream comparison does on a system
// without them.
void Setup() {
  InitializeCriticalSection(&sequence_cs);
  init_procs();
  ImmDisableIME(0);
  BOOL registered = RegisterWindowClasses();
  ok(registered, "RegisterWindowClasses failed\n");
  if (pSetWinEventHook) {
    hEvent_hook = pSetWinEventHook(EVENT_MIN, EVENT_MAX, GetModuleHandleA(0), win_event_proc, 0,
                                   GetCurrentThreadId(), WINEVENT_INCONTEXT);
  }
  cbt_hook_thread_id = winevent_hook_thread_id = GetCurrentThreadId();
  hCBT_hook = SetWindowsHookExA(WH_CBT, cbt_hook_proc, 0, GetCurrentThreadId());
}

}  // namespace

int main(int argc, char** argv) {
  peer::Suite suite = {"msg",
                       Setup,
                       {
                           {"test_button_messages", test_button_messages},
                           {"test_button_style", test_button_style},
                       }};
  return peer::RunSuite(suite, argc, argv);
}

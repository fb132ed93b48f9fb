// The six steps of start-up, in this order.
#include "start_routine.h"

#include "query.h"

namespace varnelo {

int StartRoutine() {
  runtime::PrepareProgram();
  InitGlobals();
  runtime::RegisterCleanUp(&CleanUp);
  runtime::LoadStartupWindow(MainWindowId);
  runtime::RunMessageLoop();
  return 0;
}

void InitGlobals() {}

void CleanUp() {}

const runtime::Program& ToolProgram() {
  static const runtime::Program program{&StartRoutine, ToolHandlers(), "MAIN_WINDOW"};
  return program;
}

}  // namespace varnelo

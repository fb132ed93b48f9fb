// The headless entry: the platform attached to the given host around one run of a program.
#include "headless_entry.h"

#include "start_routine.h"
#include "win32/platform.h"

namespace varnelo {

int RunProgramHeadless(host::HeadlessHost& host, const runtime::Program& program) {
  PlatformStartup(&host);
  int code = runtime::RunProgram(program);
  PlatformShutdown();
  return code;
}

int RunToolHeadless(host::HeadlessHost& host) { return RunProgramHeadless(host, ToolProgram()); }

}  // namespace varnelo

// The tool on a headless host: what tests, the snapshot tool and the benchmarks run. It is
// the same start routine that `varnelo` runs on a display, and the look-up of its main window
// that those drivers share.
#pragma once

#include "host/headless/headless_host.h"
#include "runtime.h"

namespace varnelo {

// Attaches the platform to host, runs the program (the tool's unless another is given) and
// detaches. Returns the exit code; a fatal start-up error ends the process with -1 instead.
int RunToolHeadless(host::HeadlessHost& host);
int RunProgramHeadless(host::HeadlessHost& host, const runtime::Program& program);

// The form's main window: the first top-level window of the form window class, or nullptr
// while there is none. For drivers that act on the running tool.
HWND FindMainWindow();

}  // namespace varnelo

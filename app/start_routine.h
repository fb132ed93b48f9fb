// The tool's start-up: the start routine the runtime calls once, and the tool's two empty
// routines.
#pragma once

#include <cstdint>

#include "runtime.h"

namespace varnelo {

// The identifier of the tool's only window in the form description.
constexpr std::uint32_t MainWindowId = 0x52010001;

// Prepares the runtime, runs InitGlobals, registers CleanUp, loads the main window and runs
// the message loop until the window is closed. Always returns 0.
int StartRoutine();
// The tool has no global variables to set up.
void InitGlobals();
// The tool holds nothing to release.
void CleanUp();

// The tool as the runtime runs it: its start routine, its handlers and its form description.
const runtime::Program& ToolProgram();

}  // namespace varnelo

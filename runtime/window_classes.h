// The runtime's private window classes: registered the first time a kind needs one, and
// unregistered when the program shuts down, so a later program in the same process (tests,
// benchmarks) registers them afresh.
#pragma once

#include "win32/win32.h"

namespace varnelo::runtime {

// Registers the class unless this program has already done so: the arrow pointer, no
// background brush, no icon. False when the platform refuses it.
bool EnsureWindowClass(const char* name, WNDPROC proc, UINT style);
void UnregisterWindowClasses();

}  // namespace varnelo::runtime

// What the platform offers beyond the Win32 subset: attaching it to a host, registering the
// executable's embedded resources, and the counters tests read to find leaks.
//
// Programs written against the API never need this header except in main (choosing the
// host) and in the generated resource table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win32/base.h"

namespace host {
class Host;
}

// Attaches the platform to the host that supplies pixels, input and time. Must be called
// before any window is created; the host must outlive PlatformShutdown.
void PlatformStartup(host::Host* host);
// Destroys every window left, frees every object, and detaches from the host. A later
// PlatformStartup begins afresh (tests run many sessions in one process).
void PlatformShutdown();
host::Host* PlatformHost();
// The host's id for a top-level window (0 for a child or an invalid handle), so tests can
// capture one window's pixels or inject input aimed at it.
std::uint64_t PlatformHostWindow(HWND top_level);

// The executable's embedded resources (see cmake/embed.cmake), registered before main.
// name and type are as FindResourceA takes them (a string or MAKEINTRESOURCEA). The data is
// not copied: it must live as long as the process.
BOOL RegisterModuleResource(LPCSTR name, LPCSTR type, const void* data, DWORD size);

// Live objects, for leak checks in tests.
std::size_t GdiLiveObjectCount();   // brushes, pens, fonts, bitmaps, regions, memory DCs
std::size_t UserLiveWindowCount();  // windows not yet destroyed
std::size_t GdiOpenFaceCount();     // font faces open, one per file (or added data) and index

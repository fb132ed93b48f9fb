// What the platform offers beyond the Win32 subset: attaching it to a host, registering the
// executable's embedded resources, what a window says of itself to assistive technology,
// descriptors of the program's own watched by the message loop, and the counters tests read
// to find leaks.
//
// Programs written against the API never need this header except in main (choosing the
// host), in the generated resource table, and in the runtime's one file that describes its
// own windows to assistive technology (where Windows has Dynamic Annotation).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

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

// ---- What a window says of itself to assistive technology ----
// The accessibility model takes a window's role from its class and styles and its name from
// its text, as Windows' own proxies do. A window of a program's own class says more through
// this note, as Dynamic Annotation lets a Windows program say it: its role (ROLE_SYSTEM_*,
// win32/accessibility.h), name and description (GBK), the window whose text names it, and a
// text it draws itself that no child window holds (a message box's message), which the model
// shows as static text inside it. What a note leaves empty stays the class's own.
struct AccessibleNote {
  DWORD role = 0;  // 0: the class's own
  std::optional<std::string> name;
  std::optional<std::string> description;
  HWND labelled_by = nullptr;
  std::optional<std::string> content;
};
// Replaces the window's note (and raises EVENT_OBJECT_NAMECHANGE). FALSE for a handle that
// is not a window.
BOOL SetWindowAccessible(HWND hwnd, const AccessibleNote& note);
// The window's note; FALSE when it has none (or is no window).
BOOL GetWindowAccessible(HWND hwnd, AccessibleNote* note);

// ---- Descriptors of the program's own ----
// Has the message loop watch fd (a bus connection's socket) beside the host's own input:
// whenever it has something to read, ready(context) is called on this thread from inside
// GetMessageA/PeekMessageA's look for messages, until the descriptor is unwatched. FALSE
// when the host cannot watch descriptors, or fd is watched already.
BOOL PlatformWatchDescriptor(int fd, void (*ready)(void* context), void* context);
void PlatformUnwatchDescriptor(int fd);
// Calls call(context) once, the next time the thread has nothing left to do: every message
// handled, the windows painted and presented, and the message loop about to sleep.
void PlatformCallWhenIdle(void (*call)(void* context), void* context);

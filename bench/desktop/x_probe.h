// What the desktop probes (first_frame, key_latency, wayland_first_frame) share: starting and
// ending the program they watch, reading its memory and CPU time, finding its window by its
// title and telling a drawn window from an empty one, watched from outside the program.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <string>

// The window's title: _NET_WM_NAME, else WM_NAME.
std::string TitleOf(Display* display, Window window);
// The mapped window titled `title`: a child of the root, or a child of one (a window
// manager's frame); 0 when there is none.
Window FindMapped(Display* display, const std::string& title);
// Whether the window shows a drawn picture: four or more colours on a sampling grid.
bool Drawn(Display* display, Window window);
// Makes Drawn read windows through shared memory made ready now, where the server offers
// MIT-SHM, rather than down the socket: called before the program starts, so that what the
// probe reads costs the same for a window of any size.
void PrepareReading(Display* display);

// Starts program[0] with its arguments (a null-ended list); in the child, a failure to run it
// is said on standard error under the probe's name, and the child ends with 127.
pid_t StartProgram(char** program, const char* probe);
// Ends the program: SIGTERM, then SIGKILL after three seconds.
void EndProgram(pid_t child);
// A field of /proc/PID/status in KiB (VmHWM: the peak resident memory); -1 when it is not
// there.
long ProcStatusKib(pid_t pid, const std::string& field);
// User plus system CPU time of the process, in clock ticks; -1 when it cannot be read.
long long CpuTicks(pid_t pid);

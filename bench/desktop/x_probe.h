// What the desktop probes (first_frame, key_latency) share: finding a program's window by
// its title and telling a drawn window from an empty one, watched from outside the program.
#pragma once

#include <X11/Xlib.h>

#include <string>

// The window's title: _NET_WM_NAME, else WM_NAME.
std::string TitleOf(Display* display, Window window);
// The mapped window titled `title`: a child of the root, or a child of one (a window
// manager's frame); 0 when there is none.
Window FindMapped(Display* display, const std::string& title);
// Whether the window shows a drawn picture: four or more colours on a sampling grid.
bool Drawn(Display* display, Window window);

// The GUI runtime's operations, as the tool's start routine and handlers call them, and the
// entry that runs a program from its start routine to the end of its shutdown.
//
// A program is started by RunProgram, which calls the start routine once. The start routine
// calls PrepareProgram, RegisterCleanUp, LoadStartupWindow and RunMessageLoop; when it
// returns, the runtime shuts down (the window entries are released, the registered clean-up
// routine is called once, the rest is released) and RunProgram returns the code of the quit
// message. A fatal start-up error (a damaged form description, a window the platform
// refuses) is shown in an error box and ends the process with exit code -1 (255 as a POSIX
// parent sees it); the start routine does not get control back and the clean-up routine is
// not called.
//
// The runtime reads no environment variables or arguments: the host is chosen by main,
// which attaches the platform before RunProgram.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "form/form_description.h"
#include "win32/win32.h"

namespace varnelo::runtime {

using StartRoutine = int (*)();
using Routine = void (*)();

struct Program {
  StartRoutine start = nullptr;
  // The tool's handler routines, bound by name to the form's event lists.
  std::span<const form::HandlerBinding> handlers;
  // The RT_RCDATA module resource that holds the form description.
  const char* form_resource = "MAIN_WINDOW";
};

// Runs the program; returns its exit code (0 after the last window has closed).
int RunProgram(const Program& program);

// Makes the form description available (read and checked, its handlers bound) and registers
// the embedded faces (RT_FONT resources) as private faces.
void PrepareProgram();
// Remembers the routine; shutdown calls it once.
void RegisterCleanUp(Routine routine);
// Builds the window entry window_id: the window, its controls in list order, their z-order;
// shows them and the window, which becomes active with the focus on its first tab stop.
void LoadStartupWindow(std::uint32_t window_id);
// Takes and dispatches messages until the quit message; returns at once when no window of
// the program is alive. Key presses meet the window's keyboard handling (Tab order, Enter,
// Esc) before the focused control sees them.
void RunMessageLoop();

// Moves and sizes a control of a loaded window (client coordinates of its window). A
// transparent label is moved the way its letters need: everything beneath its old and new
// rectangles is repainted at once first (the window's background there, then each visible
// control that meets them, bottom-most first), then the label is invalidated without erasing
// and draws over the result, so no trace of its old text remains. FALSE when control is not
// a control of a loaded window.
BOOL MoveUnit(HWND control, int x, int y, int width, int height);

// A modal box with no owner: task-modal unless the style asks for MB_SYSTEMMODAL. Texts are
// GBK. Returns the button pressed, 0 when the box could not be shown.
int ShowMessageBox(const char* text, UINT style, const char* caption);

// Milestones of a program's life, reported to an observer so tests can check the order of
// start-up and shutdown from outside the program.
enum class Milestone {
  kPrepared,           // PrepareProgram has read the form description
  kCleanUpRegistered,  // RegisterCleanUp
  kWindowLoaded,       // LoadStartupWindow: the window is shown
  kLoopStarted,        // RunMessageLoop set the loop-started flag
  kQuitPosted,         // the last window died after the loop started
  kLoopEnded,          // RunMessageLoop returns
  kCleanUpCalled,      // shutdown calls the registered routine
  kShutDown,           // RunProgram is about to return
  kFatalError,         // detail: what failed (UTF-8); the process ends next
};
// The milestone's name as observers print it: "prepared", "cleanup-called", "fatal", ...
const char* MilestoneName(Milestone milestone);
using Observer = std::function<void(Milestone, std::string_view detail)>;
// Replaces the observer (an empty function: none). Kept across programs.
void SetObserver(Observer observer);

}  // namespace varnelo::runtime

// What the runtime keeps on the running program's behalf: the program, its form
// description, the registered clean-up routine, the loop-started flag and the list of the
// program's live windows. One program runs at a time; RunProgram creates this state and
// drops it when the program has shut down.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "form/form_description.h"
#include "runtime.h"

namespace varnelo::runtime {

class FormWindow;

struct ProgramState {
  ProgramState();
  ~ProgramState();

  const Program* program = nullptr;
  std::optional<form::FormDescription> form;
  Routine cleanup = nullptr;
  bool loop_started = false;
  std::vector<std::unique_ptr<FormWindow>> windows;  // live, in the order they were loaded
  // Windows already destroyed, kept until the message that destroyed them is done, since
  // their code may still be on the stack.
  std::vector<std::unique_ptr<FormWindow>> released;
  std::vector<HANDLE> faces;  // private faces from AddFontMemResourceEx
  int quit_code = 0;          // carried by the quit message
};

// The running program, or nullptr outside RunProgram.
ProgramState* CurrentProgram();

void Notify(Milestone milestone, std::string_view detail = {});

// The window whose procedure is running has been destroyed: it leaves the live list, and if
// it was the last one and the loop has started, the quit message is posted with 0.
void OnWindowDestroyed(FormWindow* window);

// The live window that hwnd is or belongs to, or nullptr.
FormWindow* FormWindowOf(HWND hwnd);

// Releases the windows that have been destroyed (between messages).
void ReleaseDestroyedWindows();

// Destroys the program's windows and releases its form description, classes and faces.
void ReleaseRuntimeResources(ProgramState& state);

// The code of the quit message the loop took: the program's exit code.
void SetQuitCode(int code);

// What the fatal error box tells the user to do: a program whose form description or
// resources are damaged is built again; a system that lacks what the program needs is mended.
enum class Remedy { kRebuild, kMendSystem };

// Shows what failed in an error box with what to do, unregisters the clean-up routine,
// releases the runtime's resources and ends the process with exit code -1. what is UTF-8.
[[noreturn]] void FatalStartupError(const std::string& what, Remedy remedy = Remedy::kRebuild);

// Registers the module's RT_FONT resources as private faces; releases them.
void RegisterEmbeddedFaces(ProgramState& state);
void ReleaseFaces(ProgramState& state);

}  // namespace varnelo::runtime

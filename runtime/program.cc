// A program's life in the runtime: RunProgram calls the start routine once and then shuts
// down; PrepareProgram, RegisterCleanUp and LoadStartupWindow are the start routine's steps.
//
// Shutdown, after the start routine has returned: the window entries of the form
// description are released (with any window still alive), the registered clean-up routine is
// called once and forgotten, the runtime's classes and private faces are released, and the
// code of the quit message (0) becomes the exit code.
#include <utility>

#include "form/form_loader.h"
#include "form/gbk_text.h"
#include "form_window.h"
#include "program_state.h"
#include "window_classes.h"

namespace varnelo::runtime {
namespace {

ProgramState* current = nullptr;

Observer& TheObserver() {
  static Observer observer;
  return observer;
}

std::string Hex(std::uint32_t id) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) s += kDigits[(id >> shift) & 0xF];
  return s;
}

void DestroyLiveWindows(ProgramState& state) {
  // Each destruction moves the window from the live list to the released one.
  while (!state.windows.empty()) {
    FormWindow* window = state.windows.back().get();
    DestroyWindow(window->hwnd());
    if (!state.windows.empty() && state.windows.back().get() == window) {
      state.released.push_back(std::move(state.windows.back()));  // the platform refused
      state.windows.pop_back();
    }
  }
  state.released.clear();
}

}  // namespace

ProgramState::ProgramState() = default;
ProgramState::~ProgramState() = default;

ProgramState* CurrentProgram() { return current; }

const char* MilestoneName(Milestone milestone) {
  switch (milestone) {
    case Milestone::kPrepared:
      return "prepared";
    case Milestone::kCleanUpRegistered:
      return "cleanup-registered";
    case Milestone::kWindowLoaded:
      return "window-loaded";
    case Milestone::kLoopStarted:
      return "loop-started";
    case Milestone::kQuitPosted:
      return "quit-posted";
    case Milestone::kLoopEnded:
      return "loop-ended";
    case Milestone::kCleanUpCalled:
      return "cleanup-called";
    case Milestone::kShutDown:
      return "shut-down";
    case Milestone::kFatalError:
      return "fatal";
  }
  return "?";
}

void SetObserver(Observer observer) { TheObserver() = std::move(observer); }

void Notify(Milestone milestone, std::string_view detail) {
  if (TheObserver()) TheObserver()(milestone, detail);
}

void OnWindowDestroyed(FormWindow* window) {
  ProgramState* state = CurrentProgram();
  if (state == nullptr) return;
  for (auto it = state->windows.begin(); it != state->windows.end(); ++it) {
    if (it->get() == window) {
      state->released.push_back(std::move(*it));
      state->windows.erase(it);
      if (state->windows.empty() && state->loop_started) {
        PostQuitMessage(0);
        Notify(Milestone::kQuitPosted);
      }
      return;
    }
  }
}

FormWindow* FormWindowOf(HWND hwnd) {
  ProgramState* state = CurrentProgram();
  if (state == nullptr || hwnd == nullptr) return nullptr;
  for (const auto& window : state->windows) {
    if (window->hwnd() == hwnd || IsChild(window->hwnd(), hwnd)) return window.get();
  }
  return nullptr;
}

void ReleaseDestroyedWindows() {
  if (ProgramState* state = CurrentProgram()) state->released.clear();
}

void ReleaseRuntimeResources(ProgramState& state) {
  DestroyLiveWindows(state);
  state.form.reset();
  UnregisterWindowClasses();
  ReleaseFaces(state);
}

void PrepareProgram() {
  ProgramState* state = CurrentProgram();
  if (state == nullptr) return;
  const char* name = state->program->form_resource;
  HRSRC res = FindResourceA(nullptr, name, RT_RCDATA);
  const void* data = res != nullptr ? LockResource(LoadResource(nullptr, res)) : nullptr;
  if (data == nullptr) {
    FatalStartupError("the form description (resource \"" + std::string(name) +
                      "\") is not in the program");
  }
  if (!form::GbkConversionAvailable()) {
    FatalStartupError(
        "this system cannot convert texts of code page 936 (GBK), in which the "
        "tool's texts are held",
        Remedy::kMendSystem);
  }
  std::string_view text(static_cast<const char*>(data), SizeofResource(nullptr, res));
  form::LoadResult loaded = form::LoadFormDescription(text, state->program->handlers);
  if (!loaded.ok()) FatalStartupError("the form description is damaged: " + loaded.error);
  state->form = std::move(*loaded.form);
  RegisterEmbeddedFaces(*state);
  Notify(Milestone::kPrepared);
}

void RegisterCleanUp(Routine routine) {
  ProgramState* state = CurrentProgram();
  if (state == nullptr) return;
  state->cleanup = routine;
  Notify(Milestone::kCleanUpRegistered);
}

void LoadStartupWindow(std::uint32_t window_id) {
  ProgramState* state = CurrentProgram();
  if (state == nullptr) return;
  const std::string name =
      "window " + Hex(window_id) + (window_id == form::kMainWindowId ? " (MainWindowId)" : "");
  if (!state->form) {
    FatalStartupError(name +
                      " cannot be loaded before PrepareProgram has read the form "
                      "description");
  }
  const form::WindowEntry* entry = state->form->Find(window_id);
  if (entry == nullptr) FatalStartupError("the form description has no " + name);
  std::string error;
  std::unique_ptr<FormWindow> window = FormWindow::Build(*entry, &error);
  if (!window) FatalStartupError(name + " cannot be built: " + error);
  FormWindow* shown = window.get();
  state->windows.push_back(std::move(window));
  shown->Show();
  Notify(Milestone::kWindowLoaded, Hex(window_id));
}

int RunProgram(const Program& program) {
  if (current != nullptr || program.start == nullptr) return -1;
  ProgramState state;
  state.program = &program;
  current = &state;

  program.start();

  // The runtime runs no loop of its own after the start routine: straight to shutdown.
  DestroyLiveWindows(state);
  state.form.reset();
  if (Routine cleanup = std::exchange(state.cleanup, nullptr)) {
    Notify(Milestone::kCleanUpCalled);
    cleanup();
  }
  UnregisterWindowClasses();
  ReleaseFaces(state);
  current = nullptr;
  Notify(Milestone::kShutDown);
  return state.quit_code;
}

void SetQuitCode(int code) {
  if (ProgramState* state = CurrentProgram()) state->quit_code = code;
}

}  // namespace varnelo::runtime

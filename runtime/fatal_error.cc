// The fatal start-up error: an error box with an OK button saying what failed, then the
// process ends with exit code -1 without the clean-up routine.
#include <cstdlib>

#include "form/gbk_text.h"
#include "program_state.h"
#include "system_text.h"

namespace varnelo::runtime {
namespace {

// What cannot become GBK (it came from a damaged text) is shown as '?'.
std::string ForTheBox(const std::string& utf8) {
  if (auto gbk = form::Utf8ToGbk(utf8)) return *gbk;
  std::string ascii;
  for (unsigned char c : utf8) {
    if (c < 0x80) {
      ascii += static_cast<char>(c);
    } else if ((c & 0xC0) != 0x80) {
      ascii += '?';
    }
  }
  return ascii;
}

const char* Advice(Remedy remedy) {
  switch (remedy) {
    case Remedy::kRebuild:
      return "Build the program again from an intact forms/main_window.toml and the files "
             "beside it.";
    case Remedy::kMendSystem:
      return "Install the system's support for Chinese (code page 936, GBK) and start Varnelo "
             "again.";
  }
  return "";
}

}  // namespace

void FatalStartupError(const std::string& what, Remedy remedy) {
  Notify(Milestone::kFatalError, what);
  const std::string text = "Varnelo cannot start: " + what + ".\r\n\r\n" + Advice(remedy);
  GbkMessageBox(nullptr, ForTheBox(text).c_str(), "Varnelo", MB_OK | MB_ICONERROR | MB_TASKMODAL);
  if (ProgramState* state = CurrentProgram()) {
    state->cleanup = nullptr;
    ReleaseRuntimeResources(*state);
  }
  std::exit(-1);
}

}  // namespace varnelo::runtime

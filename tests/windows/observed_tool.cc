// observed_tool.exe: varnelo.exe's start routine with the runtime's milestones printed on
// standard output, one line each ("prepared", "cleanup-called", "fatal: ..."), and the exit
// code last. The Wine tests use it to see on Windows what the Linux process tests see: that
// closing the window calls CleanUp once and that a damaged form description ends the process
// with -1 without it.
//
//   observed_tool.exe [form resource]   MAIN_WINDOW (the tool's form), DAMAGED_FORM or
//                                       DAMAGED_PICTURE_FORM
#include <cstdio>
#include <string>
#include <string_view>

#include "start_routine.h"
#include "win32/win32.h"

int main(int argc, char** argv) {
  varnelo::runtime::SetObserver([](varnelo::runtime::Milestone m, std::string_view detail) {
    std::string line = varnelo::runtime::MilestoneName(m);
    if (!detail.empty()) line += ": " + std::string(detail);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  });
  varnelo::runtime::Program program = varnelo::ToolProgram();
  if (argc > 1) program.form_resource = argv[1];
  const int code = varnelo::runtime::RunProgram(program);
  std::printf("exit %d\n", code);
  return code;
}

// varnelo.exe: the tool on Windows. The system's USER and GDI are the platform, so there is no
// host to choose: WinMain runs the same start routine that main runs on Linux and returns its
// exit code (0 after the window closes; a fatal start-up error ends the process with -1
// before this returns).
#include "start_routine.h"
#include "win32/win32.h"

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
  return varnelo::runtime::RunProgram(varnelo::ToolProgram());
}

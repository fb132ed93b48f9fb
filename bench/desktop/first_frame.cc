// first_frame: starts a GUI program on the current X display and watches it from outside,
// the same way for any toolkit:
//
//   first_frame [--idle SECONDS] TITLE -- PROGRAM [ARGS...]
//
// It prints, as "name value" lines:
//   map_ms    from exec to the window titled TITLE being mapped
//   frame_ms  from exec to the window first showing a drawn picture: at least four distinct
//             colours, where an undrawn window is one flat colour
//   idle_cpu_percent  the program's CPU time over --idle seconds after the first frame, as
//             a share of one core (only with --idle)
//   peak_rss_kib  the program's peak resident memory (VmHWM) at the end
// then ends the program (SIGTERM) and exits 0; exits 1 when the window never shows within
// 30 seconds. Without --idle it ends the program at the first frame, so repeated runs time
// start-up alone (hyperfine).
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "x_probe.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int Usage() {
  std::fprintf(stderr, "usage: first_frame [--idle SECONDS] TITLE -- PROGRAM [ARGS...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int idle_seconds = 0;
  int i = 1;
  if (i + 1 < argc && std::strcmp(argv[i], "--idle") == 0) {
    idle_seconds = std::atoi(argv[i + 1]);
    i += 2;
  }
  if (i + 2 >= argc || std::strcmp(argv[i + 1], "--") != 0) return Usage();
  const std::string title = argv[i];
  char** program = argv + i + 2;

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "first_frame: cannot open the X display; set DISPLAY\n");
    return 2;
  }
  PrepareReading(display);
  const Clock::time_point start = Clock::now();
  const pid_t child = StartProgram(program, "first_frame");

  Window window = 0;
  double map_ms = 0;
  double frame_ms = 0;
  while (MsSince(start) < 30000) {
    if (window == 0) {
      window = FindMapped(display, title);
      if (window != 0) map_ms = MsSince(start);
    }
    if (window != 0 && Drawn(display, window)) {
      frame_ms = MsSince(start);
      break;
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "first_frame: %s ended before showing its window\n", program[0]);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  if (frame_ms == 0) {
    std::fprintf(stderr, "first_frame: no drawn window titled \"%s\" within 30 seconds\n",
                 title.c_str());
    EndProgram(child);
    return 1;
  }
  std::printf("map_ms %.1f\nframe_ms %.1f\n", map_ms, frame_ms);
  if (idle_seconds > 0) {
    long long before = CpuTicks(child);
    std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
    long long after = CpuTicks(child);
    double percent = 100.0 * static_cast<double>(after - before) /
                     static_cast<double>(sysconf(_SC_CLK_TCK)) / idle_seconds;
    std::printf("idle_cpu_percent %.2f\n", percent);
  }
  std::printf("peak_rss_kib %ld\n", ProcStatusKib(child, "VmHWM"));
  std::fflush(stdout);
  EndProgram(child);
  XCloseDisplay(display);
  return 0;
}

// wayland_first_frame: starts a GUI program on a weston that runs the tests' seat module
// (tests/wayland/compositor/test_seat.c) and watches it from outside, as first_frame watches a
// program on X:
//
//   wayland_first_frame --answers FILE [--idle SECONDS] TITLE -- PROGRAM [ARGS...]
//
// FILE is where weston's standard output goes, on which the module says when the compositor
// activates a toplevel, with the monotonic clock's time. It prints, as "name value" lines:
//   frame_ms  from exec to weston mapping a toplevel titled TITLE: weston's shell maps (and
//             activates) a toplevel on the commit of its first buffer, which is the first
//             drawn frame of a program that commits only drawn frames (varnelo does); the
//             compositor's own next repaint is not counted, as an X server's is not
//   idle_cpu_percent, peak_rss_kib  as first_frame says them
// then ends the program (SIGTERM) and exits 0; exits 1 when the window never shows within
// 30 seconds.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "x_probe.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int Usage() {
  std::fprintf(stderr,
               "usage: wayland_first_frame --answers FILE [--idle SECONDS] TITLE -- PROGRAM "
               "[ARGS...]\n");
  return 2;
}

// The monotonic time (ms) of the module's word that a toplevel titled `title` was activated,
// from what weston writes to `answers`; 0 while there is none.
double Activated(int answers, const std::string& title, std::string* unread) {
  char buffer[4096];
  for (ssize_t n; (n = read(answers, buffer, sizeof buffer)) > 0;) {
    unread->append(buffer, static_cast<std::size_t>(n));
  }
  const std::string prefix = "activated " + title + " ";
  std::size_t end;
  while ((end = unread->find('\n')) != std::string::npos) {
    const std::string line = unread->substr(0, end);
    unread->erase(0, end + 1);
    if (line.rfind(prefix, 0) == 0) {
      return static_cast<double>(std::strtoll(line.c_str() + prefix.size(), nullptr, 10)) / 1000;
    }
  }
  return 0;
}

// The monotonic clock's time in ms, as the module gives it.
double MonotonicMs(Clock::time_point at) {
  return std::chrono::duration<double, std::milli>(at.time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  const char* answers_path = nullptr;
  int idle_seconds = 0;
  int i = 1;
  for (; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--answers") == 0) {
      answers_path = argv[i + 1];
    } else if (std::strcmp(argv[i], "--idle") == 0) {
      idle_seconds = std::atoi(argv[i + 1]);
    } else {
      break;
    }
  }
  if (answers_path == nullptr || i + 2 >= argc || std::strcmp(argv[i + 1], "--") != 0) {
    return Usage();
  }
  const std::string title = argv[i];
  char** program = argv + i + 2;
  const int answers = open(answers_path, O_RDONLY | O_CLOEXEC);
  if (answers < 0) {
    std::fprintf(stderr, "wayland_first_frame: cannot open %s: %s\n", answers_path,
                 std::strerror(errno));
    return 2;
  }
  lseek(answers, 0, SEEK_END);  // what weston said before is not this run's
  std::string unread;

  const Clock::time_point start = Clock::now();
  const pid_t child = StartProgram(program, "wayland_first_frame");
  double frame_ms = 0;
  while (MsSince(start) < 30000) {
    const double activated = Activated(answers, title, &unread);
    if (activated > 0) {
      frame_ms = activated - MonotonicMs(start);
      break;
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "wayland_first_frame: %s ended before showing its window\n", program[0]);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  if (frame_ms == 0) {
    std::fprintf(stderr, "wayland_first_frame: no window titled \"%s\" within 30 seconds\n",
                 title.c_str());
    EndProgram(child);
    return 1;
  }
  std::printf("frame_ms %.1f\n", frame_ms);
  if (idle_seconds > 0) {
    const long long before = CpuTicks(child);
    std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
    const long long after = CpuTicks(child);
    const double percent = 100.0 * static_cast<double>(after - before) /
                           static_cast<double>(sysconf(_SC_CLK_TCK)) / idle_seconds;
    std::printf("idle_cpu_percent %.2f\n", percent);
  }
  std::printf("peak_rss_kib %ld\n", ProcStatusKib(child, "VmHWM"));
  std::fflush(stdout);
  EndProgram(child);
  close(answers);
  return 0;
}

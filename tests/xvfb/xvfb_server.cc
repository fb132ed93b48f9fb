// Starting and stopping Xvfb, and running X tools against it.

#include "xvfb/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

// Runs a private Xvfb and the X tools that talk to it. Server::Start forks the server, learns its
// display number through a pipe and puts it into this process's environment, which is handed to
// the programs started afterwards; so the server has to be up before Run or Background is used.
// Run blocks until its command ends or is killed, while Background leaves it running and collects
// output whenever it is polled. Both start their child through Spawn, and a child's exit status is
// collected by waitpid once, after which its process id must not be used again.
extern char** environ;

namespace xvfb {
namespace {

using Clock = std::chrono::steady_clock;

// The pointers borrow the strings of argv, so argv must outlive the result and stay unchanged. The
// closing null is what exec needs to find the end.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// Waits for pid up to limit; true with *status when it ended.
bool WaitFor(pid_t pid, std::chrono::milliseconds limit, int* status) {
  auto deadline = Clock::now() + limit;
  while (true) {
    pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid) return true;
    // Any error but an interrupted call means there is no such child left to wait for, so it
    // counts as ended and *status stays as it was.
    if (r < 0 && errno != EINTR) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

ScopedEnv::ScopedEnv(const char* name, const char* value, Mode mode) : name_(name) {
  const char* old = std::getenv(name);
  had_ = old != nullptr;
  if (had_) old_ = old;
  if (value == nullptr) {
    unsetenv(name);
  } else if (mode == Mode::kAppend && had_ && !old_.empty()) {
    setenv(name, (old_ + ":" + value).c_str(), 1);
  } else {
    setenv(name, value, 1);
  }
}

ScopedEnv::~ScopedEnv() {
  if (had_) {
    setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

bool ReapChild(pid_t child, std::chrono::milliseconds limit, int* status) {
  if (WaitFor(child, limit, status)) return true;
  kill(child, SIGKILL);
  waitpid(child, status, 0);
  return false;
}

namespace {

void StopProcess(pid_t pid) {
  int status = 0;
  kill(pid, SIGTERM);
  if (!WaitFor(pid, std::chrono::seconds(3), &status)) {
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this wait without a limit ends; it also reaps the child, which
    // would otherwise stay a zombie.
    waitpid(pid, &status, 0);
  }
}

// A child ended by a signal has no exit code and gives -1.
int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Spawns argv with stdin from a pipe (fed `input`, then closed) and stdout to a pipe whose
// read end is returned in *out_fd; with ErrorOutput::kCaptured stderr goes to another pipe,
// whose read end is returned in *err_fd.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& input, int* out_fd,
            ErrorOutput errors = ErrorOutput::kOurs, int* err_fd = nullptr) {
  int in_pipe[2];
  int out_pipe[2];
  int err_pipe[2] = {-1, -1};
  // Close-on-exec keeps the pipe ends out of the child, apart from the copies that dup2 puts on 0,
  // 1 and 2, which do not inherit the flag. If the child also held the write end of its own stdin,
  // it would never see end of file there.
  if (pipe2(in_pipe, O_CLOEXEC) != 0) return -1;
  if (pipe2(out_pipe, O_CLOEXEC) != 0 ||
      (errors == ErrorOutput::kCaptured && pipe2(err_pipe, O_CLOEXEC) != 0)) {
    close(in_pipe[0]);
    close(in_pipe[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  if (errors == ErrorOutput::kDiscarded) {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  } else if (errors == ErrorOutput::kCaptured) {
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  }
  pid_t pid = -1;
  std::vector<char*> args = ArgvOf(argv);
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  // While this process held the write end too, reading the child's output would never reach end of
  // file.
  close(out_pipe[1]);
  if (err_pipe[1] >= 0) close(err_pipe[1]);
  if (err_fd != nullptr) *err_fd = err_pipe[0];
  if (!input.empty() && pid > 0) {
    // Small inputs only (a line of text): the pipe's buffer holds them.
    ssize_t ignored = write(in_pipe[1], input.data(), input.size());
    (void)ignored;
  }
  close(in_pipe[1]);
  *out_fd = out_pipe[0];
  // After a failed spawn this is -1, yet *out_fd is open and belongs to the caller. If the pipes
  // could not be made, *out_fd is untouched.
  return pid;
}

// Appends what the pipe holds now and returns at end of file or when nothing is waiting. The
// descriptor must be non-blocking, as Background's constructor makes it, or the read would wait
// for the child.
void ReadAvailable(int fd, std::string* out) {
  char buffer[4096];
  while (true) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out->append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

}  // namespace

namespace {

long StatusKib(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) {
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
  }
  return -1;
}

}  // namespace

long ResidentKib(pid_t pid) { return StatusKib(pid, "VmRSS"); }
long PeakResidentKib(pid_t pid) { return StatusKib(pid, "VmHWM"); }

bool ResetPeakResident(pid_t pid) {
  std::ofstream clear("/proc/" + std::to_string(pid) + "/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string dirs = path;
  size_t start = 0;
  // Handles the last directory without a special case: for "/a:/b" start goes 0, 3, then 6, which
  // is past the length of 5 and ends the loop.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool Server::Available() { return OnPath("Xvfb"); }

namespace {

// The line after an X server's "Fatal server error:", without its "(EE) " mark; the last line
// with words where there is none.
std::string FatalLine(const std::string& said) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < said.size()) {
    std::size_t end = said.find('\n', start);
    if (end == std::string::npos) end = said.size();
    std::string line = said.substr(start, end - start);
    if (line.rfind("(EE) ", 0) == 0) line.erase(0, 5);
    if (line.find_first_not_of(" (EE)") != std::string::npos) lines.push_back(line);
    start = end + 1;
  }
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].find("Fatal server error:") != std::string::npos) return lines[i + 1];
  }
  return lines.empty() ? std::string() : lines.back();
}

}  // namespace

int FreeDisplayNumber(int after) {
  // Spread over the range by process, so that tests starting at once seldom want the same.
  constexpr int kFirst = 100;
  constexpr int kCount = 800;
  const int offset = after >= kFirst ? after + 1 - kFirst : static_cast<int>(getpid() % kCount);
  for (int i = 0; i < kCount; ++i) {
    const int number = kFirst + (offset + i) % kCount;
    const std::string n = std::to_string(number);
    struct stat taken {};
    if (stat(("/tmp/.X" + n + "-lock").c_str(), &taken) == 0 ||
        stat(("/tmp/.X11-unix/X" + n).c_str(), &taken) == 0) {
      continue;
    }
    return number;
  }
  return -1;
}

bool Server::Start(int width, int height, std::string* error, int depth,
                   const std::vector<std::string>& extra_args) {
  Stop();
  // A number found free can be taken by another server before this one locks it: that
  // server's Xvfb ends at once, and the next free number is tried.
  int number = -1;
  for (int attempt = 0; attempt < 20; ++attempt) {
    number = FreeDisplayNumber(number);
    if (number < 0) {
      *error = "no free X display number from :100 up";
      return false;
    }
    bool taken = false;
    if (StartOn(number, width, height, depth, extra_args, &taken, error)) return true;
    if (!taken) return false;
  }
  *error = "every X display number tried was taken before Xvfb could lock it";
  return false;
}

bool Server::StartOn(int number, int width, int height, int depth,
                     const std::vector<std::string>& extra_args, bool* taken, std::string* error) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *error = std::string("cannot make a pipe for Xvfb: ") + std::strerror(errno);
    return false;
  }
  const std::string screen =
      std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  const std::string display = ":" + std::to_string(number);
  // Prepared before fork: the child only calls what is safe between fork and exec. Below :100
  // are the numbers other programs expect (:0 for a desktop session, :99 for xvfb-run); the
  // descriptor only says when the server accepts connections.
  std::vector<std::string> argv = {"Xvfb", display, "-displayfd", "3",   "-screen",
                                   "0",    screen,  "-nolisten",  "tcp", "-noreset"};
  argv.insert(argv.end(), extra_args.begin(), extra_args.end());
  std::vector<char*> args = ArgvOf(argv);
  // What the server says on standard error, read only if it ends before it is ready. Unlinked
  // at once: nothing is left behind.
  char log_name[] = "/tmp/varnelo-xvfb-XXXXXX";
  const int log = mkostemp(log_name, O_CLOEXEC);
  if (log >= 0) unlink(log_name);
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    if (log >= 0) close(log);
    *error = std::string("cannot start Xvfb: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    // The server must not outlive the test, even one that crashes, nor hold the test's
    // output open (ctest waits for it to close).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(log >= 0 ? log : devnull, 2);
    if (fds[1] == 3) {
      fcntl(3, F_SETFD, 0);
    } else {
      dup2(fds[1], 3);
    }
    close_range(4, ~0U, 0);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  pid_ = pid;

  // Xvfb writes its display number followed by a newline once it accepts connections, and
  // closes the descriptor without a word when it ends first.
  std::string reported;
  bool ended = false;
  auto deadline = Clock::now() + std::chrono::seconds(15);
  while (reported.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[32];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) {
      ended = n == 0;
      break;
    }
    reported.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (reported.find('\n') != std::string::npos) {
    if (log >= 0) close(log);
    display_ = display;
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    // A private display has no session bus; without this, D-Bus clients (an input method's, a
    // screen reader's) try to launch one through X and libdbus leaks on that path.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    return true;
  }
  Stop();
  std::string said;
  if (log >= 0) {
    said.resize(1 << 16);
    const ssize_t n = pread(log, said.data(), said.size(), 0);
    said.resize(n > 0 ? static_cast<size_t>(n) : 0);
    close(log);
  }
  if (!ended) {
    *error = "Xvfb did not report a display number within 15 seconds";
    return false;
  }
  // Another server locked the number, or listens on it, first.
  *taken = said.find("already active") != std::string::npos ||
           said.find("Cannot establish any listening sockets") != std::string::npos;
  *error = "Xvfb on " + display + " ended before it accepted connections";
  const std::string why = FatalLine(said);
  if (!why.empty()) *error += ": " + why;
  return false;
}

void Server::Stop() {
  if (pid_ <= 0) return;
  StopProcess(pid_);
  // Makes a further Stop, such as the destructor's, do nothing.
  pid_ = -1;
}

// Collects output while the command runs, since one that prints more than the pipe holds would
// otherwise block. End of file on stdout ends the loop; if the command could not be started, the
// default exit code of -1 comes back.
CommandResult Run(const std::vector<std::string>& argv, const std::string& input,
                  std::chrono::milliseconds limit) {
  CommandResult result;
  int out_fd = -1;
  pid_t pid = Spawn(argv, input, &out_fd);
  if (pid <= 0) {
    if (out_fd >= 0) close(out_fd);
    return result;
  }
  auto deadline = Clock::now() + limit;
  bool killed = false;
  while (true) {
    pollfd p{out_fd, POLLIN, 0};
    int ready = poll(&p, 1, 50);
    if (ready > 0) {
      char buffer[4096];
      ssize_t n = read(out_fd, buffer, sizeof buffer);
      if (n > 0) {
        result.output.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (n == 0) break;
    }
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
  }
  close(out_fd);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = killed ? -1 : ExitCodeOf(status);
  return result;
}

Background::Background(const std::vector<std::string>& argv, const std::string& input,
                       ErrorOutput errors) {
  pid_ = Spawn(argv, input, &out_fd_, errors, &err_fd_);
  // Non-blocking reads let Output and Finished return at once while the child is silent.
  if (pid_ > 0) fcntl(out_fd_, F_SETFL, fcntl(out_fd_, F_GETFL) | O_NONBLOCK);
  if (pid_ > 0 && err_fd_ >= 0) fcntl(err_fd_, F_SETFL, fcntl(err_fd_, F_GETFL) | O_NONBLOCK);
}

Background::~Background() {
  // Once done_ is set the child has been reaped and the system may give its id to another process,
  // so no signal may be sent.
  if (pid_ > 0 && !done_) StopProcess(pid_);
  if (out_fd_ >= 0) close(out_fd_);
  if (err_fd_ >= 0) close(err_fd_);
}

const std::string& Background::Output() {
  if (!done_ && out_fd_ >= 0) ReadAvailable(out_fd_, &result_.output);
  return result_.output;
}

bool Background::WaitForOutput(const std::string& text, std::chrono::milliseconds limit) {
  auto deadline = Clock::now() + limit;
  while (Output().find(text) == std::string::npos) {
    // The last search is needed because Finished reads too: a child may print the text and end
    // after the loop condition was checked.
    if (Clock::now() >= deadline || Finished()) return Output().find(text) != std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Reads before asking for the exit, which frees a child blocked on a full pipe, and again after
// it, to catch what was printed in between. A process that never started counts as finished, with
// exit code -1.
bool Background::Finished() {
  if (done_ || pid_ <= 0) return true;
  ReadAvailable(out_fd_, &result_.output);
  if (err_fd_ >= 0) ReadAvailable(err_fd_, &result_.errors);
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  ReadAvailable(out_fd_, &result_.output);
  if (err_fd_ >= 0) ReadAvailable(err_fd_, &result_.errors);
  result_.exit_code = ExitCodeOf(status);
  done_ = true;
  return true;
}

bool Background::WaitFinished(std::chrono::milliseconds limit) {
  auto deadline = Clock::now() + limit;
  while (!Finished()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::unique_ptr<Background> StartOpenbox() {
  auto manager = std::make_unique<Background>(std::vector<std::string>{"openbox"});
  auto deadline = Clock::now() + std::chrono::seconds(15);
  while (Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).output.find("window id") ==
         std::string::npos) {
    if (Clock::now() >= deadline || manager->Finished()) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  return manager;
}

}  // namespace xvfb

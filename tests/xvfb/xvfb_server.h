// A private X server for tests of the real display: Xvfb on a display number of its own
// choosing, stopped by its process id, and the X command-line tools run against it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace xvfb {

// Waits up to `limit` for a child the test forked to end, with its status in *status. A child
// still running then is killed and reaped, and false is returned: it hung.
bool ReapChild(pid_t child, std::chrono::milliseconds limit, int* status);

// Sets an environment variable (null: removes it) for the programs a test starts, and puts
// the old value back when it goes. kAppend adds the value to a colon-separated list such as
// ASAN_OPTIONS instead of replacing it.
class ScopedEnv {
 public:
  enum class Mode { kSet, kAppend };
  ScopedEnv(const char* name, const char* value, Mode mode = Mode::kSet);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

class Server {
 public:
  Server() = default;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  ~Server() { Stop(); }

  // Whether Xvfb can be found on PATH (tests skip when it cannot).
  static bool Available();
  // Starts Xvfb with one screen of this size and depth on a free display number from :100 up
  // and points DISPLAY of this process (and of the programs it starts) at it, with no session
  // bus. extra_args go to Xvfb as they stand
  // (e.g. "-extension", "MIT-SHM" for a server without it). False with *error when it does not
  // come up.
  bool Start(int width, int height, std::string* error, int depth = 24,
             const std::vector<std::string>& extra_args = {});
  // Stops the server (SIGTERM, then SIGKILL after a while) and waits for it.
  void Stop();
  bool running() const { return pid_ > 0; }
  const std::string& display() const { return display_; }
  // The server's process (a test that must make it stop answering sends it SIGSTOP).
  pid_t pid() const { return pid_; }

 private:
  // Starts Xvfb on :number; *taken when another server held that number first.
  bool StartOn(int number, int width, int height, int depth,
               const std::vector<std::string>& extra_args, bool* taken, std::string* error);

  pid_t pid_ = -1;
  std::string display_;
};

// A display number from :100 up that no server holds now (no lock file, no socket), after
// `after` where it is one, else from a place that depends on the process; -1 where none is
// free. Below :100 are the numbers other programs expect. A number found free can still be
// taken before it is used.
int FreeDisplayNumber(int after = -1);

struct CommandResult {
  int exit_code = -1;  // -1: did not run or was killed
  std::string output;  // stdout
  std::string errors;  // stderr, where captured
};

// Runs argv (found on PATH) with the current environment, stdin from `input`, and returns
// its exit code and standard output. Kills it after `limit`.
CommandResult Run(const std::vector<std::string>& argv, const std::string& input = "",
                  std::chrono::milliseconds limit = std::chrono::seconds(20));

// Where a child's standard error goes: to the test's, nowhere, or into CommandResult::errors.
enum class ErrorOutput { kOurs, kDiscarded, kCaptured };

// A child process left running: started, then waited for while the test does other work
// (an X client that must be served by the process under test, e.g. a clipboard reader).
class Background {
 public:
  explicit Background(const std::vector<std::string>& argv, const std::string& input = "",
                      ErrorOutput errors = ErrorOutput::kDiscarded);
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;
  ~Background();
  // True once the process has ended; then result() holds what it printed and its code.
  bool Finished();
  // Waits up to limit for the end; false if it still runs.
  bool WaitFinished(std::chrono::milliseconds limit);
  // What it has printed on standard output so far.
  const std::string& Output();
  // Waits up to limit until its standard output holds `text`.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit);
  pid_t pid() const { return pid_; }
  const CommandResult& result() const { return result_; }

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  CommandResult result_;
  bool done_ = false;
};

// Starts openbox on the display DISPLAY names and returns it once it manages the screen (it
// has announced itself and settled: it announces itself before it has taken over the
// windows already mapped); nullptr when it did not come up within 15 seconds.
std::unique_ptr<Background> StartOpenbox();

bool OnPath(const std::string& program);

// The resident memory of a process (getpid() for the test's own) in KiB, from
// /proc/PID/status: now, and the most it has had since it started or since the peak was
// reset; -1 when it cannot be read.
long ResidentKib(pid_t pid);
long PeakResidentKib(pid_t pid);
// The peak starts again from the memory the process has now; false when it cannot.
bool ResetPeakResident(pid_t pid);

}  // namespace xvfb

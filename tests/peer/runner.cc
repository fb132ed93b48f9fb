// Runs a peer suite: each upstream test function in a child process of its own, on a fresh
// headless host, its records read through a pipe within a time limit; then the comparison with
// the expected-results table and the summary line.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "expectations.h"
#include "host/headless/headless_host.h"
#include "recorder.h"
#include "suite.h"
#include "win32/platform.h"

namespace peer {
namespace {

// Generous for a loaded machine: a function takes well under a second on the headless host.
constexpr int kFunctionSeconds = 120;

// The host is created first and outlives PlatformShutdown, as the platform works on a pointer to
// it. The suite's setup calls the API and records a check of its own, so it must come after
// PlatformStartup.
void RunInThisProcess(const Suite& suite, const TestFunction& function) {
  host::HeadlessHost host;
  PlatformStartup(&host);
  suite.setup();
  function.run();
  PlatformShutdown();
}

// Forks, collects the child's records until the pipe closes or time runs out, reaps the child and
// only then parses. A crash ends just the child, and the records it wrote before that still count.
FunctionResult RunInChild(const Suite& suite, const TestFunction& function) {
  FunctionResult result;
  int fds[2];
  if (pipe(fds) != 0) {
    result.ended = std::string("could not be started: pipe: ") + std::strerror(errno);
    return result;
  }
  // Output still buffered here would be copied into the child by fork, and the child's own flush
  // would print it a second time.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    result.ended = std::string("could not be started: fork: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return result;
  }
  if (pid == 0) {
    close(fds[0]);
    SetRecordStream(fds[1]);
    RunInThisProcess(suite, function);
    // _exit does not flush stdio, so this must come first. _exit also skips the exit handlers and
    // static destructors inherited from the parent.
    std::fflush(nullptr);
    _exit(0);
  }
  // The parent has to drop its copy of the write end: while that is open, read would not report
  // the end of the records, and even a function that returned at once would wait for the deadline.
  close(fds[1]);
  std::string records;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kFunctionSeconds);
  bool timed_out = false;
  for (;;) {
    // Recomputed on each round, so a child that keeps writing records cannot extend its time.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd p = {fds[0], POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // A poll that timed out goes round again, and the check of the remaining time above ends the
    // loop.
    if (ready <= 0) continue;
    char buf[4096];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the write end is closed, normally because the child has ended. poll reports that
    // hang-up too, though only POLLIN was asked for, so the read is reached without waiting for
    // the deadline.
    if (n <= 0) break;
    records.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  // Must come before waitpid, which would otherwise block on a child that hangs.
  if (timed_out) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ParseRecords(records, &result);
  // Tested before the signal, since a child killed above would otherwise be reported as ended by
  // SIGKILL and not as too slow.
  if (timed_out) {
    result.ended = "did not return within " + std::to_string(kFunctionSeconds) + " s";
  } else if (WIFSIGNALED(status)) {
    result.ended = std::string("ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                   strsignal(WTERMSIG(status)) + ")";
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    result.ended = "ended with exit code " + std::to_string(WEXITSTATUS(status));
  }
  return result;
}

int Usage(const Suite& suite) {
  std::fprintf(stderr,
               "usage: peer_%s --table <expected results> [--verbose]\n"
               "       peer_%s --run <function>\n"
               "       peer_%s --list\n",
               suite.name, suite.name, suite.name);
  return 2;
}

// Returns 0 when the run agrees with the table, 1 when there are mismatches and 2 when the table
// cannot be read or parsed. Listed failures alone therefore still give 0.
int RunAll(const Suite& suite, const std::string& table_path, bool verbose) {
  std::ifstream in(table_path);
  if (!in) {
    std::fprintf(stderr, "peer %s: cannot read the expected-results table %s\n", suite.name,
                 table_path.c_str());
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  Table table;
  std::string error;
  if (!ParseTable(text.str(), &table, &error)) {
    std::fprintf(stderr, "peer %s: %s: %s; fix the table\n", suite.name, table_path.c_str(),
                 error.c_str());
    return 2;
  }
  // The loop below walks the suite's functions, so a table entry with a misspelt name would never
  // be looked up; these checks turn it into a mismatch.
  std::map<std::string, bool> known;
  for (const TestFunction& f : suite.functions) known[f.name] = true;
  std::vector<std::string> problems;
  for (const auto& [name, reason] : table.skipped) {
    if (!known.count(name)) problems.push_back("the table skips " + name + ", no such function");
  }
  for (const auto& [name, lines] : table.failing) {
    if (!known.count(name)) problems.push_back("the table lists " + name + ", no such function");
  }

  int run = 0, passed = 0, listed = 0, not_run = 0;
  std::map<std::string, int> missing;
  for (const TestFunction& function : suite.functions) {
    auto skipped = table.skipped.find(function.name);
    if (skipped != table.skipped.end()) {
      ++not_run;
      std::printf("%-40s not run: %s\n", function.name, skipped->second.c_str());
      continue;
    }
    FunctionResult result = RunInChild(suite, function);
    int function_passes = 0, function_failures = 0;
    for (const auto& [line, count] : result.passes) function_passes += count;
    for (const auto& [line, messages] : result.failures) {
      function_failures += static_cast<int>(messages.size());
    }
    // Skips count as run and failed here, because the recorder writes them as fail records.
    run += function_passes + function_failures;
    passed += function_passes;
    std::vector<std::string> found = Compare(function.name, result, table);
    // Splits the failures by the table. With 10 passes, a listed line failing 3 times and an
    // unlisted one failing once, the line printed says 10 passed, 3 out of scope, 1 failed; run
    // grows by 14 and listed by 3.
    int unexpected = 0;
    for (const auto& [line, messages] : result.failures) {
      auto it = table.failing.find(function.name);
      if (it != table.failing.end() && it->second.count(line)) {
        listed += static_cast<int>(messages.size());
      } else {
        unexpected += static_cast<int>(messages.size());
      }
    }
    for (const auto& [name, calls] : result.missing) missing[name] += calls;
    std::printf("%-40s %d passed, %d out of scope, %d failed%s%s\n", function.name, function_passes,
                function_failures - unexpected, unexpected, result.ended.empty() ? "" : ", ",
                result.ended.c_str());
    if (verbose) {
      for (const auto& [line, messages] : result.failures) {
        std::printf("    line %d (%zux): %s\n", line, messages.size(), messages.front().c_str());
      }
    }
    // Compare gives one problem per line, not per failure, so the mismatch total can be lower than
    // the failed counts printed above.
    problems.insert(problems.end(), found.begin(), found.end());
  }

  for (const std::string& p : problems) std::printf("MISMATCH %s\n", p.c_str());
  std::string lacking;
  for (const auto& [name, calls] : missing) {
    lacking += (lacking.empty() ? "" : ", ") + name + " " + std::to_string(calls);
  }
  std::printf(
      "peer %s: %d checks run, %d passed, %d out of scope (listed), %d functions out of scope "
      "(not run), %zu mismatches with the table; calls our layer lacks: %s\n",
      suite.name, run, passed, listed, not_run, problems.size(),
      lacking.empty() ? "none" : lacking.c_str());
  return problems.empty() ? 0 : 1;
}

}  // namespace

// The options are all read before one is acted on: --list wins over --run, and --run over --table.
// An option that lacks its value falls through to the usage text and exit code 2.
int RunSuite(const Suite& suite, int argc, char** argv) {
  std::string table, one;
  bool verbose = false, list = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--table" && i + 1 < argc) {
      table = argv[++i];
    } else if (arg == "--run" && i + 1 < argc) {
      one = argv[++i];
    } else if (arg == "--verbose") {
      verbose = true;
    } else if (arg == "--list") {
      list = true;
    } else {
      return Usage(suite);
    }
  }
  if (list) {
    for (const TestFunction& f : suite.functions) std::printf("%s\n", f.name);
    return 0;
  }
  if (!one.empty()) {
    for (const TestFunction& f : suite.functions) {
      if (one == f.name) {
        // Runs in this process with the raw records on standard output, without the time limit or
        // the table. The exit code is 0 once the function returns, even if checks failed.
        SetRecordStream(1);
        RunInThisProcess(suite, f);
        return 0;
      }
    }
    std::fprintf(stderr, "peer %s: no function %s (--list names them)\n", suite.name, one.c_str());
    return 2;
  }
  if (table.empty()) return Usage(suite);
  return RunAll(suite, table, verbose);
}

}  // namespace peer

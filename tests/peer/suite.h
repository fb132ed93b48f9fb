// A peer suite: one upstream test file built unchanged (the translation unit that includes it
// names its test functions and what its START_TEST does before calling them), run function by
// function, each in a process of its own on a fresh headless host, and held to the
// expected-results table.
#pragma once

#include <vector>

namespace peer {

struct TestFunction {
  const char* name;
  void (*run)();
};

struct Suite {
  const char* name;  // the upstream file's name without ".c"
  void (*setup)();   // what the upstream START_TEST does before it calls the functions
  std::vector<TestFunction> functions;
};

// peer_<suite> --table <file> [--verbose]   every function, compared with the table
// peer_<suite> --run <function>             one function in this process, its records on stdout
// peer_<suite> --list                       the functions' names
int RunSuite(const Suite& suite, int argc, char** argv);

}  // namespace peer

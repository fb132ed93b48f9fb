// The expected-results table of a peer suite, and the comparison of a run with it.
//
// The table's lines (# starts a comment):
//   why <reason> <text>        a reason; further lines of its text are indented
//   skip <function> <reason>   the function is out of scope and not run
//   fail <function> <line> <reason>
//                              the check (or skip) at that line of the upstream file does not
//                              pass in that function; it must fail at least once, so that a
//                              check that passes again cannot stay listed
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace peer {

struct Table {
  std::map<std::string, std::string> reasons;
  std::map<std::string, std::string> skipped;                 // function -> reason
  std::map<std::string, std::map<int, std::string>> failing;  // function -> line -> reason
};

// Parses a table; on a malformed line, false with *error naming the line and what is wrong.
bool ParseTable(const std::string& text, Table* table, std::string* error);

// What one function's run recorded.
struct FunctionResult {
  std::map<int, int> passes;                         // line -> count
  std::map<int, std::vector<std::string>> failures;  // line -> messages
  std::map<std::string, int> missing;                // function our layer lacks -> calls
  std::string ended;  // empty when the function returned; else how its process ended
};

// Reads the record lines of one run (see recorder.h).
void ParseRecords(const std::string& records, FunctionResult* result);

// Where a run and the table disagree: a failure not listed, a listed check that did not fail,
// a function that did not return. Empty when they agree.
std::vector<std::string> Compare(const std::string& function, const FunctionResult& result,
                                 const Table& table);

}  // namespace peer

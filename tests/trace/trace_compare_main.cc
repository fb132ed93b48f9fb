// trace_compare <program> <ours.txt> <wine.txt> <differences.txt>: compares one trace
// program's two traces (compare_traces.h). Exits 0 when they agree up to the table, 1 with
// each disagreement printed otherwise.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "compare_traces.h"

namespace {

// Loads both traces and the table of differences whole, hands the texts to trace_compare::Compare
// and turns its result into an exit code and a message. A wrong argument count gives 2, an
// unreadable file or a disagreement 1, agreement 0.
bool Read(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  // An empty file puts nothing into s and sets its failbit, but str() still gives "", so it counts
  // as read.
  s << in.rdbuf();
  *text = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: trace_compare <program> <ours.txt> <wine.txt> <differences.txt>\n";
    return 2;
  }
  const std::string program = argv[1];
  std::string ours;
  std::string wine;
  std::string table;
  // Each path is paired with the string it fills; the first unreadable one ends the program before
  // any comparison.
  for (const auto& [path, text] :
       {std::pair{argv[2], &ours}, std::pair{argv[3], &wine}, std::pair{argv[4], &table}}) {
    if (!Read(path, text)) {
      std::cerr << program << ": cannot read " << path << "\n";
      return 1;
    }
  }
  const trace_compare::Result r = trace_compare::Compare(program, ours, wine, table);
  if (!r.agree) {
    std::cout << program << ": our platform and Windows under Wine disagree. Decide from the "
              << "documentation which is right: fix ours, or record the case in " << argv[4]
              << " with the reason. " << r.report;
    return 1;
  }
  std::cout << program << ": the traces agree (" << r.recorded << " recorded differences)\n";
  return 0;
}

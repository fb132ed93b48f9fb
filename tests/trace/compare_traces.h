// The comparison of one trace program's two traces, ours and Windows' (under Wine), against
// the table of recorded differences (differences.txt; its format is described there and in
// compare_traces.cc).
#pragma once

#include <string>
#include <vector>

namespace trace_compare {

struct Result {
  bool agree = false;  // the traces agree up to the table
  int recorded = 0;    // lines that differ as the table records
  std::string report;  // what disagrees, each case with both answers; or why nothing could
                       // be compared
};

// Lines are "<case>: <answer>" as the programs print them (GBK); the table is UTF-8 text.
Result Compare(const std::string& program, const std::string& ours_gbk, const std::string& wine_gbk,
               const std::string& table);

std::string GbkToUtf8(const std::string& gbk);

}  // namespace trace_compare

// The comparison of two traces (see compare_traces.h). Lines are "<case>: <answer>" in GBK;
// they are shown in UTF-8. A pair of lines may differ only where the table records that case
// of that program with exactly these two answers; a recorded difference that no longer shows
// is reported too, so the table never outlives the behaviour it explains.
//
// The table (differences.txt) is a list of blocks separated by blank lines; "#" starts a
// comment line:
//   [<program>] <case>
//   ours: <our answer>
//   wine: <Wine's answer>
//   why: <the name of a reason, given in the table's comments: which is right by the
//        documentation, and why the other stays>
#include "compare_traces.h"

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace trace_compare {

namespace {

struct Recorded {
  std::string ours;
  std::string wine;
  bool seen = false;
};

}  // namespace

std::string GbkToUtf8(const std::string& gbk) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return gbk;
  std::string out(gbk.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(gbk.data());
  size_t in_left = gbk.size();
  char* dst = out.data();
  size_t out_left = out.size();
  while (in_left > 0) {
    if (iconv(cd, &in, &in_left, &dst, &out_left) == static_cast<size_t>(-1)) {
      // A byte GBK has no character for (a lone lead byte): shown as \xHH.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(*in));
      for (const char* e = escape; *e != '\0' && out_left > 0; ++e, --out_left) *dst++ = *e;
      ++in;
      --in_left;
    }
  }
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(GbkToUtf8(line));
  }
  return lines;
}

std::pair<std::string, std::string> Split(const std::string& line) {
  const size_t colon = line.find(": ");
  if (colon == std::string::npos) return {line, ""};
  return {line.substr(0, colon), line.substr(colon + 2)};
}

// The table's entries for one program, by case.
bool ReadTable(const std::string& text, const std::string& program,
               std::map<std::string, Recorded>* table, std::string* error) {
  std::istringstream in(text);
  std::string line;
  std::string current;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      const size_t close = line.find("] ");
      if (close == std::string::npos) {
        *error = "line " + std::to_string(line_number) + ": a block starts \"[program] case\"";
        return false;
      }
      current = line.substr(1, close - 1) == program ? line.substr(close + 2) : "";
      if (!current.empty() && table->count(current) != 0) {
        *error = "line " + std::to_string(line_number) + ": " + program + " " + current +
                 " is recorded twice";
        return false;
      }
      if (!current.empty()) (*table)[current];
      continue;
    }
    if (current.empty()) continue;
    if (line.rfind("ours: ", 0) == 0) {
      (*table)[current].ours = line.substr(6);
    } else if (line.rfind("wine: ", 0) == 0) {
      (*table)[current].wine = line.substr(6);
    }
  }
  return true;
}

}  // namespace

Result Compare(const std::string& program, const std::string& ours_gbk, const std::string& wine_gbk,
               const std::string& table_text) {
  Result result;
  const std::vector<std::string> ours = Lines(ours_gbk);
  const std::vector<std::string> wine = Lines(wine_gbk);
  std::map<std::string, Recorded> table;
  std::string error;
  if (!ReadTable(table_text, program, &table, &error)) {
    result.report = "the table of differences is malformed: " + error + "\n";
    return result;
  }
  std::ostringstream report;
  int unexplained = 0;
  const size_t common = std::min(ours.size(), wine.size());
  for (size_t i = 0; i < common; ++i) {
    if (ours[i] == wine[i]) continue;
    const auto [our_case, our_answer] = Split(ours[i]);
    const auto [wine_case, wine_answer] = Split(wine[i]);
    if (our_case != wine_case) {
      report << "  line " << i + 1 << ": the traces run apart\n    ours: " << ours[i]
             << "\n    wine: " << wine[i] << "\n";
      ++unexplained;
      break;
    }
    auto entry = table.find(our_case);
    if (entry != table.end() && entry->second.ours == our_answer &&
        entry->second.wine == wine_answer) {
      entry->second.seen = true;
      ++result.recorded;
      continue;
    }
    report << "  line " << i + 1 << ", " << our_case << ":\n    ours: " << our_answer
           << "\n    wine: " << wine_answer << "\n";
    if (entry != table.end()) {
      entry->second.seen = true;
      report << "    (the table records other answers for this case:\n     ours: "
             << entry->second.ours << "\n     wine: " << entry->second.wine << ")\n";
    }
    ++unexplained;
  }
  if (ours.size() != wine.size()) {
    report << "  the traces have " << ours.size() << " (ours) and " << wine.size()
           << " (wine) lines; the first missing one:\n    "
           << (ours.size() > wine.size() ? "ours: " + ours[common] : "wine: " + wine[common])
           << "\n";
    ++unexplained;
  }
  // Stale blocks are told only when the traces are whole, when every case was reached.
  for (const auto& [name, entry] : table) {
    if (!entry.seen && unexplained == 0) {
      report << "  the table records a difference in " << name
             << " that the traces no longer show: remove its block\n";
      ++unexplained;
    }
  }
  result.agree = unexplained == 0;
  if (!result.agree) {
    result.report = std::to_string(unexplained) + " disagreement(s):\n" + report.str();
  }
  return result;
}

}  // namespace trace_compare

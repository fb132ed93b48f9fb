// Compares one trace program's two traces, ours and Windows' (under Wine), line by line.
//
//   trace_compare <program> <ours.txt> <wine.txt> <differences.txt>
//
// Lines are "<case>: <answer>" in GBK; they are shown in UTF-8. A pair of lines may differ
// only where the table records that case of that program with exactly these two answers; a
// recorded difference that no longer shows is reported too, so the table never outlives the
// behaviour it explains. Exits 0 when the traces agree up to the table, 1 otherwise, printing
// each disagreement with both answers.
//
// The table (differences.txt) is a list of blocks separated by blank lines; "#" starts a
// comment line:
//   [<program>] <case>
//   ours: <our answer>
//   wine: <Wine's answer>
//   why: <the name of a reason, given in the table's comments: which is right by the
//        documentation, and why the other stays>
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Recorded {
  std::string ours;
  std::string wine;
  bool seen = false;
};

std::string ToUtf8(const std::string& gbk) {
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

bool ReadLines(const char* path, std::vector<std::string>* lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(ToUtf8(line));
  }
  return true;
}

std::pair<std::string, std::string> Split(const std::string& line) {
  const size_t colon = line.find(": ");
  if (colon == std::string::npos) return {line, ""};
  return {line.substr(0, colon), line.substr(colon + 2)};
}

// The table's entries for one program, by case.
bool ReadTable(const char* path, const std::string& program,
               std::map<std::string, Recorded>* table) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  std::string current;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      const size_t close = line.find("] ");
      if (close == std::string::npos) {
        std::cerr << path << ":" << line_number << ": a block starts \"[program] case\"\n";
        return false;
      }
      current = line.substr(1, close - 1) == program ? line.substr(close + 2) : "";
      if (!current.empty() && table->count(current) != 0) {
        std::cerr << path << ":" << line_number << ": " << program << " " << current
                  << " is recorded twice\n";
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

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: trace_compare <program> <ours.txt> <wine.txt> <differences.txt>\n";
    return 2;
  }
  const std::string program = argv[1];
  std::vector<std::string> ours;
  std::vector<std::string> wine;
  std::map<std::string, Recorded> table;
  if (!ReadLines(argv[2], &ours) || !ReadLines(argv[3], &wine)) {
    std::cerr << program << ": cannot read the traces " << argv[2] << " and " << argv[3] << "\n";
    return 1;
  }
  if (!ReadTable(argv[4], program, &table)) {
    std::cerr << program << ": cannot read the table of differences " << argv[4] << "\n";
    return 1;
  }
  std::ostringstream report;
  int unexplained = 0;
  int recorded = 0;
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
      ++recorded;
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
  for (const auto& [name, entry] : table) {
    if (!entry.seen && unexplained == 0) {
      report << "  the table records a difference in " << name
             << " that the traces no longer show: remove its block\n";
      ++unexplained;
    }
  }
  if (unexplained != 0) {
    std::cout << program << ": " << unexplained
              << " disagreement(s) between our platform and Windows under Wine. Decide from "
                 "the documentation which is right: fix ours, or record the case in "
              << argv[4] << " with the reason.\n"
              << report.str();
    return 1;
  }
  std::cout << program << ": " << ours.size() << " lines agree (" << recorded
            << " recorded differences)\n";
  return 0;
}

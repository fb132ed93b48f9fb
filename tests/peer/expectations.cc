// The expected-results table and the comparison of a run with it (see expectations.h).
#include "expectations.h"

#include <sstream>

namespace peer {
namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// Accepts plain digits only, without a sign. The limit of nine digits keeps std::stoi within an
// int, as 999999999 still fits. Zero is refused, though *line has been written by then.
bool ParseLine(const std::string& text, int* line) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  *line = std::stoi(text);
  return *line > 0;
}

}  // namespace

// Fills the table line by line, so after a false return it may hold the entries read before the
// error. Whether the reasons exist is checked only after the last line, which lets a skip or fail
// entry stand above the why line it refers to.
bool ParseTable(const std::string& text, Table* table, std::string* error) {
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  // The reason that an indented line would continue. Empty lines and # lines leave it alone, so a
  // reason's text may go on after them; an unindented entry clears it.
  std::string last_reason;
  struct Use {
    int line;
    std::string reason;
  };
  std::vector<Use> uses;
  // Captures number by reference, so the message names whatever line number holds at the time of
  // the call.
  auto fail = [&](const std::string& what) {
    *error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(in, raw)) {
    ++number;
    if (raw.empty() || raw[0] == '#') continue;
    if (raw[0] == ' ' || raw[0] == '\t') {
      if (last_reason.empty()) return fail("an indented line continues no reason");
      std::vector<std::string> words = Words(raw);
      // The text is split and rejoined with single spaces, so the indentation and alignment in the
      // table do not reach the stored reason.
      for (const std::string& w : words) table->reasons[last_reason] += " " + w;
      continue;
    }
    last_reason.clear();
    std::vector<std::string> words = Words(raw);
    if (words.empty()) continue;
    const std::string& kind = words[0];
    if (kind == "why") {
      if (words.size() < 3) return fail("a reason needs a name and a text");
      if (table->reasons.count(words[1])) return fail("reason " + words[1] + " given twice");
      std::string body;
      for (size_t i = 2; i < words.size(); ++i) body += (i > 2 ? " " : "") + words[i];
      table->reasons[words[1]] = body;
      last_reason = words[1];
    } else if (kind == "skip") {
      if (words.size() != 3) return fail("expected: skip <function> <reason>");
      if (!table->skipped.emplace(words[1], words[2]).second) {
        return fail(words[1] + " skipped twice");
      }
      uses.push_back({number, words[2]});
    } else if (kind == "fail") {
      int line = 0;
      if (words.size() != 4 || !ParseLine(words[2], &line)) {
        return fail("expected: fail <function> <line> <reason>");
      }
      // emplace leaves an existing entry as it is and reports false, which is how a second listing
      // of the same line is noticed.
      if (!table->failing[words[1]].emplace(line, words[3]).second) {
        return fail(words[1] + " line " + words[2] + " listed twice");
      }
      uses.push_back({number, words[3]});
    } else {
      return fail("unknown entry '" + kind + "' (why, skip or fail)");
    }
  }
  for (const Use& use : uses) {
    if (!table->reasons.count(use.reason)) {
      // The loop has already read to the end, so number is set back to the line that used the
      // unknown reason before fail builds its message.
      number = use.line;
      return fail("reason '" + use.reason + "' is not given with why");
    }
  }
  // A skipped function is not run, so checks listed for it could not be seen to fail.
  for (const auto& [function, lines] : table->failing) {
    if (table->skipped.count(function)) {
      *error = function + " is skipped and has failing checks listed too";
      return false;
    }
  }
  return true;
}

// Adds the records to what result already holds and passes over lines of an unknown kind. For
// example, "fail 120 got 3" appends "got 3" to failures[120], and two "pass 88" lines make
// passes[88] equal 2.
void ParseRecords(const std::string& records, FunctionResult* result) {
  std::istringstream in(records);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "pass" || kind == "fail") {
      int at = 0;
      words >> at;
      std::string message;
      std::getline(words, message);
      // Reading the number stops before the space that follows it, so that one separator is
      // removed here and further spaces stay part of the message.
      if (!message.empty() && message[0] == ' ') message.erase(0, 1);
      if (kind == "pass") {
        ++result->passes[at];
      } else {
        result->failures[at].push_back(message);
      }
    } else if (kind == "missing") {
      std::string name;
      std::getline(words, name);
      if (!name.empty() && name[0] == ' ') name.erase(0, 1);
      ++result->missing[name];
    }
  }
}

std::vector<std::string> Compare(const std::string& function, const FunctionResult& result,
                                 const Table& table) {
  std::vector<std::string> problems;
  // Static and const so that listed can refer to it, or to the table's own map, without a copy.
  static const std::map<int, std::string> kNone;
  auto listed_it = table.failing.find(function);
  const std::map<int, std::string>& listed =
      listed_it == table.failing.end() ? kNone : listed_it->second;
  for (const auto& [line, messages] : result.failures) {
    if (listed.count(line)) continue;
    problems.push_back(function + " line " + std::to_string(line) + " fails (" +
                       std::to_string(messages.size()) + "x): " + messages.front());
  }
  for (const auto& [line, reason] : listed) {
    // One failure is enough to justify the listing, even if the same line also passed in other
    // rounds of a loop.
    if (result.failures.count(line)) continue;
    if (result.passes.count(line)) {
      problems.push_back(function + " line " + std::to_string(line) + " is listed as failing (" +
                         reason + ") but passes: take it out of the table");
    } else {
      problems.push_back(function + " line " + std::to_string(line) + " is listed as failing (" +
                         reason + ") but was not reached: take it out of the table");
    }
  }
  // The table has no entry that excuses a crash or a timeout, so this is reported even when the
  // listed checks all match.
  if (!result.ended.empty()) {
    problems.push_back(function + " " + result.ended);
  }
  return problems;
}

}  // namespace peer

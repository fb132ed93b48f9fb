// Typed, checked access to one TOML table of the form description: each read names the
// setting, checks its type and range, and fails with a message that points at the line,
// the unit and the setting. Keys that no read asked for are reported as unknown settings,
// so a misspelt name cannot slip through as a missing default.
#pragma once

#include <toml++/toml.h>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "form/form_description.h"

namespace varnelo::form {

// Thrown inside the loader only; LoadFormDescription turns it into its error text.
class LoadFailure : public std::runtime_error {
 public:
  explicit LoadFailure(const std::string& message) : std::runtime_error(message) {}
};

// "line 12: " for a node that knows where it came from, "" otherwise.
std::string LinePrefix(const toml::node* node);

template <typename E>
struct Choice {
  std::string_view name;
  E value;
};

class TableReader {
 public:
  // context names the owner in messages, e.g. "unit 按钮1 (0x1601003B)".
  TableReader(const toml::table& table, std::string context);

  const toml::table& table() const { return table_; }
  const std::string& context() const { return context_; }

  bool Bool(std::string_view key);
  std::int64_t Integer(std::string_view key, std::int64_t min, std::int64_t max);
  std::int32_t Int32(std::string_view key) {
    return static_cast<std::int32_t>(Integer(key, INT32_MIN, INT32_MAX));
  }
  // A text, converted to GBK.
  std::string Text(std::string_view key);
  // The same for a setting a description may leave out: "" when it does.
  std::string TextOrEmpty(std::string_view key);
  // A printable ASCII text without spaces (a resource or handler name).
  std::string Name(std::string_view key);
  Color ColorValue(std::string_view key);
  FontChoice Font(std::string_view key);
  const toml::table& Table(std::string_view key);
  const toml::array& Array(std::string_view key);

  template <typename E>
  E OneOf(std::string_view key, std::initializer_list<Choice<E>> choices) {
    const toml::node& node = Require(key);
    const auto* s = node.as_string();
    if (s != nullptr) {
      for (const auto& c : choices) {
        if (c.name == s->get()) return c.value;
      }
    }
    std::string expected;
    for (const auto& c : choices) {
      if (!expected.empty()) expected += ", ";
      expected.append("\"").append(c.name).append("\"");
    }
    FailAt(&node, "setting `" + std::string(key) + "` must be one of " + expected + ", not " +
                      Describe(node));
  }
  // A setting that this runtime knows only in the one value given.
  void Exactly(std::string_view key, std::string_view only_value);
  void ExactlyFlag(std::string_view key, bool only_value);

  // Fails on the first key that no read asked for.
  void CheckAllKeysRead() const;

  [[noreturn]] void FailAt(const toml::node* node, const std::string& what) const;
  [[noreturn]] void Fail(const std::string& what) const { FailAt(&table_, what); }

  // How a value looks in a message: 5, "text", true, a table, ...
  static std::string Describe(const toml::node& node);

 private:
  const toml::node& Require(std::string_view key);

  const toml::table& table_;
  std::string context_;
  std::set<std::string, std::less<>> read_;
};

}  // namespace varnelo::form

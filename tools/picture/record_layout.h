// What the sample record shows: its rows of caption and value cells, as data.
#ifndef VARNELO_TOOLS_PICTURE_RECORD_LAYOUT_H_
#define VARNELO_TOOLS_PICTURE_RECORD_LAYOUT_H_

#include <array>
#include <span>
#include <string_view>

namespace varnelo::tools {

enum class Ink { kBlack, kRed };

struct Field {
  std::string_view caption;  // UTF-8
  std::string_view value;    // UTF-8, already masked
  Ink ink = Ink::kBlack;
};

// A row holds two or three fields; with two, the second value runs to the end.
struct Row {
  std::array<Field, 3> fields;
  int count;
};

std::span<const Row> RecordRows();

}  // namespace varnelo::tools

#endif  // VARNELO_TOOLS_PICTURE_RECORD_LAYOUT_H_

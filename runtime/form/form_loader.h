// The form loader: turns the TOML text of a form description into plain typed data
// (form_description.h), binding each event list entry to the tool's handler routine by name.
//
// Every way the text can be damaged comes back as an error that says what is wrong and
// where (a line, and the unit and setting it belongs to); the loader never ends the process,
// never prints and creates no window, so it can be tested and fuzzed on its own.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "form/form_description.h"

namespace varnelo::form {

struct LoadResult {
  std::optional<FormDescription> form;
  std::string error;  // UTF-8; set when form is empty

  bool ok() const { return form.has_value(); }
};

LoadResult LoadFormDescription(std::string_view toml_text,
                               std::span<const HandlerBinding> handlers);

}  // namespace varnelo::form

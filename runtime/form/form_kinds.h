// What the form description knows of each kind: its name, the events it raises and how its
// settings are read. The runtime's table of create operations (runtime/kinds/) is separate,
// so the loader stays free of window code.
#pragma once

#include <optional>
#include <string_view>

#include "form/form_description.h"
#include "form/table_reader.h"

namespace varnelo::form {

std::optional<Kind> KindFromName(std::string_view name);

// "window, TransLabel, Label, Button, EditBox, PicBox", for messages.
std::string KindNameList();

// Reads the kind's settings table; every key must be one of the kind's settings.
KindSettings ReadKindSettings(Kind kind, TableReader& settings);

}  // namespace varnelo::form

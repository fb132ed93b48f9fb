// The legacy window-name encodings X clients read (STRING is Latin-1, COMPOUND_TEXT switches
// between Latin-1 and GB 2312 for the Chinese titles); UTF-8 and Latin-1 themselves are
// host/utf8_text's.
#pragma once

#include <string>
#include <string_view>

#include "host/utf8_text.h"

namespace host {

enum class LegacyEncoding { kString, kCompoundText };

// A title for WM_NAME and WM_ICON_NAME: Latin-1 (STRING) when every character has a Latin-1
// form, otherwise COMPOUND_TEXT with GB 2312 for the Chinese characters. A character neither
// holds becomes '?', as an older window manager would show it anyway.
std::string LegacyTitle(std::string_view utf8, LegacyEncoding* encoding);

}  // namespace host

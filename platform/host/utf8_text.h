// Text from the display, checked before the platform sees it.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The well-formed UTF-8 characters of text, in order; every byte that does not belong to a
// well-formed character (stray continuation bytes, cut sequences, overlong forms, UTF-16
// surrogates, values past U+10FFFF) is dropped.
std::string KeepValidUtf8(std::string_view text);

}  // namespace host

// UTF-8 to and from Unicode characters: offsets on the accessibility bus count characters.
#pragma once

#include <string>
#include <string_view>

namespace a11y {

// Surrogates and values past U+10FFFF become U+FFFD.
std::string EncodeUtf8(std::u32string_view text);
// Bytes that are no UTF-8 become U+FFFD each.
std::u32string DecodeUtf8(std::string_view utf8);

}  // namespace a11y

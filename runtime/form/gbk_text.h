// Conversions between the form's UTF-8 and the GBK (code page 936) that every text of the
// running program is held in, through the platform's code-page calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varnelo::form {

// The GBK bytes of a UTF-8 text; nullopt when the text is not valid UTF-8 or holds a
// character that GBK cannot represent.
std::optional<std::string> Utf8ToGbk(std::string_view utf8);

// The UTF-8 of a GBK text; a byte sequence that is not GBK becomes U+FFFD.
std::string GbkToUtf8(std::string_view gbk);

}  // namespace varnelo::form

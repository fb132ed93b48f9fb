// Conversions between the form's UTF-8 and the GBK (code page 936) that every text of the
// running program is held in, through the system's code-page calls with code page 936 named
// explicitly: the result is the same whatever the system's own ANSI code page is.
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

// Whether the system converts code page 936 at all. Every Windows since Vista and our
// platform do; a system without it cannot hold the tool's texts, whatever the form says.
bool GbkConversionAvailable();

}  // namespace varnelo::form

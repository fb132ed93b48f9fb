// Text between the display and the platform, which both display hosts share: UTF-8 checked
// before the platform sees it, and Latin-1 (STRING, for the X clients that ask for it).
#pragma once

#include <string>
#include <string_view>

namespace host {

// The well-formed UTF-8 characters of text, in order; every byte that does not belong to a
// well-formed character (stray continuation bytes, cut sequences, overlong forms, UTF-16
// surrogates, values past U+10FFFF) is dropped.
std::string KeepValidUtf8(std::string_view text);

// The code points of the well-formed UTF-8 characters of text, dropped as KeepValidUtf8 drops
// them, and back.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

// Latin-1 bytes (STRING) as UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);
// UTF-8 as Latin-1 for clients that ask for STRING; characters without a Latin-1 form
// become '?', as the toolkits' own conversions have them.
// Both go straight from one form to the other, with nothing between them but the result: a
// clipboard's text may be tens of megabytes.
std::string Utf8ToLatin1(std::string_view utf8);

}  // namespace host

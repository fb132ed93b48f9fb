// Text between the platform's UTF-8 and the encodings X clients read: the legacy window-name
// encodings (STRING is Latin-1, COMPOUND_TEXT switches between Latin-1 and GB 2312 for the
// Chinese titles), and UTF-8 checked before the platform sees it.
#pragma once

#include <string>
#include <string_view>

#include "host/utf8_text.h"

namespace host {

// The code points of the well-formed UTF-8 characters of text; stray bytes, cut sequences,
// overlong forms, surrogates and values past U+10FFFF are dropped.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

enum class LegacyEncoding { kString, kCompoundText };

// A title for WM_NAME and WM_ICON_NAME: Latin-1 (STRING) when every character has a Latin-1
// form, otherwise COMPOUND_TEXT with GB 2312 for the Chinese characters. A character neither
// holds becomes '?', as an older window manager would show it anyway.
std::string LegacyTitle(std::string_view utf8, LegacyEncoding* encoding);

// Latin-1 bytes (STRING) as UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);
// UTF-8 as Latin-1 for clients that ask for STRING; characters without a Latin-1 form
// become '?'.
std::string Utf8ToLatin1(std::string_view utf8);

}  // namespace host

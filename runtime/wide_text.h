// Windows only: the runtime's GBK texts as the system's UTF-16 and back, converted with code
// page 936 whatever the system's own code page is. A byte sequence that is not GBK becomes
// U+FFFD; a character GBK lacks becomes '?'. The other Windows-side files of the runtime that
// hand texts to the system use these (system_text_windows.cc, accessible_windows.cc).
#pragma once

#include <string>
#include <string_view>

namespace varnelo::runtime {

std::wstring WideFromGbk(std::string_view gbk);
std::string GbkFromWide(std::wstring_view wide);

}  // namespace varnelo::runtime

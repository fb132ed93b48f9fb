// The upstream files print with the Microsoft C library's formats, whose size prefix I (I64,
// I32: a pointer-sized, a 64-bit and a 32-bit value) the C library here does not know.
#pragma once

#include <string>

namespace peer {

// The same format with the C library's length modifiers.
std::string CFormat(const char* format);

}  // namespace peer

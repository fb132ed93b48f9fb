// The basic definitions the upstream message tests include by name, over the shim's
// <windows.h>.
#pragma once

#include "windows.h"

using VOID = void;
constexpr int MAX_PATH = 260;

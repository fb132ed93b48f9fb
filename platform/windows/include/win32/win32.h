// The API header on Windows: the system's own declarations. The runtime and the tool include
// "win32/win32.h" on both targets; on Linux it names the platform's subset
// (platform/include), here the headers of the Windows SDK that declare the same calls.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max, not the SDK's macros
#endif
#include <windows.h>

#include <commctrl.h>  // WC_EDITA, WC_BUTTONA
#include <windowsx.h>  // GET_X_LPARAM, GET_Y_LPARAM

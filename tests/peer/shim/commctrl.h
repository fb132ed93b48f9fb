// The <commctrl.h> the upstream test files include: of the common controls, only the button
// types that Common Controls 6 added, which our BUTTON does not have (creating one fails).
#pragma once

#include "windows.h"

constexpr DWORD BS_SPLITBUTTON = 0x0000000C;
constexpr DWORD BS_DEFSPLITBUTTON = 0x0000000D;
constexpr DWORD BS_COMMANDLINK = 0x0000000E;
constexpr DWORD BS_DEFCOMMANDLINK = 0x0000000F;

// The object roles of Microsoft Active Accessibility (oleacc.h) that windows name themselves
// with (AccessibleNote in win32/platform.h), values as Windows documents them.
#pragma once

#include "win32/base.h"

constexpr DWORD ROLE_SYSTEM_ALERT = 0x08;
constexpr DWORD ROLE_SYSTEM_WINDOW = 0x09;
constexpr DWORD ROLE_SYSTEM_CLIENT = 0x0A;
constexpr DWORD ROLE_SYSTEM_MENUPOPUP = 0x0B;
constexpr DWORD ROLE_SYSTEM_DIALOG = 0x12;
constexpr DWORD ROLE_SYSTEM_GRAPHIC = 0x28;
constexpr DWORD ROLE_SYSTEM_STATICTEXT = 0x29;
constexpr DWORD ROLE_SYSTEM_TEXT = 0x2A;
constexpr DWORD ROLE_SYSTEM_PUSHBUTTON = 0x2B;
constexpr DWORD ROLE_SYSTEM_CHECKBUTTON = 0x2C;
constexpr DWORD ROLE_SYSTEM_RADIOBUTTON = 0x2D;
constexpr DWORD ROLE_SYSTEM_GROUPING = 0x14;

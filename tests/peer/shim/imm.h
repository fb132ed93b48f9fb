// The input-method context calls the upstream message tests use. ImmDisableIME is reached (the
// tests' start-up turns input methods off for the thread) and answers as a system without an
// input-method manager; the others are declared for the file to build.
#pragma once

#include "windows.h"

struct HIMC__;
using HIMC = HIMC__*;
constexpr DWORD NI_COMPOSITIONSTR = 0x0015;
constexpr DWORD CPS_COMPLETE = 0x0001;
constexpr DWORD SCS_SETSTR = 0x0009;  // GCS_COMPREADSTR | GCS_COMPSTR
BOOL ImmDisableIME(DWORD thread_id);
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC context);
BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD value);
BOOL ImmSetCompositionStringA(HIMC context, DWORD index, LPVOID composition, DWORD composition_size,
                              LPVOID reading, DWORD reading_size);

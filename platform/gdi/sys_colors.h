// The system colours of the Windows Classic scheme and their stock brushes.
#pragma once

#include <optional>

#include "win32/win32.h"

namespace gdi {

// The scheme's colour for a COLOR_ index; nullopt for an index the scheme does not define.
std::optional<COLORREF> SchemeColor(int index);

// The colour a brush paints with on this DC: its own, the DC brush colour for DC_BRUSH, and
// for `system_colors` also the (HBRUSH)(COLOR_xxx + 1) values FillRect and class backgrounds
// accept. nullopt: the null brush or an invalid handle (`valid` tells them apart).
enum class SysColorBrushes { kRejected, kAccepted };
std::optional<COLORREF> BrushColor(HDC dc, HBRUSH brush, SysColorBrushes system_colors,
                                   bool* valid);

}  // namespace gdi

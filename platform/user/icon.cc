// PLACEHOLDER until icons land: lets the library link. Owned and replaced by the icon work.
#include "user/icon.h"

namespace user::icon {
IconPixels PixelsOf(HICON) { return {}; }
bool IsIcon(HICON) { return false; }
}  // namespace user::icon

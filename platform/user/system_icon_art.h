// The pictures of the system's message icons (IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION,
// IDI_ASTERISK), drawn at the size asked rather than scaled from one image, so that their
// edges stay one pixel soft at every scale.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "win32/win32.h"

namespace user::icon {

enum class SystemIcon { kError, kQuestion, kWarning, kInformation };

// The picture an IDI_* number names; nothing for numbers drawn elsewhere (IDI_APPLICATION)
// or not drawn at all.
std::optional<SystemIcon> SystemIconFor(ULONG_PTR id);

// A round icon's disc, in pixels from the picture's centre: it fills the picture, its edge
// through the middle of the outermost pixels.
inline double DiscRadius(int size) { return size / 2.0 - 0.5; }

// size x size premultiplied 0xAARRGGBB pixels, top row first; size is 1 or more.
std::vector<std::uint32_t> DrawSystemIcon(SystemIcon which, int size);

}  // namespace user::icon

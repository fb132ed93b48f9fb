// Driving the real tool on the headless host: the generic script and window helpers
// (runtime/form_driver.h) and the identifiers of the tool's units.
#pragma once

#include <cstdint>

#include "runtime/form_driver.h"

namespace tool_test {

using namespace form_test;  // NOLINT: the helpers are this namespace's vocabulary

// The units of the tool's main window, by the identifiers the form gives them.
constexpr std::uint32_t kBanner = 0x1601003c;
constexpr std::uint32_t kQueryButton = 0x1601003b;
constexpr std::uint32_t kCaption = 0x1601003a;
constexpr std::uint32_t kPlateField = 0x16010039;
constexpr std::uint32_t kPicture = 0x16010038;

}  // namespace tool_test

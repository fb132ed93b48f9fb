// The tool's main window as a client of the accessibility bus sees it at start, whatever the
// display: the application, its frame "Varnelo", and the five controls in z-order with their
// roles, names, states, texts, actions and the field's labelled-by relation.
#pragma once

#include <optional>

#include "a11y/bus/atspi_client.h"

namespace a11y_bus {

// Records a failure for each difference. where: the frame's extents on the screen, where the
// display lets a program place its window (nullopt: not checked).
void ExpectTheMainWindow(AtspiAccessible* app, const std::optional<AtspiRect>& where);

}  // namespace a11y_bus

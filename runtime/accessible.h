// The one call through which the runtime's own kinds tell assistive technology what they
// are, where their private window classes say nothing: the caption and the banner are static
// text, the picture box a graphic with a description, and the field is named by its caption.
//
// Per target, in a file of its own: accessible_platform.cc gives the platform's note
// (SetWindowAccessible) to the accessibility model; accessible_windows.cc annotates the window
// for the system's proxies (Dynamic Annotation).
#pragma once

#include <optional>
#include <string>

#include "win32/win32.h"

namespace varnelo::runtime {

enum class AccessibleRole { kStaticText, kGraphic };

struct AccessibleDescription {
  std::optional<AccessibleRole> role;  // nullopt: the class's own (a system control)
  std::string description;             // GBK; "" for none
  // The window whose text names this one (a field's caption); its text is the name.
  HWND label = nullptr;
};

// Says how hwnd presents itself. Nothing fails visibly: a system without accessibility
// services simply has no one to tell.
void DescribeAccessible(HWND hwnd, const AccessibleDescription& what);

}  // namespace varnelo::runtime

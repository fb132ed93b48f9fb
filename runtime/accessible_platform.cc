// DescribeAccessible on our platform: the window's note for the accessibility model, which
// takes the name of a static text from the window text, as it does for every window.
#include "accessible.h"

#include "win32/accessibility.h"
#include "win32/platform.h"

namespace varnelo::runtime {

void DescribeAccessible(HWND hwnd, const AccessibleDescription& what) {
  AccessibleNote note;
  if (what.role) {
    note.role =
        *what.role == AccessibleRole::kStaticText ? ROLE_SYSTEM_STATICTEXT : ROLE_SYSTEM_GRAPHIC;
  }
  if (!what.description.empty()) note.description = what.description;
  note.labelled_by = what.label;
  SetWindowAccessible(hwnd, note);
}

}  // namespace varnelo::runtime

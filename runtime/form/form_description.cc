// Look-ups on the loaded form description.
#include "form/form_description.h"

namespace varnelo::form {

// Linear searches that return nullptr when nothing matches, so callers must test the result; the
// pointer from Find refers into `windows` and lasts only while that vector is unchanged.
Handler Unit::HandlerFor(int event) const {
  for (const auto& binding : events) {
    if (binding.event == event) return binding.handler;
  }
  return nullptr;
}

const WindowEntry* FormDescription::Find(std::uint32_t window_id) const {
  for (const auto& window : windows) {
    if (window.id == window_id) return &window;
  }
  return nullptr;
}

}  // namespace varnelo::form

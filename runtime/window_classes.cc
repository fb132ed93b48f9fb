// The registry of the runtime's private classes: what this program registered, so shutdown
// unregisters exactly those.
#include "window_classes.h"

#include <string>
#include <vector>

#include "system_text.h"

namespace varnelo::runtime {
namespace {

std::vector<std::string>& Registered() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

bool EnsureWindowClass(const char* name, WNDPROC proc, UINT style) {
  for (const auto& n : Registered()) {
    if (n == name) return true;
  }
  if (!RegisterPrivateClass(name, proc, style)) return false;
  Registered().emplace_back(name);
  return true;
}

void UnregisterWindowClasses() {
  for (const auto& n : Registered()) UnregisterPrivateClass(n.c_str());
  Registered().clear();
}

}  // namespace varnelo::runtime

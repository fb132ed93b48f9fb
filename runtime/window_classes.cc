// The registry of the runtime's private classes: what this program registered, so shutdown
// unregisters exactly those.
#include "window_classes.h"

#include <string>
#include <vector>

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
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszClassName = name;
  if (RegisterClassExA(&wc) == 0) return false;
  Registered().emplace_back(name);
  return true;
}

void UnregisterWindowClasses() {
  for (const auto& n : Registered()) UnregisterClassA(n.c_str(), GetModuleHandleA(nullptr));
  Registered().clear();
}

}  // namespace varnelo::runtime

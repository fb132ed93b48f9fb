// Fuzzes the form loader: any bytes, as the description's text, must give either a form
// whose every window starts with its own unit, or an error that says what is wrong, and never
// a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "form/form_loader.h"

namespace {
void OnQueryClick() {}
constexpr varnelo::form::HandlerBinding kHandlers[] = {{"OnQueryClick", &OnQueryClick}};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  varnelo::form::LoadResult result = varnelo::form::LoadFormDescription(text, kHandlers);
  if (result.ok() == !result.error.empty()) __builtin_trap();
  if (result.ok()) {
    for (const auto& window : result.form->windows) {
      if (window.units.empty() || window.own_unit().kind != varnelo::form::Kind::kWindow) {
        __builtin_trap();
      }
      for (const auto& unit : window.units) {
        for (const auto& binding : unit.events) {
          if (binding.handler != &OnQueryClick) __builtin_trap();
        }
      }
    }
  }
  return 0;
}

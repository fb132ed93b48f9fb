// The table itself, indexed by form::Kind.
#include "kinds/kinds.h"

#include <array>

namespace varnelo::runtime {
namespace {

using form::Kind;

// Every row fills all three function pointers, so callers can call them without a null test.
constexpr std::array<KindOps, 6> kKinds = {{
    {Kind::kWindow, "window", &CreateWindowUnit, &TakesNoKey, &NeverDefault, Focus::kNever},
    {Kind::kTransLabel, "TransLabel", &CreateTransLabel, &TakesNoKey, &NeverDefault, Focus::kNever},
    {Kind::kLabel, "Label", &CreateLabel, &TakesNoKey, &NeverDefault, Focus::kNever},
    {Kind::kButton, "Button", &CreateButton, &TakesNoKey, &ButtonIsDefault, Focus::kTakes},
    {Kind::kEditBox, "EditBox", &CreateEditBox, &EditBoxTakesKey, &NeverDefault, Focus::kTakes},
    {Kind::kPicBox, "PicBox", &CreatePicBox, &TakesNoKey, &NeverDefault, Focus::kTakes},
}};

}  // namespace

const KindOps& OpsFor(form::Kind kind) {
  for (const auto& ops : kKinds) {
    if (ops.kind == kind) return ops;
  }
  // A kind with no row of its own gets the window's, so row 0 must stay the window kind. The
  // lookup compares the kind field, so the order of the other rows does not matter.
  return kKinds[0];
}

bool TakesNoKey(const Control&, int) { return false; }
bool NeverDefault(const Control&) { return false; }

}  // namespace varnelo::runtime

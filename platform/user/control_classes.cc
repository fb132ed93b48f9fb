// PLACEHOLDER until the system controls land: lets the library link. Owned and replaced by
// the controls work.
#include "user/system_classes.h"

namespace user {
void RegisterControlClasses() {}
}  // namespace user

// PLACEHOLDER until menus land: lets the library link. Owned and replaced by the menu work.
#include "user/system_classes.h"

namespace user {
void RegisterMenuClasses() {}
}  // namespace user

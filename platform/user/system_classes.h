// The system window classes the platform registers at start-up: "EDIT", "BUTTON", the
// message box's dialog class, and the popup menu class "#32768". Each area registers its
// own; PlatformStartup calls them all.
#pragma once

namespace user {

void RegisterControlClasses();  // EDIT, BUTTON, the message box (controls)
void RegisterMenuClasses();     // popup menus (menu.cc)

}  // namespace user

// Keyboard scan codes (set 1, as Windows reports them in a key message's lParam) for the
// virtual keys of a US keyboard, so injected keys carry what a real keyboard would send.
#pragma once

namespace host {

// The scan code of a virtual key, with 0xE000 added for the extended keys (arrows, the
// editing block, the right-hand modifiers, the numpad's divide and enter), as
// MapVirtualKey with MAPVK_VK_TO_VSC_EX answers; 0 for a key a keyboard does not have.
int ScanCodeForVirtualKey(int vk);

// Virtual-key codes the headless host itself needs (the modifier keys it presses around a
// key), spelled as Windows spells them.
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;

}  // namespace host

// The desktop's scale on X11, as the desktops say it: Xft.dpi in the root window's
// RESOURCE_MANAGER (xrdb; what Xfce, KDE and a plain session set) and, where an XSETTINGS
// manager runs (GNOME, Xfce, KDE's), its Xft/DPI (in 1024ths of a DPI) and
// Gdk/WindowScalingFactor. The X server's physical screen size is not a scale: an Xvfb or a
// projector reports any size it likes.
//
// Pure functions over the texts and bytes the server hands out, so they are tested alone.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace host::x11_scale {

// Xft.dpi from the resource database text, rounded to a whole DPI; nullopt when it has none
// or its value is no positive number.
std::optional<int> XftDpiFromResources(std::string_view resources);

struct XSettings {
  std::optional<int> xft_dpi;       // Xft/DPI, already divided by 1024 and rounded
  std::optional<int> window_scale;  // Gdk/WindowScalingFactor
};
// The two settings from an _XSETTINGS_SETTINGS property (either byte order); what a damaged
// property does not hold is left out.
XSettings ParseXSettings(std::span<const std::uint8_t> data);

// The scale the program is drawn at: an XSETTINGS manager's word first (the larger of its
// font DPI and 96 times its window scale), else the resource database's, else 96.
int DesktopDpi(const std::optional<XSettings>& settings, std::optional<int> resources_dpi);

}  // namespace host::x11_scale

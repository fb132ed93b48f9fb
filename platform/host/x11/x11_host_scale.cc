// The X11 host's scale: read from the resource database and the XSETTINGS manager when the
// host connects and whenever either changes (x11_scale.h says what counts). The XSETTINGS of
// screen 0 are read, the screen every desktop runs its manager on.
#include <cstdlib>
#include <optional>
#include <string_view>

#include "host/x11/x11_atoms.h"
#include "host/x11/x11_host.h"
#include "host/x11/x11_scale.h"

namespace host {

void X11Host::ReadDesktopScale(ScaleReport report) {
  // Both questions in one round trip.
  const auto resources_cookie = xcb_get_property(connection_, 0, root_, XCB_ATOM_RESOURCE_MANAGER,
                                                 XCB_ATOM_STRING, 0, 1 << 16);
  const auto owner_cookie = xcb_get_selection_owner(connection_, atoms_[kAtomXSettingsScreen0]);
  std::optional<int> resources_dpi;
  if (auto* reply = static_cast<xcb_get_property_reply_t*>(AwaitReply(resources_cookie.sequence))) {
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply));
    resources_dpi = x11_scale::XftDpiFromResources(
        std::string_view(static_cast<const char*>(xcb_get_property_value(reply)), length));
    std::free(reply);
  }
  std::uint32_t owner = 0;
  if (auto* reply =
          static_cast<xcb_get_selection_owner_reply_t*>(AwaitReply(owner_cookie.sequence))) {
    owner = reply->owner;
    std::free(reply);
  }
  if (owner != xsettings_owner_) {
    xsettings_owner_ = owner;
    if (owner != 0) {
      // Its settings' changes, and its end.
      const std::uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE |
                                      XCB_EVENT_MASK_STRUCTURE_NOTIFY};
      xcb_change_window_attributes(connection_, owner, XCB_CW_EVENT_MASK, events);
    }
  }
  std::optional<x11_scale::XSettings> settings;
  if (owner != 0) {
    const auto cookie = xcb_get_property(connection_, 0, owner, atoms_[kAtomXSettingsSettings],
                                         atoms_[kAtomXSettingsSettings], 0, 1 << 16);
    if (auto* reply = static_cast<xcb_get_property_reply_t*>(AwaitReply(cookie.sequence))) {
      const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply));
      settings = x11_scale::ParseXSettings(std::span<const std::uint8_t>(
          static_cast<const std::uint8_t*>(xcb_get_property_value(reply)), length));
      std::free(reply);
    }
  }
  const int dpi = x11_scale::DesktopDpi(settings, resources_dpi);
  if (dpi == dpi_) return;
  dpi_ = dpi;
  if (report == ScaleReport::kAsEvent) {
    Event changed;
    changed.type = Event::Type::kDpiChanged;
    pending_.push_back(changed);
  }
}

}  // namespace host

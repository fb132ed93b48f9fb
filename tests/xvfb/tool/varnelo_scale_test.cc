// The built varnelo on a 3840x2160 X screen whose desktop asks for 2x (Xft.dpi 192 in the
// root window's resources, as xrdb sets it): the window opens at twice the form's layout,
// centred, and a change of Xft.dpi while it runs lays it out again; and what the host reads
// of the desktops' settings, alone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "host/x11/x11_scale.h"
#include "tool_on_display.h"
#include "xvfb/xvfb_server.h"

namespace {

using namespace std::chrono_literals;
using host::x11_scale::DesktopDpi;
using host::x11_scale::ParseXSettings;
using host::x11_scale::XftDpiFromResources;
using host::x11_scale::XSettings;

struct ResourcesCase {
  const char* text;
  std::optional<int> dpi;
};

TEST(X11Scale, XftDpiIsReadFromTheResourceDatabase) {
  const ResourcesCase cases[] = {
      {"Xft.dpi:\t192\n", 192},
      {"Xcursor.size: 48\nXft.antialias: 1\nXft.dpi: 144\nXft.hinting: 1\n", 144},
      {"Xft.dpi: 120.4", 120},
      {"*dpi: 144\nXft.dpi: 192\n", 192},
      {"Xft.dpi: 192\n*dpi: 144\n", 192},
      {"Xcursor.size: 48\n", std::nullopt},
      {"Xft.dpi: big\n", std::nullopt},
      {"Xft.dpi: -96\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const ResourcesCase& c : cases) EXPECT_EQ(XftDpiFromResources(c.text), c.dpi) << c.text;
}

// An _XSETTINGS_SETTINGS property: a string, a colour and the integers given, in either
// byte order.
std::vector<std::uint8_t> Property(bool big_endian,
                                   const std::vector<std::pair<std::string, std::int32_t>>& ints) {
  std::vector<std::uint8_t> out;
  auto card = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      const int shift = 8 * (big_endian ? bytes - 1 - i : i);
      out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
  };
  auto name = [&](int type, const std::string& n) {
    out.push_back(static_cast<std::uint8_t>(type));
    out.push_back(0);
    card(static_cast<std::uint32_t>(n.size()), 2);
    out.insert(out.end(), n.begin(), n.end());
    while (out.size() % 4 != 0) out.push_back(0);
    card(7, 4);  // last-change serial
  };
  out.push_back(big_endian ? 1 : 0);
  out.insert(out.end(), 3, 0);
  card(1, 4);
  card(static_cast<std::uint32_t>(ints.size() + 2), 4);
  name(1, "Net/ThemeName");
  card(5, 4);
  for (char ch : std::string("Adwai")) out.push_back(static_cast<std::uint8_t>(ch));
  out.insert(out.end(), 3, 0);
  name(2, "Gtk/Color");
  out.insert(out.end(), 8, 0);
  for (const auto& [n, v] : ints) {
    name(0, n);
    card(static_cast<std::uint32_t>(v), 4);
  }
  return out;
}

TEST(X11Scale, XSettingsGiveTheFontDpiAndTheWindowScaleInEitherByteOrder) {
  for (bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "MSB first" : "LSB first");
    const auto both = Property(big_endian, {{"Xft/DPI", 196608}, {"Gdk/WindowScalingFactor", 2}});
    const XSettings s = ParseXSettings(both);
    EXPECT_EQ(s.xft_dpi, 192);
    EXPECT_EQ(s.window_scale, 2);
    const XSettings fractional = ParseXSettings(Property(big_endian, {{"Xft/DPI", 147456}}));
    EXPECT_EQ(fractional.xft_dpi, 144);
    EXPECT_EQ(fractional.window_scale, std::nullopt);
    // Cut short: what was read before the cut stays, nothing is read past it.
    std::vector<std::uint8_t> cut = both;
    cut.resize(cut.size() - 2);
    EXPECT_EQ(ParseXSettings(cut).xft_dpi, 192);
    EXPECT_EQ(ParseXSettings(cut).window_scale, std::nullopt);
  }
  EXPECT_EQ(ParseXSettings({}).xft_dpi, std::nullopt);
}

TEST(X11Scale, AnXSettingsManagersWordComesFirst) {
  EXPECT_EQ(DesktopDpi(std::nullopt, std::nullopt), 96);
  EXPECT_EQ(DesktopDpi(std::nullopt, 192), 192);
  EXPECT_EQ(DesktopDpi(XSettings{144, std::nullopt}, 192), 144);
  // GNOME at 2x: the window scale, with fonts at 96 DPI or at 192.
  EXPECT_EQ(DesktopDpi(XSettings{96, 2}, std::nullopt), 192);
  EXPECT_EQ(DesktopDpi(XSettings{192, 2}, 96), 192);
  // A manager that says neither leaves the resource database's word.
  EXPECT_EQ(DesktopDpi(XSettings{}, 120), 120);
}

class VarneloScaleTest : public xvfb_tool::ToolOnDisplayTest {
 protected:
  void SetXftDpi(int dpi) {
    const std::string value = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    xvfb::CommandResult set =
        xvfb::Run({"xprop", "-display", server_.display(), "-root", "-f", "RESOURCE_MANAGER", "8s",
                   "-set", "RESOURCE_MANAGER", value});
    ASSERT_EQ(set.exit_code, 0) << set.errors;
  }
  // The main window's place and size as X reports them, once they are `want` (or after ten
  // seconds, as they are then).
  std::vector<int> GeometryOnceItIs(const std::vector<int>& want) {
    std::vector<int> seen;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    do {
      xvfb::CommandResult info =
          xvfb::Run({"xwininfo", "-display", server_.display(), "-id", std::to_string(main_)});
      auto field = [&](const std::string& label) {
        const size_t at = info.output.find(label);
        return at == std::string::npos ? -1 : std::stoi(info.output.substr(at + label.size()));
      };
      seen = {field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"),
              field("Height:")};
      if (seen == want) break;
      std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return seen;
  }
};

TEST_F(VarneloScaleTest, OpensAtTwiceTheLayoutCentredAndFollowsXftDpi) {
  StartOn(3840, 2160, {.before_tool = [this] { SetXftDpi(192); }});
  if (HasFatalFailure() || IsSkipped()) return;
  // The client area of 722x388 doubled, in the frame of 192 DPI (caption 37, frame 3).
  const int width = 1444 + 6, height = 776 + 6 + 37;
  EXPECT_EQ(GeometryOnceItIs({(3840 - width) / 2, (2160 - height) / 2, width, height}),
            (std::vector<int>{(3840 - width) / 2, (2160 - height) / 2, width, height}));
  // The desktop goes to 1.5x: the window keeps its corner and takes the layout of 144 DPI.
  SetXftDpi(144);
  const int width_144 = 1083 + 6, height_144 = 582 + 6 + 28;
  EXPECT_EQ(GeometryOnceItIs({(3840 - width) / 2, (2160 - height) / 2, width_144, height_144}),
            (std::vector<int>{(3840 - width) / 2, (2160 - height) / 2, width_144, height_144}));
}

}  // namespace

// Reading the desktop's scale: the resource database's Xft.dpi and the XSETTINGS property.
#include "host/x11/x11_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace host::x11_scale {
namespace {

// The result is a view into the caller's text, so it lives no longer than that text does. The '\r'
// is dropped only at the end, where a CRLF line leaves one.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

constexpr int kTypeInteger = 0;
constexpr int kTypeString = 1;
constexpr int kTypeColor = 2;

// A cursor over the property's bytes. Every read checks what is left before it moves, so at_ never
// passes the end and the subtraction in those checks cannot wrap; a failed read leaves the
// position where it was.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> data, bool big_endian)
      : data_(data), big_endian_(big_endian) {}
  bool Skip(std::size_t n) {
    if (data_.size() - at_ < n) return false;
    at_ += n;
    return true;
  }
  // Builds the value from its most significant byte down, whichever end that is stored at:
  // little-endian 00 80 01 00 gives 0x00018000, which is 98304. More than four bytes would push
  // the first ones out of the result.
  std::optional<std::uint32_t> Card(std::size_t bytes) {
    if (data_.size() - at_ < bytes) return std::nullopt;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
      const std::uint32_t b = data_[at_ + (big_endian_ ? i : bytes - 1 - i)];
      v = (v << 8) | b;
    }
    at_ += bytes;
    return v;
  }
  std::optional<std::string_view> Text(std::size_t n) {
    if (data_.size() - at_ < n) return std::nullopt;
    std::string_view s(reinterpret_cast<const char*>(data_.data() + at_), n);
    at_ += n;
    return s;
  }

 private:
  std::span<const std::uint8_t> data_;
  bool big_endian_;
  std::size_t at_ = 0;
};

constexpr std::size_t Pad4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

}  // namespace

std::optional<int> XftDpiFromResources(std::string_view resources) {
  std::optional<int> found;
  while (!resources.empty()) {
    const std::size_t end = resources.find('\n');
    std::string_view line = resources.substr(0, end);
    resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = Trim(line.substr(0, colon));
    if (name != "Xft.dpi" && name != "*dpi" && name != "Xft*dpi") continue;
    // strtod needs a terminated string, which a view into the middle of the database is not.
    const std::string value(Trim(line.substr(colon + 1)));
    char* rest = nullptr;
    const double dpi = std::strtod(value.c_str(), &rest);
    // Written as !(dpi > 0) so that a NaN is refused too; the upper bound refuses infinity and
    // keeps the rounded value within an int.
    if (rest == value.c_str() || !(dpi > 0) || dpi > 10000) continue;
    // Xft.dpi itself wins over the looser names, whatever their order.
    if (!found || name == "Xft.dpi") found = static_cast<int>(std::lround(dpi));
  }
  return found;
}

XSettings ParseXSettings(std::span<const std::uint8_t> data) {
  XSettings settings;
  // With the 12 header bytes present, data[0] exists and the header reads below cannot run short.
  if (data.size() < 12) return settings;
  Reader reader(data, data[0] == 1);  // MSBFirst
  reader.Skip(4);
  reader.Card(4);  // serial
  const auto count = reader.Card(4);
  if (!count) return settings;
  // A count larger than the data holds ends at the first short read, keeping the settings found so
  // far.
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto type = reader.Card(1);
    if (!type || !reader.Skip(1)) break;
    const auto name_length = reader.Card(2);
    if (!name_length) break;
    const auto name = reader.Text(*name_length);
    // "Xft/DPI" is 7 bytes, so one byte of padding follows it, then the setting's own serial.
    if (!name || !reader.Skip(Pad4(*name_length) - *name_length) || !reader.Card(4)) break;
    if (*type == kTypeInteger) {
      const auto value = reader.Card(4);
      if (!value) break;
      const auto signed_value = static_cast<std::int32_t>(*value);
      if (*name == "Xft/DPI" && signed_value > 0) {
        settings.xft_dpi = static_cast<int>(std::lround(signed_value / 1024.0));
      } else if (*name == "Gdk/WindowScalingFactor" && signed_value > 0) {
        settings.window_scale = signed_value;
      }
    } else if (*type == kTypeString) {
      const auto length = reader.Card(4);
      if (!length || !reader.Skip(Pad4(*length))) break;
    } else if (*type == kTypeColor) {
      if (!reader.Skip(8)) break;
    } else {
      break;  // an unknown type's size cannot be known
    }
  }
  return settings;
}

int DesktopDpi(const std::optional<XSettings>& settings, std::optional<int> resources_dpi) {
  constexpr int kBase = 96;
  if (settings && (settings->xft_dpi || settings->window_scale)) {
    // A font DPI of 144 with a window scale of 2 gives max(144, 192), so 192.
    return std::max(settings->xft_dpi.value_or(kBase), kBase * settings->window_scale.value_or(1));
  }
  return resources_dpi.value_or(kBase);
}

}  // namespace host::x11_scale

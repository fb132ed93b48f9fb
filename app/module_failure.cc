// The one line a start gives when the SDL host's module cannot be loaded.
#include "module_failure.h"

namespace varnelo {
namespace {

constexpr std::string_view kNoX =
    "no Wayland compositor or X server could be used, and the SDL host for other displays";
constexpr std::string_view kOrX = ", or set DISPLAY to a running X server.";

// The package listed for soname in "soname=package,..." (empty when none is).
std::string_view PackageOf(std::string_view soname, std::string_view library_packages) {
  while (!library_packages.empty()) {
    const size_t end = library_packages.find(',');
    const std::string_view entry = library_packages.substr(0, end);
    const size_t equals = entry.find('=');
    if (equals != std::string_view::npos && entry.substr(0, equals) == soname) {
      return entry.substr(equals + 1);
    }
    if (end == std::string_view::npos) break;
    library_packages.remove_prefix(end + 1);
  }
  return {};
}

}  // namespace

std::string SdlModuleFailure(std::string_view module_path, std::string_view dl_error,
                             std::string_view library_packages) {
  std::string message(kNoX);
  if (module_path.empty()) {
    message.append(
        " is not installed (libvarnelo_sdl_host.so, beside the program or in "
        "../libexec/varnelo): install the program whole");
    return message.append(kOrX);
  }
  // dlerror() names the object that failed first: a library the module needs, or the module.
  const size_t colon = dl_error.find(": ");
  const std::string_view object = dl_error.substr(0, colon);
  const std::string_view reason =
      colon == std::string_view::npos ? dl_error : dl_error.substr(colon + 2);
  if (colon == std::string_view::npos || object == module_path) {
    message.append(" cannot be loaded from ").append(module_path).append(" (");
    return message.append(reason).append("): install the program again").append(kOrX);
  }
  message.append(" needs ").append(object).append(", which cannot be loaded (");
  message.append(reason).append("): ");
  // The loader names a library by its soname, or by the file it found (then the soname is the
  // file's name: the loader's cache lists libraries under it).
  const std::string_view file = object.substr(object.rfind('/') + 1);
  const std::string_view package = PackageOf(file, library_packages);
  if (package.empty()) {
    message.append("install the package that has it");
  } else {
    message.append("install the package ").append(package).append(" (sudo apt install ");
    message.append(package).append(")");
  }
  return message.append(kOrX);
}

}  // namespace varnelo

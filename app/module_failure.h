// What a start says when no Wayland compositor or X server could be used and the SDL host's
// module cannot be loaded: the module is not installed, a library it needs is missing (named,
// with the package that has it), or the module itself is damaged.
#pragma once

#include <string>
#include <string_view>

namespace varnelo {

// The message for the SDL host's module, after "cannot open a display: ". module_path is the
// module that was there but did not load, or empty when none was found; dl_error is dlerror()'s
// text for it. library_packages lists "soname=package" pairs, separated by ',', for the
// libraries the module links (the build finds them; a package may be unknown and left empty).
std::string SdlModuleFailure(std::string_view module_path, std::string_view dl_error,
                             std::string_view library_packages);

}  // namespace varnelo

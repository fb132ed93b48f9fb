// The line a start gives when the SDL host's module cannot be loaded: it names what is missing
// and what to install, in one line, and never blames the module for a library it needs.
#include "module_failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kModule = "/usr/libexec/varnelo/libvarnelo_sdl_host.so";
constexpr const char* kLibraries =
    "libSDL2-2.0.so.0=libsdl2-2.0-0,libX11.so.6=libx11-6,libunpackaged.so.2=";

struct Case {
  const char* name;
  const char* module_path;
  const char* dl_error;
  std::vector<std::string> says;
  std::vector<std::string> never_says;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SdlModuleFailureTest : public testing::TestWithParam<Case> {};

TEST_P(SdlModuleFailureTest, NamesWhatIsMissingAndWhatToDoInOneLine) {
  const Case& c = GetParam();
  const std::string message = varnelo::SdlModuleFailure(c.module_path, c.dl_error, kLibraries);
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  EXPECT_NE(message.find("no Wayland compositor or X server could be used"), std::string::npos)
      << message;
  EXPECT_NE(message.find("or set DISPLAY to a running X server."), std::string::npos) << message;
  for (const std::string& part : c.says) {
    EXPECT_NE(message.find(part), std::string::npos) << "no \"" << part << "\" in: " << message;
  }
  for (const std::string& part : c.never_says) {
    EXPECT_EQ(message.find(part), std::string::npos) << "\"" << part << "\" in: " << message;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SdlModuleFailureTest,
    testing::Values(
        Case{"no_module", "", "", {"is not installed", "libvarnelo_sdl_host.so"}, {"apt"}},
        Case{"sdl_missing",
             kModule,
             "libSDL2-2.0.so.0: cannot open shared object file: No such file or directory",
             {"needs libSDL2-2.0.so.0", "No such file or directory",
              "install the package libsdl2-2.0-0 (sudo apt install libsdl2-2.0-0)"},
             {kModule, "again"}},
        Case{"sdl_found_but_unreadable",
             kModule,
             "/lib/x86_64-linux-gnu/libSDL2-2.0.so.0: file too short",
             {"needs /lib/x86_64-linux-gnu/libSDL2-2.0.so.0", "(file too short)",
              "sudo apt install libsdl2-2.0-0"},
             {"again"}},
        Case{"later_library_missing",
             kModule,
             "libX11.so.6: cannot open shared object file: No such file or directory",
             {"needs libX11.so.6", "sudo apt install libx11-6"},
             {"libsdl2"}},
        Case{"library_of_no_known_package",
             kModule,
             "libunpackaged.so.2: cannot open shared object file: No such file or directory",
             {"needs libunpackaged.so.2", "install the package that has it"},
             {"apt"}},
        Case{"library_not_listed",
             kModule,
             "libother.so.1: file too short",
             {"needs libother.so.1", "file too short", "install the package that has it"},
             {"apt"}},
        Case{"module_damaged",
             kModule,
             "/usr/libexec/varnelo/libvarnelo_sdl_host.so: undefined symbol: SDL_Init",
             {"cannot be loaded from /usr/libexec/varnelo/libvarnelo_sdl_host.so",
              "undefined symbol: SDL_Init", "install the program again"},
             {"needs", "apt"}},
        Case{"reason_without_object",
             kModule,
             "out of memory",
             {"cannot be loaded from", "(out of memory)", "install the program again"},
             {"needs"}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace

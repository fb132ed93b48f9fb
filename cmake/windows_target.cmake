# The Windows program: varnelo.exe, PE32 for i386, on the system's own USER, GDI and kernel.
# Included by the top CMakeLists.txt when the toolchain (cmake/mingw-i686.cmake) targets
# Windows. platform/ is not built: the API header resolves to the SDK's (platform/windows),
# and the libraries come from scripts/windows_deps.sh (VARNELO_WINDOWS_DEPS).
enable_language(RC)

# Nothing beside the DLLs every Windows has: libgcc, libstdc++ and winpthread go in statically.
add_link_options(-static -static-libgcc -static-libstdc++)
# The PE header names the oldest Windows the program runs on, as its manifest does: Vista, 6.0.
add_link_options(-Wl,--major-os-version,6,--minor-os-version,0
                 -Wl,--major-subsystem-version,6,--minor-subsystem-version,0)
# The PE header's time stamp is the sources' time (ld reads SOURCE_DATE_EPOCH when it links),
# not the link's; with no such time, none (zero).
if(VARNELO_SOURCE_DATE_EPOCH STREQUAL "")
  add_link_options(-Wl,--no-insert-timestamp)
else()
  foreach(lang C CXX)
    set(CMAKE_${lang}_LINKER_LAUNCHER
      ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${VARNELO_SOURCE_DATE_EPOCH})
  endforeach()
endif()

set(ZLIB_USE_STATIC_LIBS ON)  # libz-mingw-w64-dev has a DLL too; ship none
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
include(cmake/rc_resources.cmake)

# toml++ as headers only; the Debian package's headers, through a folder of our own so that no
# other header of the build machine comes into the target's include path.
find_path(VARNELO_TOMLPP_HEADERS toml++/toml.h PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(toml_dir ${CMAKE_BINARY_DIR}/tomlplusplus)
file(MAKE_DIRECTORY ${toml_dir})
file(CREATE_LINK ${VARNELO_TOMLPP_HEADERS}/toml++ ${toml_dir}/toml++ SYMBOLIC)
add_library(varnelo_tomlplusplus INTERFACE)
target_include_directories(varnelo_tomlplusplus SYSTEM INTERFACE ${toml_dir})
target_compile_definitions(varnelo_tomlplusplus INTERFACE TOML_HEADER_ONLY=1 TOML_EXCEPTIONS=1)

# Programs for the target run under Wine in the build tree's own prefix (tests, CTest).
set(VARNELO_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/wine_run.sh ${VARNELO_WINE_DIR})

enable_testing()
add_subdirectory(platform/windows)
add_subdirectory(runtime)
add_subdirectory(handlers)
add_subdirectory(forms)
add_subdirectory(app)
# The installer and the portable ZIP.
add_subdirectory(dist/windows)
add_subdirectory(tests/windows)
add_subdirectory(tests/trace)

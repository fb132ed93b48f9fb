# Cross-compiling for 32-bit Windows with Debian's mingw-w64 (g++-mingw-w64-i686).
#   cmake --preset windows   (see CMakePresets.json), or -DCMAKE_TOOLCHAIN_FILE=<this file>
#
# Programs built for the target run through Wine when CMake or CTest must run them
# (CMAKE_CROSSCOMPILING_EMULATOR: scripts/wine_run.sh, which uses the build tree's own
# Wine prefix).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(triple i686-w64-mingw32)

# The POSIX threads variant: its libstdc++ has std::mutex (GoogleTest needs it); winpthread
# is linked statically with the rest.
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_ASM_NASM_OBJECT_FORMAT win32)

# Headers and libraries of the target only: the compiler's own, and the libraries built for
# it by scripts/windows_deps.sh (VARNELO_WINDOWS_DEPS, set by the presets).
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
if(DEFINED VARNELO_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${VARNELO_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine_run.sh)

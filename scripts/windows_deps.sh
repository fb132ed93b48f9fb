#!/usr/bin/env bash
# Builds the libraries the Windows program links, for i686-w64-mingw32, from Debian's own
# source packages, pinned: libjpeg-turbo at the version of bookworm's libjpeg-dev, so that both
# targets decode with the same code, and libpng at its bookworm point release. zlib comes built for
# the target in libz-mingw-w64-dev; toml++ and GoogleTest are used from their sources as they
# are.
#
#   scripts/windows_deps.sh <dir>     installs into <dir>/prefix (headers, static libraries)
#
# The source packages are fetched with a private apt configuration under <dir>/apt (deb-src
# entries made from the machine's Debian entries): the machine's own apt sources are not
# touched. A library is rebuilt only when its version or the way it is built changes (a stamp
# in <dir>).
#
# The libraries carry no trace of where they were built: the compiler maps the work folder to
# ".", and NASM, which writes the path of each source as given into its object's file symbol
# and has no such map, is given the path relative to the build folder.
set -euo pipefail

dir=$(mkdir -p "$1" && cd "$1" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
prefix="$dir/prefix"
toolchain="$here/cmake/mingw-i686.cmake"
jobs=${JOBS:-$(nproc)}  # make JOBS=N passes its bound on

declare -A versions=(
  [libjpeg-turbo]=1:2.1.5-2
  [libpng1.6]=1.6.39-2+deb12u5
)
linux_jpeg=$(dpkg-query -W -f='${source:Version}' libjpeg62-turbo-dev 2>/dev/null || true)
if [[ -n "$linux_jpeg" && "$linux_jpeg" != "${versions[libjpeg-turbo]}" ]]; then
  echo "windows-deps: note: the Linux build decodes with libjpeg-turbo $linux_jpeg," \
       "the Windows build with ${versions[libjpeg-turbo]}" >&2
fi

# Raised whenever the build below changes what it makes, so that libraries built the old way
# are built again.
recipe=2
stamp() { echo "${versions[$1]} recipe $recipe"; }
stamp_ok() { [[ -f "$dir/$1.stamp" && $(cat "$dir/$1.stamp") == "$(stamp "$1")" ]]; }

needed=()
for name in "${!versions[@]}"; do stamp_ok "$name" || needed+=("$name"); done
((${#needed[@]})) || exit 0

# deb-src entries for the machine's Debian archives, in a private configuration.
source "$here/scripts/debian_apt.sh"
debian_apt_setup "$dir/apt"

build_cmake_package() {  # name, then the CMake options of its build
  local name=$1; shift
  local version=${versions[$name]}
  local work="$dir/src/$name"
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && apt-get "${aptopts[@]}" source "$name=$version" >/dev/null)
  local tree
  tree=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  [[ -n "$tree" ]] || { echo "windows-deps: $name=$version did not unpack" >&2; exit 1; }
  # NASM with each source named from the build folder (../<tree>/simd/...), not from /.
  cat >"$work/nasm" <<'WRAPPER'
#!/bin/sh
for arg do
  shift
  case $arg in /*.asm) arg=$(realpath -m --relative-to=. "$arg") ;; esac
  set -- "$@" "$arg"
done
exec nasm "$@"
WRAPPER
  chmod +x "$work/nasm"
  local map="-ffile-prefix-map=$work=."
  # -Wno-dev: CMake's warnings for a library's own authors (libjpeg-turbo's draws one on policy
  # CMP0058) are not ours to act on.
  cmake -S "$tree" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -Wno-dev \
    -DCMAKE_C_FLAGS="$map" -DCMAKE_ASM_NASM_COMPILER="$work/nasm" "$@" >"$work/configure.log"
  cmake --build "$work/build" -j "$jobs" >"$work/build.log"
  cmake --install "$work/build" >"$work/install.log"
  stamp "$name" >"$dir/$name.stamp"
  echo "windows-deps: built $name $version for i686-w64-mingw32"
}

for name in "${needed[@]}"; do
  case $name in
    libjpeg-turbo)
      build_cmake_package libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
        -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON ;;
    libpng1.6)
      build_cmake_package libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON ;;
  esac
done

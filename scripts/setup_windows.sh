#!/usr/bin/env bash
# Installs what the Windows program and its tests need, beyond scripts/setup.sh: Debian's
# mingw-w64 cross compiler for i686, Wine for 32-bit programs (adding the i386 architecture
# when it is missing), the woff2 tools, GoogleTest's sources, NSIS and zip (the installer and
# the portable ZIP; unzip for their test), and the libraries built for the target from
# Debian's source packages (scripts/windows_deps.sh, cached in build/).
# Idempotent: apt is asked only for what is missing.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

packages=(
  g++-mingw-w64-i686 binutils-mingw-w64-i686 libz-mingw-w64-dev nasm dpkg-dev
  wine wine32:i386 fonts-wine locales googletest woff2 nsis zip unzip
  xvfb xdotool x11-utils imagemagick
)

added_arch=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "setup-windows: adding the i386 architecture (for wine32)"
  "${sudo[@]}" dpkg --add-architecture i386
  added_arch=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} || added_arch)); then
  echo "setup-windows: installing ${missing[*]}"
  log=$(mktemp)
  if ! { "${sudo[@]}" apt-get update -qq &&
         DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
           --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "setup-windows: installing Debian packages failed (log above)" >&2
    exit 1
  fi
  rm -f "$log"
fi

"$here/scripts/windows_deps.sh" "$here/build/windows-deps"

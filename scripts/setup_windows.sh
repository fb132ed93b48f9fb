#!/usr/bin/env bash
# Installs what the Windows program and its tests need, beyond scripts/setup.sh: Debian's
# mingw-w64 cross compiler for i686, Wine for 32-bit programs (adding the i386 architecture
# when it is missing), the woff2 tools, GoogleTest's sources, NSIS and zip (the installer and
# the portable ZIP; unzip for their test), the X tools the Wine tests drive it with (xmodmap
# among them, for a keyboard that types Chinese), and the libraries built for the target from
# Debian's source packages (scripts/windows_deps.sh, cached in build/).
# Idempotent: apt is asked only for what is missing.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

packages=(
  g++-mingw-w64-i686 binutils-mingw-w64-i686 libz-mingw-w64-dev nasm dpkg-dev
  wine wine32:i386 fonts-wine locales googletest woff2 nsis zip unzip
  xvfb xdotool x11-utils x11-xserver-utils imagemagick
)

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "setup-windows: adding the i386 architecture (for wine32)"
  "${sudo[@]}" dpkg --add-architecture i386
  FORCE_APT_UPDATE=1
fi
source "$here/scripts/install_packages.sh"
install_missing_packages setup-windows "${packages[@]}"

"$here/scripts/windows_deps.sh" "$here/build/windows-deps"

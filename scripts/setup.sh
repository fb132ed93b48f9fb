#!/usr/bin/env bash
# Installs what the build, the tool and its tests need: Debian packages first,
# then the banner's face from npm. Idempotent: it asks apt only for what is
# missing and touches npm only when the pinned face is not in place.
#
#   scripts/setup.sh [--tests] [--package] [--lint] [--reproducible]
# --package adds what making the Debian package needs (make package), --lint the formatter and
# linter at their pinned version (make format, make lint), --reproducible what comparing two
# builds needs (diffoscope), --tests all of that and what the tests alone use: the fuzz build's
# compiler, the X clients and servers they drive, and the validators of the installed program
# (make test); make run needs none of them.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config
  libpixman-1-dev libfreetype-dev libfontconfig-dev libjpeg-dev libpng-dev
  libtomlplusplus-dev woff2
  libxcb1-dev libxcb-shm0-dev libxcb-xkb-dev libxcb-randr0-dev libxcb-icccm4-dev
  libxkbcommon-dev libxkbcommon-x11-dev libdbus-1-dev libwayland-dev wayland-protocols
  libgtest-dev libgmock-dev libbenchmark-dev
  libxdamage-dev libxtst-dev
  fonts-wqy-zenhei fonts-noto-cjk
  xvfb xdotool x11-utils imagemagick
  nodejs npm
)
package_tools=(dpkg-dev file lintian)
# Debian's clang-format and clang-tidy of one major version: another version lays some code
# out differently, and the format check in the tests holds the sources to this one.
lint_tools=(clang-format-14 clang-tidy-14 python3)
reproducible_tools=(diffoscope-minimal)
# The fuzz build's compiler, the X clients and servers the display tests drive, djpeg for the
# decoder's comparisons, the validators of the installed program, and the keyboard layouts,
# input methods (IBus, fcitx5, each with its pinyin) and Wayland compositor the host tests use,
# with libweston's headers for the tests' own compositor module (an input seat for weston), the
# Wayland clipboard's command-line clients, sway with a virtual keyboard (wtype) and its
# screenshots (grim) for the input method on Wayland, and the accessibility bus (launcher and
# registry) with libatspi for the tests' own client and Orca, the screen reader they run.
test_tools=(clang libclang-rt-14-dev xserver-xephyr xclip openbox libjpeg-turbo-progs dbus-x11
            desktop-file-utils appstream man-db
            x11-xkb-utils dbus ibus ibus-libpinyin fcitx5 fcitx5-chinese-addons weston
            libweston-10-dev wl-clipboard sway wtype grim at-spi2-core libatspi2.0-dev orca)
for option in "$@"; do
  case "$option" in
    --package) packages+=("${package_tools[@]}") ;;
    --lint) packages+=("${lint_tools[@]}") ;;
    --reproducible) packages+=("${reproducible_tools[@]}") ;;
    --tests) packages+=("${package_tools[@]}" "${lint_tools[@]}" "${reproducible_tools[@]}"
                        "${test_tools[@]}") ;;
    *) echo "setup: unknown option $option (use --tests, --package, --lint or --reproducible)" >&2
       exit 2 ;;
  esac
done

# A machine may carry its own node and npm outside Debian's packages; keep them.
if command -v npm >/dev/null 2>&1; then
  filtered=()
  for p in "${packages[@]}"; do
    [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p")
  done
  packages=("${filtered[@]}")
fi

source "$here/scripts/install_packages.sh"
install_missing_packages setup "${packages[@]}"

"$here/scripts/fetch_face.sh"

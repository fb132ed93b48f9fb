#!/usr/bin/env bash
# The installed program started where neither a Wayland compositor (WAYLAND_DISPLAY names
# none) nor an X server (no DISPLAY) answers, so that it falls back to the SDL host, whose
# library is not installed (libSDL2 hidden in a mount namespace): it ends with -1 and one line
# on standard error that names the missing library and the Debian package to install.
#
#   sdl_host_without_sdl2_test.sh INSTALLED-PREFIX
# Exits 77 (skipped) where no mount namespace can be made (not root, or a confined container).
set -uo pipefail
root=$1
name=sdl_host_without_sdl2_test

library=$(ldconfig -p | awk '$1 == "libSDL2-2.0.so.0" && /x86-64/ {print $NF; exit}')
[[ -n "$library" ]] || { echo "$name: libSDL2-2.0.so.0 is not installed here" >&2; exit 1; }
library=$(readlink -f "$library")
package=$(dpkg-query -S "$library" 2>/dev/null | sed -n '1s/[:,].*//p')
[[ -n "$package" ]] || { echo "$name: dpkg knows no package with $library" >&2; exit 1; }

if ! unshare --mount --propagation private -- mount --bind /dev/null "$library" 2>/dev/null; then
  echo "$name: skipped: cannot hide $library in a mount namespace" \
       "(needs root and unshare; run the tests as root to include this one)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
code=0
unshare --mount --propagation private -- sh -c 'mount --bind /dev/null "$1" && shift && exec "$@"' \
  sh "$library" env -u DISPLAY WAYLAND_DISPLAY=wayland-absent XDG_RUNTIME_DIR="$work/runtime" \
  "$root/bin/varnelo" >"$work/out" 2>"$work/err" </dev/null || code=$?

failures=0
fail() {
  echo "$name: $*" >&2
  failures=$((failures + 1))
}
((code == 255)) || fail "ended with $code, not 255 (-1)"
[[ ! -s "$work/out" ]] || fail "wrote to standard output: $(cat "$work/out")"
lines=$(wc -l <"$work/err")
((lines == 1)) || fail "wrote $lines lines to standard error, not one: $(cat "$work/err")"
message=$(cat "$work/err")
[[ "$message" == "varnelo: "*"libSDL2-2.0.so.0"* ]] || fail "does not name libSDL2-2.0.so.0: $message"
[[ "$message" == *"sudo apt install $package"* ]] || fail "does not name the package $package: $message"
echo "$name: $message"
exit $((failures > 0))

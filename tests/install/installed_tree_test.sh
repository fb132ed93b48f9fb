#!/usr/bin/env bash
# The tree `cmake --install` leaves under a prefix (one with a space and Chinese characters):
# exactly the expected files, a desktop entry, AppStream file and manual page that their own
# validators accept and that name the files installed beside them, the licences as shipped,
# and an executable that looks for nothing in the build tree.
#
#   installed_tree_test.sh INSTALLED-PREFIX SOURCE-DIR FACE-LICENCE MODULE-DIR
# MODULE-DIR is the program's private folder under the prefix, which holds the screen-reader
# module (libexec/varnelo).
set -uo pipefail
root=$1 source=$2 face_licence=$3 module_dir=$4
failures=0
fail() {
  echo "installed_tree_test: $*" >&2
  failures=$((failures + 1))
}

for program in desktop-file-validate appstreamcli man lexgrog readelf; do
  command -v "$program" >/dev/null || { fail "$program is missing; run scripts/setup.sh"; exit 1; }
done
[[ -d "$root" ]] || { fail "nothing was installed at $root (see the install.stage test)"; exit 1; }

expected=(
  bin/varnelo
  "$module_dir/libvarnelo_a11y.so"
  share/applications/varnelo.desktop
  share/doc/varnelo/LICENSE
  share/doc/varnelo/copyright
  share/doc/varnelo/zhi-mang-xing-OFL.txt
  share/icons/hicolor/128x128/apps/varnelo.png
  share/icons/hicolor/16x16/apps/varnelo.png
  share/icons/hicolor/256x256/apps/varnelo.png
  share/icons/hicolor/32x32/apps/varnelo.png
  share/icons/hicolor/48x48/apps/varnelo.png
  share/man/man1/varnelo.1
  share/metainfo/varnelo.metainfo.xml
)
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
if [[ "$actual" != "$wanted" ]]; then
  fail "the installed files differ from the expected ones (< expected, > installed):"
  diff <(echo "$wanted") <(echo "$actual") >&2
fi
[[ -x "$root/bin/varnelo" ]] || fail "bin/varnelo is not executable"

# The desktop entry: valid, and its command and icon are the ones installed.
desktop=$root/share/applications/varnelo.desktop
if ! out=$(desktop-file-validate "$desktop" 2>&1) || [[ -n "$out" ]]; then
  fail "desktop-file-validate rejects the desktop entry: $out"
fi
entry_key() { sed -n "s/^$1=//p" "$desktop"; }
[[ -x "$root/bin/$(entry_key Exec)" ]] || fail "Exec=$(entry_key Exec) is not the installed bin/varnelo"
for size in 16 32 48 128 256; do
  [[ -f "$root/share/icons/hicolor/${size}x${size}/apps/$(entry_key Icon).png" ]] ||
    fail "Icon=$(entry_key Icon) has no ${size}x${size} image in the hicolor theme"
done
[[ -n "$(entry_key 'Name\[zh_CN\]')" ]] || fail "the desktop entry has no Name[zh_CN]"

# The AppStream file: valid without the network, launching the installed entry and binary.
metainfo=$root/share/metainfo/varnelo.metainfo.xml
if ! out=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
  fail "appstreamcli rejects the metainfo: $out"
fi
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[[ -f "$root/share/applications/$launchable" ]] ||
  fail "the metainfo launches '$launchable', which is not installed"
binary=$(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo")
[[ -x "$root/bin/$binary" ]] || fail "the metainfo provides binary '$binary', which is not installed"

# The manual page: no warnings from the formatter, and a NAME line whatis can index.
page=$root/share/man/man1/varnelo.1
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
[[ -z "$warnings" ]] || fail "man --warnings reports: $warnings"
whatis=$(lexgrog "$page" 2>&1)
[[ "$whatis" == *'"varnelo - '* ]] || fail "the manual page has no NAME line whatis can index: $whatis"

# The licences as they are in the source and in the face's package.
cmp -s "$root/share/doc/varnelo/LICENSE" "$source/LICENSE" ||
  fail "share/doc/varnelo/LICENSE differs from the project's LICENSE"
cmp -s "$root/share/doc/varnelo/zhi-mang-xing-OFL.txt" "$face_licence" ||
  fail "share/doc/varnelo/zhi-mang-xing-OFL.txt differs from the face's licence"

# No run-time search path into the build tree survives the install.
if readelf -d "$root/bin/varnelo" | grep -qE 'R(UN)?PATH'; then
  fail "bin/varnelo keeps a run-time search path: $(readelf -d "$root/bin/varnelo" | grep -E 'R(UN)?PATH')"
fi

exit $((failures > 0))

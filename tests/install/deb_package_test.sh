#!/usr/bin/env bash
# The Debian package of this build: lintian finds no error or warning in it; dpkg -i installs
# it on this machine; the varnelo it puts on PATH shows its window on a private Xvfb, with the
# WM_CLASS the desktop entry's StartupWMClass names, and ends with 0 after Esc; dpkg -r then
# takes away every file the package brought.
#
#   deb_package_test.sh BUILD-DIR
# Exits 77 (skipped) when not root, or when a varnelo package is already installed here (the
# test must not replace or remove someone's copy). The package is removed at exit, whatever
# happened, if this test installed it.
set -uo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
name=deb_package_test

if [[ $(id -u) -ne 0 ]]; then
  echo "$name: skipped: dpkg -i needs root; run the tests as root to include this one"
  exit 77
fi
for program in cpack dpkg dpkg-deb; do
  command -v "$program" >/dev/null || { echo "$name: $program is missing; run scripts/setup.sh" >&2; exit 1; }
done

work=$(mktemp -d)
installed_by_us=
cleanup() {
  if [[ -n "$installed_by_us" ]]; then dpkg -r varnelo >/dev/null 2>&1 || true; fi
  end_session 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# One package test at a time on this machine, whichever build tree it comes from.
exec 9>/run/lock/varnelo-deb-package-test.lock
flock -w 600 9 || { echo "$name: another package test held the lock for 10 minutes" >&2; exit 1; }

if dpkg-query -W -f='${Status}' varnelo 2>/dev/null | grep -q 'ok installed'; then
  echo "$name: skipped: a varnelo package is already installed on this machine; remove it" \
       "(dpkg -r varnelo) to run this test"
  exit 77
fi

if ! out=$(cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" 2>&1); then
  echo "$name: cpack failed: $out" >&2
  exit 1
fi
deb=$(find "$work" -maxdepth 1 -name 'varnelo_*_amd64.deb')
[[ -n "$deb" ]] || { echo "$name: cpack made no varnelo_<version>_amd64.deb: $out" >&2; exit 1; }

failures=0
fail() {
  echo "$name: $*" >&2
  failures=$((failures + 1))
}

out=$("$here/../../scripts/check_deb.sh" "$deb" 2>&1) || fail "$out"

shipped=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | grep -v '/$')
if ! out=$(dpkg -i "$deb" 2>&1); then
  echo "$name: dpkg -i failed: $out" >&2
  exit 1
fi
installed_by_us=1

# As a user would start it from a terminal: by name, from PATH, in a folder of their own.
source "$here/desktop_session.sh" "$name"
trap cleanup EXIT  # the session's script set its own
cd "$work"
run_until_escape env PATH=/usr/local/bin:/usr/bin:/bin varnelo
startup_class=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/varnelo.desktop)
[[ "$wm_class" == *"\"$startup_class\"" ]] ||
  fail "the window's $wm_class does not end with the desktop entry's StartupWMClass=$startup_class"
end_session
cd /

if ! out=$(dpkg -r varnelo 2>&1); then
  echo "$name: dpkg -r failed: $out" >&2
  exit 1
fi
installed_by_us=
status=$(dpkg-query -W -f='${db:Status-Abbrev}' varnelo 2>/dev/null)
[[ -z "$status" || "$status" == un* ]] || fail "dpkg still lists varnelo after dpkg -r: $status"
left=()
while IFS= read -r file; do
  [[ -e "$file" || -L "$file" ]] && left+=("$file")
done <<<"$shipped"
((${#left[@]} == 0)) || fail "dpkg -r left these files behind: ${left[*]}"

exit $((failures > 0))

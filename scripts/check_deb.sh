#!/usr/bin/env bash
# Runs lintian on the Debian package and fails on any error or warning it reports, and checks
# its dependencies against what its programs link: Depends names exactly the packages of the
# libraries the executables need, which every start loads; the libraries only the modules in
# libexec/varnelo need (the screen readers' module, loaded when the session asks) are in
# Recommends, never in Depends. make package calls it so a package is never handed on otherwise.
#
#   scripts/check_deb.sh PACKAGE.deb
set -euo pipefail
deb=$1
command -v lintian >/dev/null || { echo "check_deb.sh: lintian is missing; run scripts/setup.sh --package" >&2; exit 1; }
report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v '^running with root privileges' || true)
if grep -qE '^[EW]: ' <<<"$report"; then
  echo "$report" >&2
  echo "check_deb.sh: lintian reports errors or warnings for $deb (above)" >&2
  exit 1
fi
[[ -z "$report" ]] || echo "$report"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"

# The Debian package that has the library the loader finds for a soname (dpkg may list it
# under /lib or under /usr/lib, whichever its package installed).
package_of() {
  local path real candidate
  path=$(ldconfig -p | awk -v soname="$1" '$1 == soname && /x86-64/ {print $NF; exit}')
  [[ -n "$path" ]] || { echo "check_deb.sh: no library $1 on this machine" >&2; return 1; }
  real=$(readlink -f "$path")
  for candidate in "$path" "$real" "${real#/usr}" "/usr$real"; do
    if dpkg-query -S "$candidate" 2>/dev/null | sed -n '1s/[:,].*//p' | grep .; then return 0; fi
  done
  echo "check_deb.sh: dpkg knows no package with $real ($1)" >&2
  return 1
}
needed_packages() {  # the packages of the NEEDED libraries of the ELF files given
  local file soname
  for file in "$@"; do
    for soname in $(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
      package_of "$soname" || exit 1
    done
  done | sort -u
}
field_packages() {  # the package names of a control field, without versions
  dpkg-deb -f "$deb" "$1" | tr ',' '\n' | sed 's/(.*//; s/[[:space:]]//g' | grep . | sort -u
}
always=() modules=()
while IFS= read -r -d '' file; do
  [[ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' \n')" == 7f454c46 ]] || continue
  if [[ "$file" == */libexec/varnelo/* ]]; then modules+=("$file"); else always+=("$file"); fi
done < <(find "$work/root" -type f -print0)
((${#always[@]})) || { echo "check_deb.sh: $deb holds no executable" >&2; exit 1; }

expected=$(needed_packages "${always[@]}")
depends=$(field_packages Depends)
if [[ "$depends" != "$expected" ]]; then
  echo "check_deb.sh: Depends of $deb is not what its executables link:" >&2
  diff <(echo "$expected") <(echo "$depends") | sed -n 's/^</  missing:/p; s/^>/  not linked:/p' >&2
  exit 1
fi
if ((${#modules[@]})); then
  recommended=$(field_packages Recommends)
  missing=$(comm -23 <(needed_packages "${modules[@]}") <(echo "$expected") |
              comm -23 - <(echo "$recommended"))
  if [[ -n "$missing" ]]; then
    echo "check_deb.sh: Recommends of $deb lacks what its modules link:" $missing >&2
    exit 1
  fi
fi
echo "check_deb.sh: $deb passes lintian and depends on what its executables link"

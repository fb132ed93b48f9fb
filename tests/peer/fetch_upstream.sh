#!/usr/bin/env bash
# Fetches the peer suite's test files from Debian's wine source package into the build tree,
# once per version: the source package through a private apt configuration (the machine's apt
# sources are not touched), its checksums checked by apt, and only the named files taken out of
# the original tarball. Debian's own patches leave these test files as they are.
#
#   fetch_upstream.sh <dir> <package>=<version> <path in the tarball>...
#
# The files land under <dir>/files/<path>; <dir>/stamp records the version they came from.
set -euo pipefail

dir=$(mkdir -p "$1" && cd "$1" && pwd)
spec=$2
shift 2
here=$(cd "$(dirname "$0")/../.." && pwd)

want="$spec $*"
if [[ -f "$dir/stamp" && $(cat "$dir/stamp") == "$want" ]]; then
  missing=0
  for path in "$@"; do [[ -f "$dir/files/$path" ]] || missing=1; done
  ((missing)) || exit 0
fi

source "$here/scripts/debian_apt.sh"
debian_apt_setup "$dir/apt"

download="$dir/download"
rm -rf "$download" && mkdir -p "$download"
if ! (cd "$download" && apt-get "${aptopts[@]}" source --download-only "$spec" >/dev/null); then
  echo "fetch-upstream: apt-get source $spec failed; check that the machine reaches Debian's" \
       "archive and that the version is still there" >&2
  exit 1
fi
shopt -s nullglob
tarballs=("$download"/*.orig.tar.*)
((${#tarballs[@]} == 1)) || { echo "fetch-upstream: no single original tarball for $spec" >&2; exit 1; }

rm -rf "$dir/files" && mkdir -p "$dir/files"
members=()
for path in "$@"; do members+=("*/$path"); done
tar -xf "${tarballs[0]}" -C "$dir/files" --strip-components=1 --wildcards "${members[@]}"
rm -rf "$download"
echo "$want" >"$dir/stamp"
echo "fetch-upstream: $spec: $*"

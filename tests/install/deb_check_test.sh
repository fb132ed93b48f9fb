#!/usr/bin/env bash
# The Debian package of this build, made by cpack as make package makes it, passes
# scripts/check_deb.sh: lintian, and dependencies that are what its programs link (the
# executable's libraries in Depends, the display modules' in Recommends). Needs no root.
#
#   deb_check_test.sh BUILD-DIR SOURCE-DIR
set -uo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! out=$(cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" 2>&1); then
  echo "deb_check_test: cpack failed: $out" >&2
  exit 1
fi
deb=$(find "$work" -maxdepth 1 -name 'varnelo_*_amd64.deb')
[[ -n "$deb" ]] || { echo "deb_check_test: cpack made no varnelo_<version>_amd64.deb: $out" >&2; exit 1; }
"$source/scripts/check_deb.sh" "$deb" || exit 1
dpkg-deb -f "$deb" Depends Recommends

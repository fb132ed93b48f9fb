#!/usr/bin/env bash
# Runs lintian on the Debian package and fails on any error or warning it reports; make
# package calls it so a package is never handed on with one.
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
echo "check_deb.sh: $deb passes lintian"

#!/usr/bin/env bash
# An install into a DESTDIR that cannot be written fails with CMake's own error and leaves
# no file behind: for a DESTDIR below a regular file, and below a read-only folder.
#
#   unwritable_destdir_test.sh BUILD-DIR
set -uo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# Runs cmake --install into DESTDIR=$1 (with the rest as a command prefix) and checks it fails
# with CMake's message and that nothing was written under $2.
expect_refused() {
  local case=$1 destdir=$2 watched=$3
  shift 3
  local out code=0
  out=$("$@" env DESTDIR="$destdir" cmake --install "$build" --prefix /usr 2>&1) || code=$?
  if ((code == 0)); then
    echo "unwritable_destdir_test: $case: the install succeeded" >&2
    failures=$((failures + 1))
  elif [[ "$out" != *"CMake Error"* ]]; then
    echo "unwritable_destdir_test: $case: no CMake error in: $out" >&2
    failures=$((failures + 1))
  fi
  local left
  left=$(find "$watched" -mindepth 1 -not -name blocker 2>/dev/null)
  if [[ -n "$left" ]]; then
    echo "unwritable_destdir_test: $case: the failed install left files behind: $left" >&2
    failures=$((failures + 1))
  fi
}

mkdir "$work/through-file"
: >"$work/through-file/blocker"
expect_refused "DESTDIR below a regular file" "$work/through-file/blocker/dest" \
  "$work/through-file"

mkdir "$work/read-only"
if [[ $(id -u) -eq 0 ]]; then
  # Root writes through permissions; a read-only bind mount stops even root.
  if unshare --mount --propagation private -- true 2>/dev/null; then
    expect_refused "read-only DESTDIR" "$work/read-only/dest" "$work/read-only" \
      unshare --mount --propagation private -- sh -c \
      'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$@"' "$work/read-only"
  else
    echo "unwritable_destdir_test: the read-only case is skipped: no mount namespace here"
  fi
else
  chmod 555 "$work/read-only"
  expect_refused "read-only DESTDIR" "$work/read-only/dest" "$work/read-only"
  chmod 755 "$work/read-only"
fi

exit $((failures > 0))

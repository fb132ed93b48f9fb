#!/usr/bin/env bash
# The installed program needs nothing from the source or build tree: installed with a prefix
# into a temporary DESTDIR outside both, it is started from PATH, in the root folder, in a mount namespace where both trees are hidden under empty file
# systems, shows its window on a private Xvfb and ends with 0 after Esc.
#
#   runs_without_tree_test.sh BUILD-DIR SOURCE-DIR PREFIX
# Exits 77 (skipped) where no mount namespace can be made (not root, or a confined container).
set -euo pipefail
build=$1 source=$2 prefix=$3
here=$(cd "$(dirname "$0")" && pwd)

if ! unshare --mount --propagation private -- mount -t tmpfs none "$source" 2>/dev/null; then
  echo "runs_without_tree_test: skipped: cannot hide the source tree in a mount namespace" \
       "(needs root and unshare; run the tests as root to include this one)"
  exit 77
fi

source "$here/desktop_session.sh" runs_without_tree_test
destdir=$(mktemp -d)
trap 'end_session; rm -rf "$destdir"' EXIT
DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix" >/dev/null
root=$destdir$prefix

# Hides each folder under an empty file system, the build tree first (it may lie inside the
# source tree or outside it); exec keeps one process from the background job to the program, so its pid is the
# program's.
hide='for d in "$@"; do mount -t tmpfs none "$d" || exit 1; done'
run_hidden() {
  exec unshare --mount --propagation private -- sh -c \
    "$hide"' && [ -z "$(ls -A "$2")" ] && cd / && PATH="$0:$PATH" exec varnelo' \
    "$root/bin" "$build" "$source"
}
run_until_escape run_hidden
echo "runs_without_tree_test: the installed varnelo ran with the source and build trees hidden"

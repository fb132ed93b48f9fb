#!/usr/bin/env bash
# Installs the build as a user would, `cmake --install` with a prefix, into a fresh DESTDIR;
# the tests of the installed tree read it from there.
#
#   stage_install.sh BUILD-DIR DESTDIR PREFIX
set -euo pipefail
build=$1 destdir=$2 prefix=$3
rm -rf "$destdir"
DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix"

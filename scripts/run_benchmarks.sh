#!/usr/bin/env bash
# Runs every benchmark executable of a release build.
set -euo pipefail
build=${1:-build/release}
shopt -s nullglob
for b in $(find "$build/bench" -type f -executable -name '*_bench' | sort); do
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done

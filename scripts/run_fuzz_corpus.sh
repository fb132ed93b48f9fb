#!/usr/bin/env bash
# Replays every fuzz target over its committed corpus (a regression check, not a fuzzing
# campaign), then fuzzes each for a few seconds more. A crash, leak or hang fails.
set -euo pipefail
build=${1:-build/fuzz}
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-10}
status=0
shopt -s nullglob
for fuzzer in "$build"/fuzz/*_fuzzer; do
  name=$(basename "$fuzzer" _fuzzer)
  corpus="$here/fuzz/corpus/$name"
  [[ -d "$corpus" ]] || { echo "fuzz: no corpus for $name in fuzz/corpus/$name" >&2; status=1; continue; }
  work=$(mktemp -d)
  cp -r "$corpus"/. "$work"/
  echo "fuzz: $name over $(ls "$corpus" | wc -l) corpus files, then ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=0 \
       "$work" >"$work.log" 2>&1; then
    tail -40 "$work.log" >&2
    status=1
  fi
  rm -rf "$work" "$work.log"
done
exit $status

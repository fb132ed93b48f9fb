#!/usr/bin/env bash
# Runs each trace program on our platform and its Windows build under Wine, and compares the
# two traces line by line, allowing only the differences the table records.
#
#   compare_traces.sh --wine-run <wine_run.sh> --wine-dir <dir> --windows <folder of the .exe>
#                     --compare <trace_compare> --table <differences.txt> --out <folder>
#                     <our trace programs...>
#
# Wine gets a private Xvfb (its windows need a display; no window manager, so that nothing
# but Wine decides activation) and a persistent server for the run; both are ended by their
# process ids when the script exits. The traces are kept in <out> for reading afterwards.
set -euo pipefail

while [[ $# -gt 0 && $1 == --* ]]; do
  case $1 in
    --wine-run) wine_run=$2 ;;
    --wine-dir) wine_dir=$2 ;;
    --windows) windows=$2 ;;
    --compare) compare=$2 ;;
    --table) table=$2 ;;
    --out) out=$2 ;;
    *) echo "compare_traces.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
[[ $# -gt 0 ]] || { echo "compare_traces.sh: no trace programs given" >&2; exit 2; }
command -v Xvfb >/dev/null ||
  { echo "compare_traces.sh: Xvfb is missing; run scripts/setup_windows.sh" >&2; exit 1; }
for program in "$@"; do
  exe="$windows/$(basename "$program").exe"
  [[ -f "$exe" ]] ||
    { echo "compare_traces.sh: $exe is missing; build the Windows preset first (make windows)" >&2
      exit 1; }
done
mkdir -p "$out"

work=$(mktemp -d)
xvfb_pid=
server_started=0
cleanup() {
  ((server_started)) && "$wine_run" "$wine_dir" --stop-server || true
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" </dev/null \
  >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || { echo "compare_traces.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
export DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1

"$wine_run" "$wine_dir" --start-server
server_started=1

failed=0
for program in "$@"; do
  name=$(basename "$program")
  ours="$out/$name.ours.txt"
  wine="$out/$name.wine.txt"
  if ! "$program" >"$ours"; then
    echo "$name: our platform's program failed (trace so far in $ours)"
    failed=1
  fi
  if ! timeout 120 "$wine_run" "$wine_dir" "$windows/$name.exe" >"$wine"; then
    echo "$name: the Windows program failed under Wine (trace so far in $wine)"
    failed=1
  fi
  "$compare" "$name" "$ours" "$wine" "$table" || failed=1
done
exit "$failed"

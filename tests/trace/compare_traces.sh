#!/usr/bin/env bash
# Runs each trace program on our platform and its Windows build under Wine, and compares the
# two traces line by line, allowing only the differences the table records.
#
#   compare_traces.sh --wine-run <wine_run.sh> --wine-dir <dir> --windows <folder of the .exe>
#                     --compare <trace_compare> --table <differences.txt> --out <folder>
#                     [--dpis "144 192" --at-dpis "<program names...>"]
#                     <our trace programs...>
#
# Every program runs at 96 DPI; the programs --at-dpis names run again at each of --dpis, ours
# on a headless screen of that scale, Wine's with the prefix's LogPixels set to it (put back to
# 96 when the script ends), each pair compared as <program>@<dpi>.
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
    --dpis) dpis=$2 ;;
    --at-dpis) at_dpis=$2 ;;
    *) echo "compare_traces.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
dpis=${dpis:-}
at_dpis=${at_dpis:-}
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
server_started=0
dpi_changed=0
# The prefix's DPI: Wine's programs read it when they start.
set_prefix_dpi() {
  "$wine_run" "$wine_dir" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d "$1" /f >/dev/null 2>&1
}
cleanup() {
  ((dpi_changed)) && set_prefix_dpi 96 || true
  ((server_started)) && "$wine_run" "$wine_dir" --stop-server || true
  stop_private_display
  rm -rf "$work"
}

source "$(dirname "$0")/../../scripts/private_display.sh"
trap cleanup EXIT
start_private_display 1920x1080 compare_traces.sh

"$wine_run" "$wine_dir" --start-server
server_started=1

failed=0
# Runs one pair at a DPI and compares it as <label>.
run_pair() {
  local program=$1 dpi=$2 label=$3
  local name ours wine
  name=$(basename "$program")
  ours="$out/$label.ours.txt"
  wine="$out/$label.wine.txt"
  if ! "$program" --dpi "$dpi" >"$ours"; then
    echo "$label: our platform's program failed (trace so far in $ours)"
    failed=1
  fi
  if ! timeout 120 "$wine_run" "$wine_dir" "$windows/$name.exe" --dpi "$dpi" >"$wine"; then
    echo "$label: the Windows program failed under Wine (trace so far in $wine)"
    failed=1
  fi
  "$compare" "$label" "$ours" "$wine" "$table" || failed=1
}
# At 96 first, whatever an earlier run that could not clean up left in the prefix.
set_prefix_dpi 96
for program in "$@"; do
  run_pair "$program" 96 "$(basename "$program")"
done
for dpi in $dpis; do
  set_prefix_dpi "$dpi"
  dpi_changed=1
  for program in "$@"; do
    name=$(basename "$program")
    [[ " $at_dpis " == *" $name "* ]] || continue
    run_pair "$program" "$dpi" "$name@$dpi"
  done
done
exit "$failed"

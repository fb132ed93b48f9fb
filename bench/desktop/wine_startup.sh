#!/usr/bin/env bash
# Start-up of varnelo.exe under Wine beside the Linux varnelo, one after the other on one
# private Xvfb (1920x1080), each measured from outside by first_frame (exec to the first
# drawn frame, peak resident memory):
#   - varnelo            the Linux build (on the X11 host, as on any X display);
#   - varnelo.exe warm   under Wine with the prefix's wineserver and services already up,
#                        as on a desktop where another Wine program has run;
#   - varnelo.exe cold   the wineserver and the session's services started by this run too,
#                        which is most of Wine's cost and none of the tool's.
# Wine's own start-up (the warm run of a program that exits at once, window_report.exe's
# usage line) is reported beside them.
#
#   bench/desktop/wine_startup.sh [RUNS]      (default 10)
#
# Builds the release varnelo, the probe and the Windows build. Not a test: it prints figures
# and judges nothing.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-10}

"$root/scripts/setup_windows.sh"
cmake --preset release >/dev/null
cmake --build --preset release --target varnelo first_frame >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows >/dev/null
varnelo="$root/build/release/app/varnelo"
probe="$root/build/release/bench/desktop/first_frame"
exe="$root/build/windows/app/varnelo.exe"
wine_run="$root/scripts/wine_run.sh"

source "$root/scripts/private_display.sh"
work=$private_work
wine_dir="$work/wine"
stop_wine() { "$wine_run" "$wine_dir" --stop-server >/dev/null 2>&1 || true; }
trap 'stop_wine; stop_private_display' EXIT
start_private_display 1920x1080 wine_startup.sh
"$wine_run" "$wine_dir" --start-server  # makes the prefix once, outside the figures
stop_wine

median() { sort -n | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else printf "%.1f\n", (v[NR/2]+v[NR/2+1])/2}'; }
ms_now() { date +%s%N | awk '{printf "%.1f", $1 / 1e6}'; }

# measure NAME MODE: MODE is linux, warm or cold.
measure() {
  local name=$1 mode=$2
  : >"$work/frames"
  : >"$work/rss"
  [[ $mode == warm ]] && "$wine_run" "$wine_dir" --start-server
  for _ in $(seq "$runs"); do
    case $mode in
      linux) argv=("$varnelo") ;;
      *) argv=("$wine_run" "$wine_dir" "$exe") ;;
    esac
    if [[ $mode == cold ]]; then
      start=$(ms_now)
      "$wine_run" "$wine_dir" --start-server
      server_ms=$(awk -v s="$start" -v n="$(ms_now)" 'BEGIN {print n - s}')
      out=$("$probe" Varnelo -- "${argv[@]}")
      # The probe's clock starts at the program's exec; the server's start came before it.
      awk -v f="$(awk '$1 == "frame_ms" {print $2}' <<<"$out")" -v t="$server_ms" \
        'BEGIN {print f + t}' >>"$work/frames"
      stop_wine
    else
      out=$("$probe" Varnelo -- "${argv[@]}")
      awk '$1 == "frame_ms" {print $2}' <<<"$out" >>"$work/frames"
    fi
    awk '$1 == "peak_rss_kib" {print $2}' <<<"$out" >>"$work/rss"
  done
  [[ $mode == warm ]] && stop_wine
  printf '%-20s %10s %10s %10s %12s\n' "$name" "$(median <"$work/frames")" \
    "$(sort -n "$work/frames" | head -n1)" "$(sort -n "$work/frames" | tail -n1)" \
    "$(median <"$work/rss" | awk '{printf "%.1f MiB", $1 / 1024}')"
}

echo "display $DISPLAY, $runs starts each, $(nproc) cores, $(wine --version)"
printf '%-20s %10s %10s %10s %12s\n' program "frame ms" min max "peak RSS"
measure varnelo linux
measure "varnelo.exe warm" warm
measure "varnelo.exe cold" cold

"$wine_run" "$wine_dir" --start-server
: >"$work/bare"
for _ in $(seq "$runs"); do
  start=$(ms_now)
  "$wine_run" "$wine_dir" "$root/build/windows/tests/windows/window_report.exe" >/dev/null 2>&1 || true
  awk -v s="$start" -v n="$(ms_now)" 'BEGIN {print n - s}' >>"$work/bare"
done
stop_wine
printf '%-20s %10.1f   (a Windows program that exits at once, warm)\n' "wine alone" \
  "$(median <"$work/bare")"

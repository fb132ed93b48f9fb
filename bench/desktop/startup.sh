#!/usr/bin/env bash
# Desktop start-up of varnelo beside a GTK3 window (yad) and a Tk window (wish) of similar
# content, side by side in one run on one private Xvfb (1920x1080):
#   - time from exec to the first drawn frame (median, min and max of RUNS starts, measured
#     from outside by first_frame, the same way for all three),
#   - the same start-up timed by hyperfine (exec to first frame, then the program's end),
#   - peak resident memory and CPU over 10 idle seconds after the first frame.
#
#   bench/desktop/startup.sh [RUNS]      (default 20)
#
# Installs yad, tk and hyperfine with apt-get where they are missing, and builds the release
# varnelo and the probe. Not a test: it prints figures and judges nothing.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-20}
idle_seconds=10

missing=()
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v yad >/dev/null || missing+=(yad)
command -v wish >/dev/null || missing+=(tk)
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v convert >/dev/null || missing+=(imagemagick)
if ((${#missing[@]})); then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  echo "startup.sh: installing ${missing[*]}" >&2
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake --preset release >/dev/null
cmake --build --preset release --target varnelo first_frame >/dev/null
varnelo="$root/build/release/app/varnelo"
probe="$root/build/release/bench/desktop/first_frame"

source "$root/scripts/private_display.sh"
work=$private_work
start_private_display 1920x1080 startup.sh

# The same content for the other two: a big banner line, a caption, a field and a button, and
# the sample record picture (as PNG, which Tk reads without extensions).
convert "$root/forms/sample_record.jpg" "$work/record.png"
cat >"$work/window.tcl" <<TCL
wm title . bench-tk
wm geometry . 728x413
wm resizable . 0 0
label .banner -text "Varnelo QQ:000000000" -font {{WenQuanYi Zen Hei} 26}
frame .row
label .row.caption -text 车牌号码
entry .row.field -width 50
button .row.query -text 查询
image create photo record -file {$work/record.png}
label .picture -image record
pack .banner -anchor w -padx 40 -pady 20
pack .row -fill x -padx 8
pack .row.caption .row.field .row.query -side left -padx 6
pack .picture -anchor w -pady 8
focus .row.field
TCL

names=(varnelo gtk3-yad tk-wish)
titles=(Varnelo bench-gtk bench-tk)
# Sets argv to the command line of program i.
program_argv() {
  case $1 in
    0) argv=("$varnelo") ;;
    1) argv=(yad --title=bench-gtk --width=728 --height=413 --fixed --form
             "--image=$work/record.png" "--text=<span font='26'>Varnelo QQ:000000000</span>"
             "--field=车牌号码" "" "--button=查询:0") ;;
    2) argv=(wish "$work/window.tcl") ;;
  esac
}

median() { sort -n | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else printf "%.1f\n", (v[NR/2]+v[NR/2+1])/2}'; }

echo "display $DISPLAY, $runs starts each, $(nproc) cores, $(uname -r)"
printf '%-10s %10s %10s %10s %12s %14s\n' program "frame ms" "min" "max" "peak RSS" "idle CPU"
for i in "${!names[@]}"; do
  program_argv "$i"
  : >"$work/frames"
  for _ in $(seq "$runs"); do
    "$probe" "${titles[$i]}" -- "${argv[@]}" | awk '$1 == "frame_ms" {print $2}' >>"$work/frames"
  done
  "$probe" --idle "$idle_seconds" "${titles[$i]}" -- "${argv[@]}" >"$work/idle"
  frame=$(median <"$work/frames")
  low=$(sort -n "$work/frames" | head -n1)
  high=$(sort -n "$work/frames" | tail -n1)
  rss=$(awk '$1 == "peak_rss_kib" {printf "%.1f MiB", $2 / 1024}' "$work/idle")
  cpu=$(awk '$1 == "idle_cpu_percent" {printf "%.2f %%", $2}' "$work/idle")
  printf '%-10s %10s %10s %10s %12s %14s\n' "${names[$i]}" "$frame" "$low" "$high" "$rss" "$cpu"
  printf '%q ' "${argv[@]}" >"$work/cmd_$i"
done

echo
echo "hyperfine: exec to first frame, then the program's end on SIGTERM"
hyperfine_args=()
for i in "${!names[@]}"; do
  hyperfine_args+=(-n "${names[$i]}" "$probe ${titles[$i]} -- $(cat "$work/cmd_$i")")
done
hyperfine --warmup 2 --runs "$runs" --style basic "${hyperfine_args[@]}"

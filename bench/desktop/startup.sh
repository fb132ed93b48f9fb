#!/usr/bin/env bash
# Desktop start-up and typing of varnelo on its hosts, beside xlogo (the floor for any X
# client that maps a window), and a GTK3 window (yad) and a Tk window (wish) of similar
# content, in one run on one private Xvfb (1920x1080), and varnelo on its
# Wayland host on a private weston (headless, pixman, 1920x1080) beside it:
#   - time from exec to the first drawn frame (median, min and max of RUNS starts, the
#     programs taking turns, measured from outside by first_frame the same way for all on X,
#     and by wayland_first_frame on weston: weston mapping the window on the commit of its
#     first buffer),
#   - peak resident memory and CPU over 10 idle seconds after the first frame,
#   - key press to changed pixels in the text field (key_latency: median and 90th
#     percentile of 60 presses) for varnelo on both hosts and the GTK3 and Tk entries,
#   - the same start-up timed by hyperfine (exec to first frame, then the program's end),
#   - varnelo's first frame on a 3840x2160 screen at 1x and at 2x (Xft.dpi 96 and 192 in the
#     root window's resources, as a desktop at 200 % sets it), taking turns, and their ratio,
#     beside the floor for a window of each size (bare_shm_window: drawn once in software
#     into new shared memory and put once),
#   - varnelo on the X11 host without a session bus, with one whose accessibility is off
#     (at-spi-bus-launcher running, IsEnabled false), and with accessibility on: start-up,
#     peak memory, and the shared objects it has mapped once settled.
#
#   bench/desktop/startup.sh [RUNS]      (default 15; JOBS=N builds with N jobs)
#
# Installs xlogo, yad, tk, hyperfine and weston with apt-get where they are missing, and builds
# the release varnelo, the probes and the tests' seat module for weston (which the probe asks
# where the window is). Not a test: it prints figures and judges nothing.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-15}
idle_seconds=10

missing=()
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v xlogo >/dev/null || missing+=(x11-apps)
command -v yad >/dev/null || missing+=(yad)
command -v wish >/dev/null || missing+=(tk)
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v convert >/dev/null || missing+=(imagemagick)
command -v weston >/dev/null || missing+=(weston)
pkg-config --exists libweston-10 || missing+=(libweston-10-dev)
command -v xprop >/dev/null || missing+=(x11-utils)
[[ -x /usr/libexec/at-spi-bus-launcher ]] || missing+=(at-spi2-core)
if ((${#missing[@]})); then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  echo "startup.sh: installing ${missing[*]}" >&2
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake --preset release >/dev/null
cmake --build --preset release -j "${JOBS:-$(nproc)}" --target varnelo varnelo_a11y first_frame \
  key_latency bare_shm_window wayland_first_frame varnelo_test_seat >/dev/null
varnelo="$root/build/release/app/varnelo"
probes="$root/build/release/bench/desktop"
probe="$probes/first_frame"

source "$root/scripts/private_display.sh"
work=$private_work
start_private_display 1920x1080 startup.sh

# weston beside it, with the tests' seat module, which says when it maps a window.
wayland_dir="$work/wayland"
mkdir -m 700 "$wayland_dir"
mkfifo "$wayland_dir/seat"
XDG_RUNTIME_DIR=$wayland_dir weston --backend=headless-backend.so --use-pixman --width=1920 \
  --height=1080 --socket=bench-wayland --idle-time=0 --no-config \
  "--modules=$root/build/release/tests/wayland/varnelo_test_seat.so" \
  "--varnelo-commands=$wayland_dir/seat" >"$wayland_dir/answers" 2>"$wayland_dir/weston.log" &
weston_pid=$!
stop_all() {
  kill "$weston_pid" 2>/dev/null || true
  wait "$weston_pid" 2>/dev/null || true
  stop_private_display
}
trap stop_all EXIT
for _ in $(seq 200); do
  grep -q 'seat ready' "$wayland_dir/answers" 2>/dev/null && break
  sleep 0.05
done
grep -q 'seat ready' "$wayland_dir/answers" || { echo "startup.sh: weston did not come up" >&2; exit 1; }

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

names=(varnelo-x11 xlogo gtk3-yad tk-wish varnelo-wayland)
titles=(Varnelo xlogo bench-gtk bench-tk Varnelo)
# The programs with a text field, for the typing figures.
typing=(0 2 3)
# Sets argv to the command line of program i.
program_argv() {
  case $1 in
    0) argv=("$varnelo") ;;
    # -render draws the logo smoothed, which the probe's four-colour rule takes as drawn.
    1) argv=(xlogo -render -geometry 728x413) ;;
    2) argv=(yad --title=bench-gtk --width=728 --height=413 --fixed --form
             "--image=$work/record.png" "--text=<span font='26'>Varnelo QQ:000000000</span>"
             "--field=车牌号码" "" "--button=查询:0") ;;
    3) argv=(wish "$work/window.tcl") ;;
    # With DISPLAY set too, as on a Wayland desktop: it chooses the compositor.
    4) argv=(env "XDG_RUNTIME_DIR=$wayland_dir" WAYLAND_DISPLAY=bench-wayland "$varnelo") ;;
  esac
}
# Sets probe_argv to the probe that watches program i.
program_probe() {
  if (($1 == 4)); then
    probe_argv=("$probes/wayland_first_frame" --answers "$wayland_dir/answers")
  else
    probe_argv=("$probe")
  fi
}

median() { sort -n | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else printf "%.1f\n", (v[NR/2]+v[NR/2+1])/2}'; }

echo "display $DISPLAY, $runs starts each (taking turns), $(nproc) cores, $(uname -r)"
for i in "${!names[@]}"; do : >"$work/frames_$i"; done
for _ in $(seq "$runs"); do
  for i in "${!names[@]}"; do
    program_argv "$i"
    program_probe "$i"
    "${probe_argv[@]}" "${titles[$i]}" -- "${argv[@]}" 2>/dev/null |
      awk '$1 == "frame_ms" {print $2}' >>"$work/frames_$i"
  done
done
floor=$(median <"$work/frames_1")
printf '%-16s %9s %7s %7s %9s %10s %10s\n' program "frame ms" min max "x xlogo" "peak RSS" "idle CPU"
for i in "${!names[@]}"; do
  program_argv "$i"
  program_probe "$i"
  "${probe_argv[@]}" --idle "$idle_seconds" "${titles[$i]}" -- "${argv[@]}" >"$work/idle" \
    2>/dev/null
  frame=$(median <"$work/frames_$i")
  low=$(sort -n "$work/frames_$i" | head -n1)
  high=$(sort -n "$work/frames_$i" | tail -n1)
  ratio=$(awk -v f="$frame" -v x="$floor" 'BEGIN {printf "%.1fx", f / x}')
  rss=$(awk '$1 == "peak_rss_kib" {printf "%.1f MiB", $2 / 1024}' "$work/idle")
  cpu=$(awk '$1 == "idle_cpu_percent" {printf "%.2f %%", $2}' "$work/idle")
  printf '%-16s %9s %7s %7s %9s %10s %10s\n' "${names[$i]}" "$frame" "$low" "$high" "$ratio" \
    "$rss" "$cpu"
  printf '%q ' "${probe_argv[@]}" "${titles[$i]}" -- "${argv[@]}" >"$work/cmd_$i"
done

echo
echo "key press to changed pixels (60 presses of a, XTEST to damage on the screen)"
printf '%-16s %10s %10s\n' program "median ms" "p90 ms"
for i in "${typing[@]}"; do
  program_argv "$i"
  "$probes/key_latency" "${titles[$i]}" -- "${argv[@]}" >"$work/keys" 2>/dev/null || true
  median_ms=$(awk '$1 == "press_ms_median" {print $2}' "$work/keys")
  p90=$(awk '$1 == "press_ms_p90" {print $2}' "$work/keys")
  printf '%-16s %10s %10s\n' "${names[$i]}" "${median_ms:-none}" "${p90:-none}"
done

echo
echo "hyperfine: exec to first frame, then the program's end on SIGTERM"
hyperfine_args=()
for i in "${!names[@]}"; do
  hyperfine_args+=(-n "${names[$i]}" "$(cat "$work/cmd_$i")")
done
hyperfine --warmup 2 --runs "$runs" --style basic "${hyperfine_args[@]}"

echo
echo "first frame at 1x and 2x (3840x2160 screen, Xft.dpi 96 and 192, $runs starts each)"
(
  # A display of its own at that size; the resources are set with xprop, and a client that
  # stays connected keeps the server from resetting them when each start's last client goes.
  # bare_shm_window at the window's outer sizes at 1x and 2x beside it is the floor: a window
  # of that size drawn once in software into new shared memory and put once.
  source "$root/scripts/private_display.sh"
  start_private_display 3840x2160 startup.sh
  xprop -root -spy RESOURCE_MANAGER >/dev/null 2>&1 &
  holder=$!
  sizes=([96]=728x413 [192]=1450x819)
  for _ in $(seq "$runs"); do
    for dpi in 96 192; do
      xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi
"
      "$probe" Varnelo -- "$varnelo" 2>/dev/null | awk '$1 == "frame_ms" {print $2}' \
        >>"$private_work/scaled_$dpi"
      "$probe" bench-shm -- "$probes/bare_shm_window" "${sizes[$dpi]}" 2>/dev/null |
        awk '$1 == "frame_ms" {print $2}' >>"$private_work/bare_$dpi"
    done
  done
  kill "$holder"
  wait "$holder" 2>/dev/null || true
  printf '%-12s %9s %9s %16s\n' scale "frame ms" "floor ms" "above the floor"
  for dpi in 96 192; do
    frame=$(median <"$private_work/scaled_$dpi")
    bare=$(median <"$private_work/bare_$dpi")
    printf '%-12s %9s %9s %16s\n' "$((dpi / 96))x" "$frame" "$bare" \
      "$(awk -v f="$frame" -v b="$bare" 'BEGIN {printf "%.1f ms", f - b}')"
  done
  awk -v a="$(median <"$private_work/scaled_96")" -v b="$(median <"$private_work/scaled_192")" \
    -v c="$(median <"$private_work/bare_96")" -v d="$(median <"$private_work/bare_192")" \
    'BEGIN {printf "2x costs %.2fx the 1x first frame; the floor alone adds %.1f ms (%.2fx)\n",
      b / a, d - c, (a + d - c) / a}'
)

# Accessibility: the same start-up without a session bus (as above), with a session bus whose
# accessibility is off, and with it on. A private session of the script's own: its bus, and
# the accessibility bus launcher with its settings in memory; everything it starts is ended by
# its process id.
echo
echo "varnelo-x11 and accessibility (first frame: median of $runs; libraries: shared objects mapped after 2 s)"
session=$work/session
mkdir -p "$session/run" "$session/home"
chmod 700 "$session/run"
bus_pid= launcher_pid=
stop_session() {
  if [[ -n "$launcher_pid" ]]; then
    local a11y_bus registry
    a11y_bus=$(DBUS_SESSION_BUS_ADDRESS=unix:path=$session/run/bus dbus-send --session \
      --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null |
      sed -n 's/.*string "\(.*\)"/\1/p')
    registry=$(dbus-send --bus="$a11y_bus" --print-reply --dest=org.freedesktop.DBus \
      /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
      string:org.a11y.atspi.Registry 2>/dev/null | awk '/uint32/ {print $2}')
    [[ -n "$registry" ]] && kill "$registry" 2>/dev/null
    kill "$launcher_pid" 2>/dev/null || true
    wait "$launcher_pid" 2>/dev/null || true
  fi
  if [[ -n "$bus_pid" ]]; then
    kill "$bus_pid" 2>/dev/null || true
    wait "$bus_pid" 2>/dev/null || true
  fi
  launcher_pid= bus_pid=
  stop_all
}
trap stop_session EXIT
dbus-daemon --session --nofork --nopidfile --address="unix:path=$session/run/bus" 2>/dev/null &
bus_pid=$!
for _ in $(seq 100); do [[ -S $session/run/bus ]] && break; sleep 0.05; done
on_bus=(env HOME="$session/home" XDG_RUNTIME_DIR="$session/run" NO_AT_BRIDGE=1
        DBUS_SESSION_BUS_ADDRESS="unix:path=$session/run/bus")
"${on_bus[@]}" GSETTINGS_BACKEND=memory /usr/libexec/at-spi-bus-launcher >/dev/null 2>&1 &
launcher_pid=$!
set_enabled() {
  for _ in $(seq 100); do
    "${on_bus[@]}" dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
      org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
      "variant:boolean:$1" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "startup.sh: the accessibility bus launcher did not answer" >&2
  exit 1
}
libraries() {
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep 2
  awk '$6 ~ /\.so/ {print $6}' "/proc/$pid/maps" | sort -u
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
states=("no session bus" "bus, a11y off" "bus, a11y on")
printf '%-16s %9s %10s %10s\n' state "frame ms" "peak RSS" libraries
for state in 0 1 2; do
  case $state in
    0) run=(env XDG_RUNTIME_DIR="$session/none" "$varnelo") ;;
    1) set_enabled false; run=("${on_bus[@]}" "$varnelo") ;;
    2) set_enabled true; run=("${on_bus[@]}" "$varnelo") ;;
  esac
  : >"$work/a11y_frames"
  for _ in $(seq "$runs"); do
    "$probe" Varnelo -- "${run[@]}" 2>/dev/null | awk '$1 == "frame_ms" {print $2}' \
      >>"$work/a11y_frames"
  done
  "$probe" --idle 3 Varnelo -- "${run[@]}" >"$work/idle" 2>/dev/null
  libraries "${run[@]}" >"$work/libs_$state"
  printf '%-16s %9s %10s %10s\n' "${states[$state]}" "$(median <"$work/a11y_frames")" \
    "$(awk '$1 == "peak_rss_kib" {printf "%.1f MiB", $2 / 1024}' "$work/idle")" \
    "$(wc -l <"$work/libs_$state")"
done
for state in 1 2; do
  echo "mapped with ${states[$state]}, not without a bus: $(comm -13 "$work/libs_0" \
    "$work/libs_$state" | xargs -rn1 basename | tr '\n' ' ')"
done

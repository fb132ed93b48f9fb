#!/usr/bin/env bash
# What `make run` does where neither DISPLAY nor WAYLAND_DISPLAY is set: starts a private
# Xvfb (1920x1080), runs the tool on it, saves a screenshot once its window is drawn, closes
# the tool with Esc as a user would, and prints where the picture is.
#
#   scripts/run_headless_display.sh [PATH-TO-VARNELO]   (default build/release/app/varnelo)
#
# Writes build/run-screenshot.png. Exits with the tool's exit code (0 after Esc).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-$root/build/release/app/varnelo}
picture="$root/build/run-screenshot.png"

for program in Xvfb xdotool xwininfo import; do
  if ! command -v "$program" >/dev/null; then
    echo "run_headless_display.sh: $program is missing; run scripts/setup.sh (or make run) first" >&2
    exit 1
  fi
done
if [[ ! -x "$tool" ]]; then
  echo "run_headless_display.sh: $tool is not built; run make release first" >&2
  exit 1
fi

work=$(mktemp -d)
xvfb_pid=
tool_pid=
cleanup() {
  if [[ -n "$tool_pid" ]] && kill -0 "$tool_pid" 2>/dev/null; then kill "$tool_pid" 2>/dev/null || true; fi
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the descriptor it is given.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
if [[ ! -s "$work/display" ]]; then
  echo "run_headless_display.sh: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
# A private display has no session bus: nothing should try to launch one.
export DBUS_SESSION_BUS_ADDRESS=disabled:
echo "Xvfb on $DISPLAY"

"$tool" &
tool_pid=$!

# The main window, once mapped (xwininfo reads the UTF-8 title).
window=
for _ in $(seq 200); do
  if ! kill -0 "$tool_pid" 2>/dev/null; then
    wait "$tool_pid" && code=0 || code=$?
    tool_pid=
    echo "run_headless_display.sh: the tool ended (exit code $code) before showing its window" >&2
    exit "$code"
  fi
  window=$(xwininfo -root -tree | awk '/ "Varnelo": / {print $1; exit}')
  if [[ -n "$window" ]] && xwininfo -id "$window" | grep -q IsViewable; then break; fi
  window=
  sleep 0.05
done
if [[ -z "$window" ]]; then
  echo "run_headless_display.sh: the tool's window did not appear within 10 seconds" >&2
  exit 1
fi

sleep 0.5  # let the first frame and the caret settle
mkdir -p "$(dirname "$picture")"
import -window root -depth 8 "png24:$picture"

xdotool key Escape
code=0
wait "$tool_pid" || code=$?
tool_pid=
echo "The tool ran on a private display; its screen is in $picture (the tool exited with $code)."
exit "$code"

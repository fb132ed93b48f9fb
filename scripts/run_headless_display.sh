#!/usr/bin/env bash
# What `make run` does where neither DISPLAY nor WAYLAND_DISPLAY is set: starts a private
# Xvfb (1920x1080), runs the tool on it, saves a screenshot once its window is drawn, closes
# the tool with Esc as a user would, and prints where the picture is.
#
#   scripts/run_headless_display.sh [COMMAND [ARGUMENTS...]]   (default build/release/app/varnelo)
#
# COMMAND may be a launcher with its own arguments (make windows-run passes
# scripts/wine_run.sh with varnelo.exe). Writes build/run-screenshot.png. Exits with the
# tool's exit code (0 after Esc).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
command=("$@")
((${#command[@]})) || command=("$root/build/release/app/varnelo")
tool=${command[0]}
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

source "$root/scripts/private_display.sh"
work=$private_work
tool_pid=
cleanup() {
  if [[ -n "$tool_pid" ]] && kill -0 "$tool_pid" 2>/dev/null; then kill "$tool_pid" 2>/dev/null || true; fi
  stop_private_display
}
trap cleanup EXIT

start_private_display 1920x1080 run_headless_display.sh
echo "Xvfb on $DISPLAY"

"${command[@]}" &
tool_pid=$!

# The main window, once mapped (xwininfo reads the UTF-8 title).
window=
for _ in $(seq 600); do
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
  echo "run_headless_display.sh: the tool's window did not appear within 30 seconds" >&2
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

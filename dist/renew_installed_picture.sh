#!/usr/bin/env bash
# Renews docs/installed-window.png, the README's picture of the installed program: the
# release build installed with `cmake --install` into a temporary DESTDIR, started by name
# from PATH on a private Xvfb under openbox, with openbox's Alt+Tab switcher showing the
# theme's name and icon over the window.
#
#   dist/renew_installed_picture.sh   (after make package or make release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
picture=$root/docs/installed-window.png
name=renew_installed_picture.sh

for program in Xvfb openbox xdotool xwininfo xprop import convert display; do
  command -v "$program" >/dev/null || { echo "$name: $program is missing; run scripts/setup.sh" >&2; exit 1; }
done
[[ -x "$build/app/varnelo" ]] || { echo "$name: build the release tree first (make package)" >&2; exit 1; }

source "$root/scripts/private_display.sh"
work=$private_work
manager_pid= tool_pid=
cleanup() {
  for pid in $tool_pid $manager_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  stop_private_display
}
trap cleanup EXIT

DESTDIR="$work/dest" cmake --install "$build" --prefix /usr >/dev/null
start_private_display 1000x560 "$name"
openbox >/dev/null 2>&1 &
manager_pid=$!
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" && break
  sleep 0.05
done
sleep 0.5  # openbox announces itself before it manages windows
# The classic desktop colour behind the window (openbox clears the background as it starts).
convert -size 1000x560 "xc:#3a6ea5" "$work/desktop.png"
display -window root "$work/desktop.png" || true  # sets the background, then reports 1

PATH="$work/dest/usr/bin:$PATH" varnelo &
tool_pid=$!
for _ in $(seq 200); do
  xwininfo -root -tree | grep -q ' "Varnelo": ' && break
  sleep 0.05
done
sleep 0.7  # the first frame and the caret
xdotool keydown alt key Tab
sleep 0.5
import -window root -depth 8 "png24:$picture"
xdotool keyup alt
sleep 0.2
xdotool key Escape
code=0
wait "$tool_pid" || code=$?
tool_pid=
[[ $code -eq 0 ]] || { echo "$name: varnelo ended with $code after Esc" >&2; exit 1; }
echo "$name: wrote $picture"

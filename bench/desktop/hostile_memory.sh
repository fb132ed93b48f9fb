#!/usr/bin/env bash
# The tool's memory under what a hostile desktop does to it, on a private Xvfb (1920x1080),
# on the X11 host, resident memory as the kernel counts it (/proc/PID/status):
#   - readers that never read: 5 MiB in the field, copied, then 100 clients asking for it (50
#     as UTF8_STRING, 50 as STRING) by INCR and never taking it: before, while they hold on,
#     and once they are gone and their transfers' time is up;
#   - a large paste deleted again: 30 MiB pasted from another program (xclip), then Home,
#     Shift+End, Delete: before, the peak, and after, with the bytes kept per pasted byte;
#   - a paste from an owner that sends by INCR without end (the tests' clipboard owner), given
#     up at the most a paste takes: before, the peak, and after;
#   - a storm of input: 100,000 XTEST key and mouse events in the field: before, the peak
#     and after.
#
#   bench/desktop/hostile_memory.sh
#
# Builds the release varnelo and the tests' hostile client and clipboard owner
# (tests/xvfb/clients). Not a test:
# it prints figures and judges nothing.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
missing=()
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v xdotool >/dev/null || missing+=(xdotool)
command -v xclip >/dev/null || missing+=(xclip)
if ((${#missing[@]})); then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  echo "hostile_memory.sh: installing ${missing[*]}" >&2
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake --preset release >/dev/null
cmake --build --preset release --target varnelo xvfb_hostile_client xvfb_clipboard_owner \
  >/dev/null
varnelo="$root/build/release/app/varnelo"
client="$root/build/release/tests/xvfb/xvfb_hostile_client"
owner="$root/build/release/tests/xvfb/xvfb_clipboard_owner"

source "$root/scripts/private_display.sh"
work=$private_work
start_private_display 1920x1080 hostile_memory.sh
# The X11 host on this display, never a Wayland session's compositor.
unset WAYLAND_DISPLAY WAYLAND_SOCKET

tool=
end_tool() {
  if [[ -n "$tool" ]]; then
    kill "$tool" 2>/dev/null || true
    wait "$tool" 2>/dev/null || true
    tool=
  fi
}
trap 'end_tool; stop_private_display' EXIT

kib() { awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/status"; }
mib() { awk -v k="$1" 'BEGIN {printf "%.1f MiB", k / 1024}'; }
# Waits until the tool's resident memory has stayed within 256 KiB for a second.
settle() {
  local last now same=0
  last=$(kib "$tool" VmRSS)
  for _ in $(seq 600); do
    sleep 0.1
    now=$(kib "$tool" VmRSS)
    if ((now - last < 256 && last - now < 256)); then
      ((++same >= 10)) && return 0
    else
      same=0
    fi
    last=$now
  done
}
# Starts the tool and waits for its window and its keyboard.
start_tool() {
  "$varnelo" 2>/dev/null &
  tool=$!
  xdotool search --sync --onlyvisible --name '^Varnelo$' >/dev/null
  xdotool key End
  settle
}
reset_peak() { echo 5 >"/proc/$tool/clear_refs"; }

# The field on the screen: the window is centred, its client area 3 and 22 pixels in.
field_left=$(((1920 - 728) / 2 + 3 + 120))
field_top=$(((1080 - 413) / 2 + 22 + 112))

head -c $((5 << 20)) /dev/zero | tr '\0' Q >"$work/five"
head -c $((30 << 20)) /dev/zero | tr '\0' Q >"$work/thirty"

echo "display $DISPLAY, $(nproc) cores, $(uname -r), the X11 host"
start_tool
xclip -i -selection clipboard -quiet "$work/five" >/dev/null 2>&1 &
offer=$!
sleep 0.5
xdotool key ctrl+v
settle
kill "$offer" 2>/dev/null || true
xdotool key Home shift+End ctrl+c
settle
before=$(kib "$tool" VmRSS)
"$client" hoard 50 UTF8_STRING >"$work/utf8" &
utf8=$!
"$client" hoard 50 STRING >"$work/latin1" &
latin1=$!
for _ in $(seq 200); do
  [[ -s "$work/utf8" && -s "$work/latin1" ]] && break
  sleep 0.1
done
settle
holding=$(kib "$tool" VmRSS)
kill "$utf8" "$latin1" 2>/dev/null || true
wait "$utf8" "$latin1" 2>/dev/null || true
sleep 11
gone=$(kib "$tool" VmRSS)
echo "100 readers that never read 5 MiB: before $(mib "$before"), holding on $(mib "$holding")" \
  "($(cat "$work/utf8") / $(cat "$work/latin1")), after $(mib "$gone")"
end_tool

start_tool
xclip -i -selection clipboard -quiet "$work/thirty" >/dev/null 2>&1 &
offer=$!
sleep 0.5
before=$(kib "$tool" VmRSS)
reset_peak
xdotool key ctrl+v
sleep 1
settle
kill "$offer" 2>/dev/null || true
xdotool key Home shift+End Delete
settle
after=$(kib "$tool" VmRSS)
peak=$(kib "$tool" VmHWM)
echo "30 MiB pasted and deleted: before $(mib "$before"), peak $(mib "$peak"), after" \
  "$(mib "$after"), kept $(awk -v k=$((after - before)) 'BEGIN {printf "%.2f", k / (30 * 1024)}')" \
  "bytes per pasted byte"
end_tool

start_tool
"$owner" endless Q 65536 >/dev/null &
offer=$!
sleep 0.5
before=$(kib "$tool" VmRSS)
reset_peak
xdotool key ctrl+v
sleep 1
settle
kill "$offer" 2>/dev/null || true
wait "$offer" 2>/dev/null || true
after=$(kib "$tool" VmRSS)
peak=$(kib "$tool" VmHWM)
echo "a paste from an owner sending without end: before $(mib "$before"), peak $(mib "$peak")," \
  "after $(mib "$after")"
end_tool

start_tool
before=$(kib "$tool" VmRSS)
reset_peak
"$client" storm 100000 "$field_left" "$field_top" 400 32 >/dev/null
settle
after=$(kib "$tool" VmRSS)
peak=$(kib "$tool" VmHWM)
echo "100,000 input events: before $(mib "$before"), peak $(mib "$peak"), after $(mib "$after")"
end_tool

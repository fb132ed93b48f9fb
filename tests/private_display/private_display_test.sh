#!/usr/bin/env bash
# The private display: it comes up on a number from :100 up, where no desktop, remote session
# or xvfb-run expects one, answers, and has no session bus; a number another server holds is
# passed over and that server left alone; the display ends with the script that started it
# (no server, no lock file left); and an Xvfb that cannot start says why at once.
#
#   private_display_test.sh PRIVATE-DISPLAY-SCRIPT
set -uo pipefail
script=$1
work=$(mktemp -d)
decoy_pid=
cleanup() {
  if [[ -n "$decoy_pid" ]]; then
    kill "$decoy_pid" 2>/dev/null || true
    wait "$decoy_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "private_display_test: $*" >&2
  failures=$((failures + 1))
}

# Starts a private display in a script of its own and writes "NUMBER PID BUS ANSWERS" of it.
probe() {
  bash -c '
    source "$1"
    start_private_display 640x480 probe
    answers=no
    xwininfo -root >/dev/null 2>&1 && answers=yes
    echo "${DISPLAY#:} $xvfb_pid $DBUS_SESSION_BUS_ADDRESS $answers"' probe "$script"
}

# The number the script looks at first: the lowest from :100 with neither lock nor socket.
first_free() {
  local n
  for ((n = 100; ; n++)); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || { echo "$n"; return; }
  done
}

check_probe() {  # case, the probe's line, a number it must not have
  local case=$1 line=$2 not=${3:-}
  local number pid bus answers
  read -r number pid bus answers <<<"$line"
  if [[ ! "$number" =~ ^[0-9]+$ ]] || ((number < 100)); then
    fail "$case: display :$number is below :100 ($line)"
    return
  fi
  [[ -z "$not" || "$number" != "$not" ]] || fail "$case: took :$not, which another server holds"
  [[ "$answers" == yes ]] || fail "$case: the server on :$number did not answer"
  [[ "$bus" == disabled: ]] || fail "$case: the session bus is '$bus', not disabled"
  if kill -0 "$pid" 2>/dev/null; then fail "$case: Xvfb ($pid) outlived its script"; fi
  [[ ! -e /tmp/.X$number-lock ]] || fail "$case: /tmp/.X$number-lock was left behind"
}

line=$(probe) || fail "a free machine: the display did not start"
echo "a free machine: $line"
check_probe "a free machine" "$line"

# Another server takes the first number the script would look at, just before it looks.
taken=$(first_free)
: >"$work/ready"
Xvfb ":$taken" -displayfd 3 -screen 0 320x240x24 -nolisten tcp 3>"$work/ready" 2>/dev/null &
decoy_pid=$!
for _ in $(seq 150); do
  [[ -s "$work/ready" ]] && break
  sleep 0.1
done
if [[ -s "$work/ready" ]]; then
  line=$(probe) || fail "a number taken: the display did not start"
  echo "a number taken (:$taken): $line"
  check_probe "a number taken" "$line" "$taken"
  kill -0 "$decoy_pid" 2>/dev/null || fail "a number taken: the other server on :$taken ended"
else
  fail "the other server did not start on :$taken"
fi

out=$(bash -c 'source "$1"; start_private_display not-a-size probe' probe "$script" 2>&1) &&
  fail "an impossible screen size: the display started"
[[ "$out" == *"probe: Xvfb did not start on :"*"Invalid screen configuration"* ]] ||
  fail "an impossible screen size: no word of why at the first number: $out"

((failures == 0))

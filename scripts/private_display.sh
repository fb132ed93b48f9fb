# Sourced by scripts that need a private X display: starts Xvfb on a free display number
# (Xvfb picks it and writes it to the descriptor it is given), exports DISPLAY, and stops
# the server when the calling script exits. A private display has no session bus or
# accessibility bus, so nothing is left waiting for one.
#
#   source scripts/private_display.sh; start_private_display WIDTHxHEIGHT NAME
# NAME is the calling script's, for the error message. Sets xvfb_pid and private_work (a
# temporary folder removed at exit, free for the caller's own files). A caller with its own
# EXIT trap calls stop_private_display from it.

private_work=$(mktemp -d)
xvfb_pid=

stop_private_display() {
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  fi
  rm -rf "$private_work"
}
trap stop_private_display EXIT

start_private_display() {
  local size=$1 name=$2
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$private_work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s "$private_work/display" ]] && break
    sleep 0.1
  done
  if [[ ! -s "$private_work/display" ]]; then
    echo "$name: Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=":$(head -n1 "$private_work/display")"
  export DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1
}

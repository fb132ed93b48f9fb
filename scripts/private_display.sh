# Sourced by scripts that need a private X display: starts Xvfb on a free display number from
# :100 up, exports DISPLAY, and stops the server when the calling script exits. Below :100 are
# the numbers other programs expect (:0 for the first desktop session, the next ones for more
# sessions and VNC servers, :99 for xvfb-run); left to itself, Xvfb -displayfd would take the
# lowest free one, :0 on a machine without a desktop. A private display has no session bus or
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

private_display_first=100
private_display_count=400

start_private_display() {
  local size=$1 name=$2 number log="$private_work/xvfb.log" ready="$private_work/display"
  for ((number = private_display_first; number < private_display_first + private_display_count;
        number++)); do
    [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]] && continue
    : >"$ready"
    # Xvfb writes the number to descriptor 3 once it accepts connections.
    Xvfb ":$number" -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$ready" 2>"$log" &
    xvfb_pid=$!
    for _ in $(seq 150); do
      [[ -s "$ready" ]] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if [[ -s "$ready" ]]; then
      export DISPLAY=":$number"
      export DBUS_SESSION_BUS_ADDRESS=disabled: NO_AT_BRIDGE=1
      return 0
    fi
    if kill -0 "$xvfb_pid" 2>/dev/null; then
      stop_private_display
      echo "$name: Xvfb did not accept connections on :$number within 15 seconds" >&2
      exit 1
    fi
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
    # Another server took the number between the look and the start: try the next one.
    if ! grep -qE 'already active|already running|Cannot establish any listening sockets' "$log"; then
      echo "$name: Xvfb did not start on :$number; its last words:" >&2
      tail -n 5 "$log" >&2
      exit 1
    fi
  done
  echo "$name: no free X display number from :$private_display_first to" \
       ":$((private_display_first + private_display_count - 1))" >&2
  exit 1
}

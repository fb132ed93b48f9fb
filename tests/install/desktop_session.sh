# Sourced by the install tests that start the installed program: a private Xvfb, and one
# run of a command that must show the main window and end with exit code 0 after Esc.
#
#   source desktop_session.sh NAME
#   run_until_escape COMMAND...   sets window (its X id) and wm_class (its WM_CLASS property)
# A failure prints what went wrong, prefixed with NAME, and exits 1.
session_name=$1
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/private_display.sh"
session_tool_pid=

session_fail() {
  echo "$session_name: $*" >&2
  exit 1
}

end_session() {
  if [[ -n "$session_tool_pid" ]] && kill -0 "$session_tool_pid" 2>/dev/null; then
    kill "$session_tool_pid" 2>/dev/null || true
    wait "$session_tool_pid" 2>/dev/null || true
  fi
  session_tool_pid=
  stop_private_display
}

for program in Xvfb xdotool xwininfo xprop; do
  command -v "$program" >/dev/null || session_fail "$program is missing; run scripts/setup.sh"
done
start_private_display 1024x768 "$session_name"

run_until_escape() {
  "$@" &
  session_tool_pid=$!
  window=
  local code
  for _ in $(seq 300); do
    if ! kill -0 "$session_tool_pid" 2>/dev/null; then
      wait "$session_tool_pid" && code=0 || code=$?
      session_tool_pid=
      session_fail "'$*' ended with exit code $code before its window appeared"
    fi
    window=$(xwininfo -root -tree | awk '/ "Varnelo": / {print $1; exit}')
    if [[ -n "$window" ]] && xwininfo -id "$window" | grep -q IsViewable; then break; fi
    window=
    sleep 0.05
  done
  [[ -n "$window" ]] || session_fail "no window titled Varnelo appeared within 15 seconds of '$*'"
  wm_class=$(xprop -id "$window" WM_CLASS)
  sleep 0.3  # the first frame and the focus settle before the key
  xdotool key Escape
  code=0
  for _ in $(seq 100); do
    kill -0 "$session_tool_pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$session_tool_pid" 2>/dev/null; then
    session_fail "'$*' was still running 5 seconds after Esc"
  fi
  wait "$session_tool_pid" || code=$?
  session_tool_pid=
  [[ $code -eq 0 ]] || session_fail "'$*' ended with exit code $code after Esc instead of 0"
}

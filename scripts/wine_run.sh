#!/usr/bin/env bash
# Runs a program built for Windows under Wine, in a private prefix of the build tree, in a
# Chinese locale (GetACP() is 936) unless VARNELO_WINE_LOCALE names another: Wine takes each
# program's code page from its locale, so en_US.UTF-8 and C.UTF-8 give 1252, zh_TW.UTF-8 950
# and ja_JP.UTF-8 932, the systems of users elsewhere.
#
#   [VARNELO_WINE_LOCALE=xx_YY.UTF-8] scripts/wine_run.sh <wine dir> <program.exe> [arguments...]
#   scripts/wine_run.sh <wine dir> --start-server    a persistent wineserver for a test run
#   scripts/wine_run.sh <wine dir> --stop-server     ends that server, by its process id
#
# <wine dir> holds the prefix (prefix/), the locales (locale/, made with localedef when first
# asked for, so the machine's locales stay as they are) and the server's pid file. The prefix is made on first
# use; concurrent first uses wait for each other. Wine's own messages are silenced; the
# program's standard output and error, and its exit code, are passed through.
set -euo pipefail

[[ $# -ge 2 ]] || { echo "usage: wine_run.sh <wine dir> <program.exe> [args...]" >&2; exit 2; }
dir=$(mkdir -p "$1" && cd "$1" && pwd)
shift

export WINEPREFIX="$dir/prefix"
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer at prefix creation: the tool needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
export LOCPATH="$dir/locale"
unset LANGUAGE
# Given to Wine through env, not set in this shell, which has no such locale of its own. The
# prefix is made in zh_CN whatever the program's locale.
program_locale=${VARNELO_WINE_LOCALE:-zh_CN.UTF-8}
[[ $program_locale =~ ^(C|[a-z]{2,3}_[A-Z]{2})\.UTF-8$ ]] ||
  { echo "wine_run: VARNELO_WINE_LOCALE must be like en_US.UTF-8, not '$program_locale'" >&2; exit 2; }
locale=(env LC_ALL=zh_CN.UTF-8)

wine=$(command -v wine || true)
[[ -n "$wine" ]] || { echo "wine_run: wine is not installed (make test installs it)" >&2; exit 127; }

# Wine's own processes (the server, services.exe and the rest of a prefix's session) outlive
# the program that started them; they are started with no descriptor of ours, so no caller
# waits on a pipe they hold, and they are found by the prefix in their environment.
detached() { "$@" </dev/null >/dev/null 2>&1 9>&-; }
prefix_pids() {
  local p
  for p in /proc/[0-9]*; do
    { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
      echo "${p#/proc/}"
  done
  return 0
}

(
  flock 9
  for name in zh_CN.UTF-8 "$program_locale"; do
    # C.UTF-8 is the C library's own.
    [[ $name != C.UTF-8 && ! -d "$LOCPATH/$name" ]] || continue
    mkdir -p "$LOCPATH"
    localedef -i "${name%.UTF-8}" -f UTF-8 "$LOCPATH/$name" 2>/dev/null ||
      [[ -d "$LOCPATH/$name" ]] ||
      { echo "wine_run: cannot make the $name locale (package locales)" >&2; exit 1; }
  done
  if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    # Wine draws the windows' own frames and captions, as Windows does, instead of asking
    # a window manager for its decorations: the frame is part of what the tests look at.
    detached "${locale[@]}" DISPLAY= "$wine" reg add 'HKCU\Software\Wine\X11 Driver' \
      /v Decorated /t REG_SZ /d N /f
    detached timeout 120 wineserver -w
  fi
) 9>"$dir/.lock"

case $1 in
  --start-server)
    setsid wineserver -f -p </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/server.pid"
    # The session's services start now, detached, not inside the first test's output.
    detached "${locale[@]}" "$wine" wineboot
    exit 0
    ;;
  --stop-server)
    server=$(cat "$dir/server.pid" 2>/dev/null || true)
    rm -f "$dir/server.pid"
    detached timeout 20 wineserver -k || true
    for _ in $(seq 50); do
      [[ -n "$server" ]] && kill -0 "$server" 2>/dev/null || break
      sleep 0.1
    done
    # What survives the server (a process blocked where it cannot notice the loss) is ours
    # by its prefix: end it.
    pids=$(prefix_pids)
    [[ -z "$pids" ]] || kill -9 $pids 2>/dev/null || true
    exit 0
    ;;
esac

exec env LC_ALL="$program_locale" "$wine" "$@"

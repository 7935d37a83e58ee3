#!/usr/bin/env bash
# start|stop <prefix>: the environment Windows programs run in. Each prefix
# gets an Xvfb display of its own (the server picks a free number), a
# persistent wineserver and a prefix that is complete before start returns,
# so two runs on one machine never share a display or a prefix, and no test
# starts while Wine is still setting the prefix up.
#
# The display number and the X server's pid are kept in <prefix>.run/, where
# wine-run.sh finds them. Every long-lived process is detached from the
# caller's stdin/stdout/stderr: ctest waits for its pipes to close, and Wine's
# service processes would otherwise hold them open for ever.
set -u
action=$1
export WINEPREFIX=$2
. "$(dirname "$0")/wine-env.sh"
state="$WINEPREFIX.run"

display_alive() {
  [ -f "$state/display" ] && [ -n "$(cat "$state/display")" ] &&
    xdpyinfo -display ":$(cat "$state/display")" >/dev/null 2>&1
}

start_display() {
  mkdir -p "$state"
  rm -f "$state/display" "$state/xvfb.pid"
  # -displayfd: the server chooses an unused display number and writes it
  # once it accepts connections. The shell records its own pid and then
  # becomes the server, so the pid kept is the server's (setsid may fork, so
  # $! would not be).
  setsid sh -c 'echo $$ >"$1"; exec Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp' \
    sh "$state/xvfb.pid" 3>"$state/display" </dev/null >/dev/null 2>&1 &
  for _ in $(seq 1 200); do
    display_alive && break
    sleep 0.1
  done
  display_alive || { echo "Xvfb did not start"; stop_display; return 1; }
}

# Ends the X server this fixture started, and nothing else: the recorded pid
# must still be an Xvfb process (a pid is reused once its process is gone).
stop_display() {
  [ -f "$state/xvfb.pid" ] || return 0
  local pid; pid=$(cat "$state/xvfb.pid")
  [ -n "$pid" ] || return 0
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ] || return 0
  kill "$pid" 2>/dev/null
  for _ in $(seq 1 50); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = Xvfb ] || return 0
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null
}

case "$action" in
start)
  mkdir -p "$WINEPREFIX"
  display_alive || start_display || exit 1
  export DISPLAY=":$(cat "$state/display")"
  setsid "$KIV_WINESERVER" -p </dev/null >/dev/null 2>&1
  # -w: wait for wineboot. Without it setsid may fork and return at once, and
  # the first tests would race the prefix's set-up.
  setsid -w "$KIV_WINE" wineboot -i </dev/null >/dev/null 2>&1
  # The prefix's settings, in one regedit run: no crash debugger, no proxy
  # auto-detection, and a face with Chinese for the system's own dialogs
  # (wine-prefix.reg says why each is there). Importing again changes nothing.
  setsid -w "$KIV_WINE" regedit /S "Z:$(cd "$(dirname "$0")" && pwd)/wine-prefix.reg" </dev/null >/dev/null 2>&1
  echo "wine ready: prefix $WINEPREFIX display $DISPLAY"
  ;;
stop)
  # The prefix is the run's own: its server ends every Windows process of it.
  "$KIV_WINESERVER" -k </dev/null >/dev/null 2>&1
  stop_display
  rm -rf "$state"
  exit 0
  ;;
*)
  echo "usage: $0 start|stop <prefix>" >&2
  exit 2
  ;;
esac

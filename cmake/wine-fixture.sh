#!/usr/bin/env bash
# start|stop the environment Windows tests run in: an Xvfb display, a persistent
# wineserver and an initialised prefix. Every long-lived process is detached from
# the caller's stdin/stdout/stderr: ctest waits for its pipes to close, and Wine's
# service processes would otherwise hold them open for ever.
set -u
action=$1
export WINEPREFIX=$2
export DISPLAY=$3
. "$(dirname "$0")/wine-env.sh"
lock="/tmp/.X${DISPLAY#:}-lock"

case "$action" in
start)
  mkdir -p "$WINEPREFIX"
  if ! xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
    rm -f "$lock"
    setsid Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    for _ in $(seq 1 100); do
      xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 && break
      sleep 0.1
    done
  fi
  xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 || { echo "Xvfb did not start on $DISPLAY"; exit 1; }
  setsid "$KIV_WINESERVER" -p </dev/null >/dev/null 2>&1
  setsid "$KIV_WINE" wineboot -i </dev/null >/dev/null 2>&1
  echo "wine ready: prefix $WINEPREFIX display $DISPLAY"
  ;;
stop)
  "$KIV_WINESERVER" -k </dev/null >/dev/null 2>&1
  if [ -f "$lock" ]; then
    pid=$(tr -d ' ' <"$lock")
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  fi
  exit 0
  ;;
esac

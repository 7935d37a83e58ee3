#!/usr/bin/env bash
# start|stop the environment Windows tests run in: an Xvfb display, a persistent
# wineserver and an initialised prefix. Every long-lived process is detached from
# the caller's stdin/stdout/stderr: ctest waits for its pipes to close, and Wine's
# service processes would otherwise hold them open for ever.
set -u
action=$1
prefix=$2
display=$3
export WINEPREFIX="$prefix" DISPLAY="$display" WINEDEBUG=-all
# No browser or .NET runtime downloads during prefix creation.
export WINEDLLOVERRIDES="mscoree,mshtml="
lock="/tmp/.X${display#:}-lock"

case "$action" in
start)
  mkdir -p "$prefix"
  if ! xdpyinfo -display "$display" >/dev/null 2>&1; then
    rm -f "$lock"
    setsid Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    for _ in $(seq 1 100); do
      xdpyinfo -display "$display" >/dev/null 2>&1 && break
      sleep 0.1
    done
  fi
  setsid wineserver -p </dev/null >/dev/null 2>&1
  setsid wine wineboot -i </dev/null >/dev/null 2>&1
  # wineboot returns before its child services settle; wait until the server is idle.
  wineserver -w </dev/null >/dev/null 2>&1 &
  waiter=$!
  sleep 1; kill "$waiter" 2>/dev/null
  setsid wineserver -p </dev/null >/dev/null 2>&1
  xdpyinfo -display "$display" >/dev/null 2>&1 || { echo "Xvfb did not start on $display"; exit 1; }
  echo "wine ready: prefix $prefix display $display"
  ;;
stop)
  wineserver -k </dev/null >/dev/null 2>&1
  if [ -f "$lock" ]; then
    pid=$(tr -d ' ' <"$lock")
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  fi
  exit 0
  ;;
esac

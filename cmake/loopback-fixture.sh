#!/usr/bin/env bash
# start|stop <state dir>: the loopback HTTP and HTTPS server of the network
# tests (tests/support/loopback/loopback_server.py). start makes a self-signed
# certificate for 127.0.0.1 in the state directory, starts the server
# detached from the caller (ctest waits for its pipes otherwise) and returns
# once the server has written its two ports to <state dir>/ports.
set -u
action=$1
state=$2
here="$(cd "$(dirname "$0")" && pwd)"

stop_server() {
  if [ -f "$state/server.pid" ]; then
    pid=$(cat "$state/server.pid")
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -f "$state/server.pid"
  fi
  rm -f "$state/ports"
}

case "$action" in
start)
  mkdir -p "$state"
  stop_server
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
    -keyout "$state/key.pem" -out "$state/cert.pem" >/dev/null 2>&1 || { echo "openssl failed"; exit 1; }
  setsid python3 "$here/../tests/support/loopback/loopback_server.py" "$state" \
    </dev/null >"$state/server.log" 2>&1 &
  echo $! >"$state/server.pid"
  for _ in $(seq 1 300); do
    [ -s "$state/ports" ] && { echo "loopback server on ports $(cat "$state/ports")"; exit 0; }
    sleep 0.1
  done
  echo "the loopback server did not start:"; cat "$state/server.log"
  exit 1
  ;;
stop)
  stop_server
  exit 0
  ;;
*)
  echo "usage: $0 start|stop <state dir>" >&2
  exit 2
  ;;
esac

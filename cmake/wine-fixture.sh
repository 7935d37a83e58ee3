#!/usr/bin/env bash
# start|stop <prefix>...: the environments Windows programs run in.
# prepare <prefix>: a finished prefix, with nothing left running, for others
# to be copied from (itself a copy of KIV_WINE_TEMPLATE when that names a
# prepared prefix).
#
# Each prefix gets an Xvfb display of its own (the server picks a free
# number), a persistent wineserver and a prefix that is complete before start
# returns, so two runs on one machine never share a display or a prefix, and
# no test starts while Wine is still setting the prefix up. Several prefixes
# given to start are separate environments of one run (their programs share
# neither the pointer, the clipboard nor the screen).
#
# Creating a prefix is slow where 32-bit programs run through an emulator
# (Wine sets up the 32-bit side of the prefix with emulated programs, a
# couple of minutes), so a prefix is made once and copied: start copies a
# missing prefix from KIV_WINE_TEMPLATE when that names a prepared one, else
# from the first prefix it was given, which it makes when it has to. A copy
# shares the system directories' files with its source through hard links
# (Wine only reads them; the registry and the user's files are copied).
#
# The display number and the X server's pid are kept in <prefix>.run/, where
# wine-run.sh finds them. Every long-lived process is detached from the
# caller's stdin/stdout/stderr: ctest waits for its pipes to close, and Wine's
# service processes would otherwise hold them open for ever.
set -u
action=${1:-}
shift || true
. "$(dirname "$0")/wine-env.sh"
settings="Z:$(cd "$(dirname "$0")" && pwd)/wine-prefix.reg"

# use_prefix <prefix>: the prefix the functions below act on.
use_prefix() {
  export WINEPREFIX=$1
  state="$WINEPREFIX.run"
}

# A prefix that Wine has finished setting up, and whose server has written
# its registry out, carries this mark.
ready_mark=.kiv-ready
is_ready() { [ -f "$1/$ready_mark" ]; }

# The display this fixture started is up: its recorded server is still an Xvfb
# process and answers on the recorded number. A number alone is not enough: a
# state left behind by a run that ended names a display that another run's
# server may hold now, and that run ends it when it stops.
display_alive() {
  [ -f "$state/display" ] && [ -n "$(cat "$state/display")" ] && [ -f "$state/xvfb.pid" ] &&
    [ "$(cat "/proc/$(cat "$state/xvfb.pid")/comm" 2>/dev/null)" = Xvfb ] &&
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

# create_prefix: sets the current prefix up from scratch (or brings an
# unfinished one up to date) on its display, and waits for its server to
# write the registry out and end.
create_prefix() {
  mkdir -p "$WINEPREFIX"
  # -w: wait for wineboot. Without it setsid may fork and return at once.
  setsid -w "$KIV_WINE" wineboot -i </dev/null >/dev/null 2>&1
  timeout 120 "$KIV_WINESERVER" -w </dev/null >/dev/null 2>&1 || "$KIV_WINESERVER" -k </dev/null >/dev/null 2>&1
  touch "$WINEPREFIX/$ready_mark"
}

# clone_prefix <from> <to>: a copy of a prepared prefix, made under a
# temporary name and renamed when whole.
clone_prefix() {
  local from=$1 to=$2 windows=drive_c/windows part="$2.partial"
  rm -rf "$part"
  mkdir -p "$part"
  tar -C "$from" --exclude="./$windows/system32" --exclude="./$windows/syswow64" \
    --exclude="./$windows/winsxs" -cf - . | tar -C "$part" -xf - || return 1
  for dir in system32 syswow64 winsxs; do
    if [ -d "$from/$windows/$dir" ]; then cp -al "$from/$windows/$dir" "$part/$windows/" || return 1; fi
  done
  rm -rf "$to"
  mv "$part" "$to"
}

# start_prefix: the current prefix's display and persistent server, with the
# prefix brought up to date and given the settings.
start_prefix() {
  display_alive || start_display || return 1
  export DISPLAY=":$(cat "$state/display")"
  setsid "$KIV_WINESERVER" -p </dev/null >/dev/null 2>&1
  setsid -w "$KIV_WINE" wineboot -i </dev/null >/dev/null 2>&1
  # The prefix's settings, in one regedit run: no crash debugger, no proxy
  # auto-detection, and a face with Chinese for the system's own dialogs
  # (wine-prefix.reg says why each is there). Importing again changes nothing.
  setsid -w "$KIV_WINE" regedit /S "$settings" </dev/null >/dev/null 2>&1
  echo "wine ready: prefix $WINEPREFIX display $DISPLAY"
}

stop_prefix() {
  # The prefix is the run's own: its server ends every Windows process of it.
  "$KIV_WINESERVER" -k </dev/null >/dev/null 2>&1
  stop_display
  rm -rf "$state"
}

[ $# -gt 0 ] || action=usage
case "$action" in
prepare)
  use_prefix "$1"
  template=${KIV_WINE_TEMPLATE:-}
  if ! is_ready "$WINEPREFIX" && [ -n "$template" ] && [ "$template" != "$1" ] && is_ready "$template"; then
    clone_prefix "$template" "$WINEPREFIX" || echo "could not copy $template to $WINEPREFIX; setting it up anew"
  fi
  if ! is_ready "$WINEPREFIX"; then
    start_display || exit 1
    export DISPLAY=":$(cat "$state/display")"
    create_prefix
    stop_display
    rm -rf "$state"
  fi
  is_ready "$WINEPREFIX" && echo "wine prefix prepared: $WINEPREFIX"
  ;;
start)
  source_prefix=${KIV_WINE_TEMPLATE:-}
  if [ -z "$source_prefix" ] || ! is_ready "$source_prefix"; then source_prefix=$1; fi
  for prefix in "$@"; do
    use_prefix "$prefix"
    is_ready "$WINEPREFIX" && continue
    if [ "$prefix" != "$source_prefix" ] && is_ready "$source_prefix"; then
      clone_prefix "$source_prefix" "$WINEPREFIX" && continue
      echo "could not copy $source_prefix to $WINEPREFIX; setting it up anew"
    fi
    display_alive || start_display || exit 1
    export DISPLAY=":$(cat "$state/display")"
    create_prefix
  done
  for prefix in "$@"; do
    use_prefix "$prefix"
    start_prefix || exit 1
  done
  ;;
stop)
  for prefix in "$@"; do
    use_prefix "$prefix"
    stop_prefix
  done
  exit 0
  ;;
*)
  echo "usage: $0 start|stop <prefix>... | prepare <prefix>" >&2
  exit 2
  ;;
esac

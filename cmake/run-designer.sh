#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine if needed, builds the Windows programs and
# runs KivDesigner under Wine on a virtual display. A screenshot of the drawn
# window is written to build/<preset>/screenshot.png; the program runs until
# its window is closed (or for KIV_RUN_SECONDS seconds when set).
#
# Where 32-bit programs go through a user-mode emulator (cmake/machine-kind.sh
# decides, as for the test command), the x86-64 designer runs under 64-bit
# Wine and the 32-bit one is built behind it at low priority; KIV_EMULATED_32=0 runs the
# 32-bit one anyway, KIV_EMULATED_32=1 takes the x86-64 one on any machine.
# The command prints which it runs, how long the build took and when the
# first drawn frame appeared.
set -euo pipefail
cd "$(dirname "$0")/.."

bash cmake/setup-debian.sh
. cmake/machine-kind.sh
# Set-up done: from here the command's own time (build, Wine, first frame).
run_started_ms=$(date +%s%3N)

if [ "$kiv_emulated" = 1 ]; then
  preset=windows64
  echo "run: the x86-64 designer under 64-bit Wine (32-bit programs are emulated here; KIV_EMULATED_32=0 runs the 32-bit one)"
else
  preset=windows
  echo "run: the 32-bit designer under Wine"
fi

build_designer() {  # <preset> <label>
  local started=$SECONDS
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$(nproc)" --target KivDesigner
  echo "timing: build of the $2 designer $((SECONDS - started)) s"
}
build=build/$preset
# A prefix of its own: stopping the run ends every process of its prefix, and
# the tests' prefix may be in use at the same time. The fixture gives the
# prefix a display of its own.
prefix=$PWD/$build/wineprefix-run
fixture=""
shooter=""
builder=""
stop_run() {
  # A prefix still being set up: its script ends first, so that it starts no
  # Wine process after the stop below has ended them.
  if [ -n "$fixture" ]; then
    kill "$fixture" 2>/dev/null || true
    wait "$fixture" 2>/dev/null || true
  fi
  # The screenshot loop and the capture it may be running: held first, so it
  # starts nothing new while its children are ended.
  if [ -n "$shooter" ] && kill -STOP "$shooter" 2>/dev/null; then
    pkill -P "$shooter" 2>/dev/null || true
    kill "$shooter" 2>/dev/null || true
    kill -CONT "$shooter" 2>/dev/null || true
    wait "$shooter" 2>/dev/null || true
  fi
  if [ -n "$builder" ]; then kill -- "-$builder" 2>/dev/null || true; fi
  cmake/wine-fixture.sh stop "$prefix"
}
trap stop_run EXIT
trap 'exit 130' INT TERM

# A fresh prefix takes a minute or more to set up (three on a machine that
# emulates 32-bit programs): it is prepared while the designer builds.
mkdir -p "$build"
cmake/wine-fixture.sh start "$prefix" &
fixture=$!
if [ "$preset" = windows64 ]; then
  build_designer windows64 x86-64
else
  build_designer windows 32-bit
fi
if ! wait "$fixture"; then
  fixture=""
  echo "run: the Wine prefix could not be set up" >&2
  exit 1
fi
fixture=""

export WINEPREFIX=$prefix
export DISPLAY=":$(cat "$prefix.run/display")"
start_ms=$(date +%s%3N)
cmake/wine-run.sh "$build/bin/KivDesigner.exe" "$@" &
app=$!

# drawn <png>: whether the picture shows a drawn frame. A drawn frame
# (antialiased text, the theme's colours) has many colours; a display with
# nothing drawn, or a window mapped before its first frame, has one or two.
drawn() {
  local colours
  colours=$(convert "$1" -format %k info: 2>/dev/null || echo 0)
  [ "${colours:-0}" -gt 32 ]
}

# The screenshot kept is a capture that was itself checked, taken at least a
# second after the first drawn one: the window may be resized and presented
# again after its first frame, and a capture caught in between is blank. The
# first drawn capture gives the start-up time.
(
  shot="$build/screenshot.png"
  rm -f "$shot"
  first=""
  for _ in $(seq 1 1200); do
    if xwininfo -root -tree 2>/dev/null | grep -q 'KIV'; then
      import -window root "$shot.tmp.png" 2>/dev/null || true
      if drawn "$shot.tmp.png"; then
        if [ -z "$first" ]; then
          first=$(( $(date +%s%3N) - start_ms ))
          echo "timing: start to first drawn frame $((first / 1000)).$(printf '%03d' $((first % 1000))) s"
          whole=$(( $(date +%s%3N) - run_started_ms ))
          echo "timing: build and start to first drawn frame $((whole / 1000)).$(printf '%03d' $((whole % 1000))) s (set-up excluded)"
        else
          mv "$shot.tmp.png" "$shot"
          echo "screenshot: $shot"
          break
        fi
        sleep 1
        continue
      fi
    fi
    sleep 0.25
  done
  rm -f "$shot.tmp.png"
) &
shooter=$!

# Where the x86-64 designer runs, the 32-bit one is built behind it at the
# lowest priority, so the designer is not held up by a build it does not use;
# the command waits for that build before it ends.
builder=""
if [ "$preset" = windows64 ]; then
  # A session of its own, so that stopping the command ends the whole build.
  setsid nice -n 19 bash -c "$(declare -f build_designer); build_designer windows 32-bit" \
    > build/designer-32-bit-build.log 2>&1 &
  builder=$!
fi

if [ -n "${KIV_RUN_SECONDS:-}" ]; then
  sleep "$KIV_RUN_SECONDS"
  kill "$app" 2>/dev/null || true
fi
wait "$app" || true
if [ -n "$builder" ]; then
  echo "run: waiting for the 32-bit designer's build (build/designer-32-bit-build.log)"
  if wait "$builder"; then echo "run: 32-bit designer built"; else echo "run: the 32-bit designer's build failed"; fi
  builder=""
fi

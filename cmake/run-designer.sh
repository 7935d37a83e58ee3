#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine if needed, builds the Windows programs and
# runs KivDesigner under Wine on a virtual display. A screenshot of the display
# is written to build/windows/screenshot.png once the window is up; the program
# runs until its window is closed (or for KIV_RUN_SECONDS seconds when set).
set -euo pipefail
cd "$(dirname "$0")/.."

bash cmake/setup-debian.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target KivDesigner

build=build/windows
# A prefix of its own: stopping the run ends every process of its prefix, and
# the tests' prefix may be in use at the same time.
prefix=$PWD/$build/wineprefix-run
display=${KIV_RUN_DISPLAY:-:48}
cmake/wine-fixture.sh start "$prefix" "$display"
trap 'cmake/wine-fixture.sh stop "$prefix" "$display"' EXIT

export WINEPREFIX=$prefix DISPLAY=$display
cmake/wine-run.sh "$build/bin/KivDesigner.exe" "$@" &
app=$!

# Take the screenshot once the designer's window is mapped.
(
  for _ in $(seq 1 600); do
    if xwininfo -root -tree 2>/dev/null | grep -q 'KIV'; then
      sleep 3
      import -window root "$build/screenshot.png" && echo "screenshot: $build/screenshot.png"
      break
    fi
    sleep 1
  done
) &

if [ -n "${KIV_RUN_SECONDS:-}" ]; then
  sleep "$KIV_RUN_SECONDS"
  kill "$app" 2>/dev/null || true
fi
wait "$app" || true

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
# the tests' prefix may be in use at the same time. The fixture gives the
# prefix a display of its own.
prefix=$PWD/$build/wineprefix-run
cmake/wine-fixture.sh start "$prefix"
trap 'cmake/wine-fixture.sh stop "$prefix"' EXIT

export WINEPREFIX=$prefix
export DISPLAY=":$(cat "$prefix.run/display")"
cmake/wine-run.sh "$build/bin/KivDesigner.exe" "$@" &
app=$!

# The screenshot is taken once the designer's window has drawn its first
# frame: the window is mapped before anything is drawn into it, and on a slow
# machine a fixed delay catches a black picture. A drawn frame (antialiased
# text, the theme's colours) has many colours; an undrawn display has one.
(
  shot="$build/screenshot.png"
  for _ in $(seq 1 600); do
    if xwininfo -root -tree 2>/dev/null | grep -q 'KIV'; then
      import -window root "$shot.tmp.png" 2>/dev/null || true
      colours=$(convert "$shot.tmp.png" -format %k info: 2>/dev/null || echo 0)
      if [ "${colours:-0}" -gt 32 ]; then
        # One more second for the frames that follow the first.
        sleep 1
        import -window root "$shot.tmp.png" && mv "$shot.tmp.png" "$shot" && echo "screenshot: $shot"
        break
      fi
    fi
    sleep 1
  done
) &

if [ -n "${KIV_RUN_SECONDS:-}" ]; then
  sleep "$KIV_RUN_SECONDS"
  kill "$app" 2>/dev/null || true
fi
wait "$app" || true

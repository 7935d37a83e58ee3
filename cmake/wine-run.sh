#!/usr/bin/env bash
# Runs a Windows program under Wine in WINEPREFIX, on the display that
# wine-fixture.sh started for that prefix.
. "$(dirname "$0")/wine-env.sh"
if [ -n "${WINEPREFIX:-}" ] && [ -f "$WINEPREFIX.run/display" ]; then
  export DISPLAY=":$(cat "$WINEPREFIX.run/display")"
fi
exec "$KIV_WINE" "$@"

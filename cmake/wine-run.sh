#!/usr/bin/env bash
# Runs a Windows program under Wine. The test fixture has already started the
# display and a persistent wineserver for WINEPREFIX.
. "$(dirname "$0")/wine-env.sh"
exec "$KIV_WINE" "$@"

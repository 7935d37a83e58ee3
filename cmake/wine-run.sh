#!/usr/bin/env bash
# Runs a Windows program under Wine. The test fixture has already started the
# display and a persistent wineserver for WINEPREFIX, so this starts quickly.
: "${WINEDEBUG:=-all}"
export WINEDEBUG
exec wine "$@"

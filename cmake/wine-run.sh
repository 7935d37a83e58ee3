#!/usr/bin/env bash
# Runs a Windows program under Wine in WINEPREFIX, on the display that
# wine-fixture.sh started for that prefix.
#
# The program runs in the process this script becomes, so that whoever
# started it sees its own exit code, or the signal that ended it. A 32-bit
# program therefore runs in the 32-bit loader: the 64-bit one would start it
# as a second process behind start.exe, which passes on only an exit code,
# and one of 0 for a program killed by a signal.
. "$(dirname "$0")/wine-env.sh"
if [ -n "${WINEPREFIX:-}" ] && [ -f "$WINEPREFIX.run/display" ]; then
  export DISPLAY=":$(cat "$WINEPREFIX.run/display")"
fi

# is_32_bit_program <file>: the file is a PE image for x86 (machine 0x014c).
is_32_bit_program() {
  [ -f "$1" ] || return 1
  local header
  header=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
  [ -n "$header" ] && [ "$(od -An -tx2 -j$((header + 4)) -N2 "$1" 2>/dev/null | tr -d ' ')" = 014c ]
}

loader=$KIV_WINE
if [ -n "$KIV_WINE32" ] && is_32_bit_program "${1:-}"; then loader=$KIV_WINE32; fi
exec "$loader" "$@"

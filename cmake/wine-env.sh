# Sourced by the Wine scripts: picks the Wine loader and server.
#
# The prefix, its services and the server are 64-bit wherever the 64-bit Wine
# is installed: they start natively even on a kernel that cannot execute 32-bit
# Linux programs, where only the 32-bit test process itself then runs through a
# user-mode emulator (see setup-debian.sh).
if [ -x /usr/lib/wine/wine64 ] && [ -x /usr/lib/wine/wineserver64 ]; then
  export WINELOADER=/usr/lib/wine/wine64
  export WINESERVER=/usr/lib/wine/wineserver64
  KIV_WINE=/usr/lib/wine/wine64
  KIV_WINESERVER=/usr/lib/wine/wineserver64
else
  KIV_WINE=wine
  KIV_WINESERVER=wineserver
fi
# The 32-bit loader, where it is installed beside the 64-bit one: it runs a
# 32-bit program in its own process (see wine-run.sh).
KIV_WINE32=""
if [ "$KIV_WINE" != wine ] && [ -x /usr/lib/wine/wine ]; then KIV_WINE32=/usr/lib/wine/wine; fi
: "${WINEDEBUG:=-all}"
export WINEDEBUG
# No browser or .NET runtime downloads when a prefix is created.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

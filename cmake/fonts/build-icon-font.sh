#!/bin/sh
# Regenerates assets/icon-font/KivIcons.ttf from the pinned version of the
# MIT-licensed SVG icon package (npm) with Debian's fontTools (python3-fonttools,
# hence Debian's own interpreter). The icon set's copyright notice and licence,
# from LICENSE beside the font, go into the font's name table. The font is
# committed; the build does not run this.
set -eu
PACKAGE="@fluentui/svg-icons@1.1.343"
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm install --silent --no-audit --no-fund --prefix "$work" "$PACKAGE" >/dev/null)
/usr/bin/python3 "$here/build-icon-font.py" "$work/node_modules/@fluentui/svg-icons/icons" \
  "$root/assets/icon-font/LICENSE" "$root/assets/icon-font/KivIcons.ttf"

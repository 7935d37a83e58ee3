#!/usr/bin/env bash
# renew-gallery.sh: renews the reference pictures of the gallery of everyday
# scenes (tests/data/gallery/). It builds the x86-64 Windows tree and the
# gallery's test program, runs the gallery once with KIV_GALLERY_RENEW=1,
# which writes every scene that no longer matches its reference (or has
# none) as its new reference, and prints the scenes it renewed and what git
# sees changed. Look at each renewed picture before committing it, and say
# in the commit what changed in it and why.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=windows64
log="build/$preset/renew-gallery.log"

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"${KIV_BUILD_JOBS:-4}" --target win_gallery
set +e
KIV_GALLERY_RENEW=1 ctest --preset "$preset" -R '^win_gallery$' -V >"$log" 2>&1
status=$?
set -e
grep -o 'renewed .*' "$log" || echo "no scene changed"
if [ "$status" -ne 0 ]; then
  echo "renew-gallery: the gallery failed besides its pictures (see $log)" >&2
fi
git status --short -- tests/data/gallery
exit "$status"

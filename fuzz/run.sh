#!/usr/bin/env bash
# Builds the fuzz targets with the `fuzz` preset and runs each for a bounded
# time. Exits non-zero when a target crashes, leaks, hits undefined behaviour
# or breaks one of its checks.
#
#   fuzz/run.sh [seconds per target, default 60] [build directory]
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${2:-$root/build/fuzz}"

cmake --preset fuzz -S "$root" -B "$build" >/dev/null
cmake --build "$build" >/dev/null

status=0
for target in "$build"/bin/*_fuzz; do
  [ -x "$target" ] || continue
  name="$(basename "$target" _fuzz)"
  # Seeds of document_reader_fuzz are in fuzz/corpus/document, and so on.
  seeds="$root/fuzz/corpus/${name%%_*}"
  [ -d "$seeds" ] || { echo "no seed corpus $seeds" >&2; exit 1; }
  # Work on a copy so that new inputs do not land in the checked-in seeds.
  work="$(mktemp -d)"
  artifacts="$build/artifacts/$name/"
  mkdir -p "$artifacts"
  cp -r "$seeds"/. "$work"/
  # Tokens for document_reader_fuzz are in fuzz/document.dict, and so on.
  dict=()
  [ -f "$root/fuzz/${name%%_*}.dict" ] && dict=(-dict="$root/fuzz/${name%%_*}.dict")
  echo "fuzzing $name for ${seconds}s"
  if ! "$target" "$work" "${dict[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
        -artifact_prefix="$artifacts" -print_final_stats=1 2>"$build/$name.log"; then
    echo "FAILED: $name (log: $build/$name.log, inputs: $artifacts)" >&2
    tail -n 40 "$build/$name.log" >&2
    status=1
  else
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$build/$name.log" || true
  fi
  rm -rf "$work"
done
exit "$status"

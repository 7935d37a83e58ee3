#!/usr/bin/env bash
# Builds the fuzz targets with the `fuzz` preset and runs each for a bounded
# time, as many at once as there are cores (each runs on one). Exits non-zero
# when a target crashes, leaks, hits undefined behaviour or breaks one of its
# checks.
#
#   fuzz/run.sh [seconds per target, default 60] [build directory]
# KIV_UNITY_BUILD=ON (cmake/KivUnity.cmake) compiles the code under test in
# batches, as the test command's one-off runs do.
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${2:-$root/build/fuzz}"
jobs="${KIV_JOBS:-$(nproc)}"

cmake --preset fuzz -S "$root" -B "$build" -DKIV_UNITY_BUILD="${KIV_UNITY_BUILD:-OFF}" >/dev/null
cmake --build "$build" >/dev/null

# fuzz_one <target>: one bounded run; its report goes to <build>/<name>.report,
# printed once every run has ended.
fuzz_one() {
  local target=$1 name seeds work artifacts dict
  name="$(basename "$target" _fuzz)"
  # Seeds of document_reader_fuzz are in fuzz/corpus/document, and so on.
  seeds="$root/fuzz/corpus/${name%%_*}"
  [ -d "$seeds" ] || { echo "no seed corpus $seeds"; return 1; }
  # Work on a copy so that new inputs do not land in the checked-in seeds.
  work="$(mktemp -d)"
  artifacts="$build/artifacts/$name/"
  mkdir -p "$artifacts"
  cp -r "$seeds"/. "$work"/
  # Tokens for document_reader_fuzz are in fuzz/document.dict, and so on.
  dict=()
  [ -f "$root/fuzz/${name%%_*}.dict" ] && dict=(-dict="$root/fuzz/${name%%_*}.dict")
  if ! "$target" "$work" "${dict[@]}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
        -artifact_prefix="$artifacts" -print_final_stats=1 2>"$build/$name.log"; then
    echo "FAILED: $name (log: $build/$name.log, inputs: $artifacts)"
    tail -n 40 "$build/$name.log"
    rm -rf "$work"
    return 1
  else
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' "$build/$name.log" || true
  fi
  rm -rf "$work"
}

status=0
names=()
pids=()
for target in "$build"/bin/*_fuzz; do
  [ -x "$target" ] || continue
  # At most $jobs at once: wait for the oldest before starting another.
  if [ "${#pids[@]}" -ge "$jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
  name="$(basename "$target" _fuzz)"
  echo "fuzzing $name for ${seconds}s"
  names+=("$name")
  fuzz_one "$target" >"$build/$name.report" 2>&1 &
  pids+=("$!")
done
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
for name in "${names[@]}"; do
  echo "$name:"
  cat "$build/$name.report"
done
exit "$status"

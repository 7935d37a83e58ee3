#!/usr/bin/env bash
# stress-windows.sh N [ctest arguments...]: runs the Windows test suite,
# already built, N times while a busy loop runs on every core, and reports
# each failing run with the output of its failing programs. Arguments after N
# go to ctest (-R win_loop runs one program N times). The suite is the one test-all.sh runs on
# this machine (cmake/machine-kind.sh): the 32-bit build, or the x86-64 build
# where 32-bit programs are emulated. Each run's whole log is kept in
# build/<preset>/stress/. It ends by saying how many runs failed and which;
# its exit status is 0 when every run passed and 1 when any failed (the count
# itself would wrap at 256 and read as a pass).
set -u
cd "$(dirname "$0")/.." || exit 2
runs=${1:-}
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: cmake/stress-windows.sh N [ctest arguments...]   (N runs of the Windows suite, N >= 1)" >&2
  exit 2
fi
shift

. cmake/machine-kind.sh
preset=windows
if [ "$kiv_emulated" = 1 ]; then preset=windows64; fi
if [ ! -f "build/$preset/CTestTestfile.cmake" ]; then
  echo "stress: build/$preset is not built; run cmake --preset $preset && cmake --build --preset $preset" >&2
  exit 2
fi
logs="build/$preset/stress"
mkdir -p "$logs"

# The busy loops are this script's own children, ended by their ids however
# the script ends.
busy=()
stop_busy() {
  if [ "${#busy[@]}" -gt 0 ]; then
    kill "${busy[@]}" 2>/dev/null
    wait "${busy[@]}" 2>/dev/null
    busy=()
  fi
}
trap stop_busy EXIT
trap 'exit 130' INT TERM HUP
cores=$(nproc)
for _ in $(seq "$cores"); do
  (while :; do :; done) &
  busy+=($!)
done
echo "stress: $runs run(s) of the $preset suite with $cores busy loops"

failed=()
for run in $(seq "$runs"); do
  log="$logs/run-$run.log"
  started=$SECONDS
  if ctest --preset "$preset" --output-on-failure "$@" >"$log" 2>&1; then
    echo "stress: run $run of $runs passed ($((SECONDS - started)) s)"
  else
    failed+=("$run")
    echo "stress: run $run of $runs FAILED ($((SECONDS - started)) s); its output ($log):"
    sed "s/^/  run $run | /" "$log"
  fi
done

stop_busy
if [ "${#failed[@]}" = 0 ]; then
  echo "stress: all $runs runs passed"
  exit 0
fi

echo "stress: ${#failed[@]} of $runs runs failed: run ${failed[*]}"
for run in "${failed[@]}"; do
  echo "  run $run: $(grep -E '^[[:space:]]*[0-9]+ - ' "$logs/run-$run.log" | sed 's/^[[:space:]]*//' | paste -sd ';' -)"
done
exit 1

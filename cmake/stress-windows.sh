#!/usr/bin/env bash
# stress-windows.sh [--cores N [--first-core K] [--loops M]] [--build DIR] RUNS [ctest arguments...]:
# runs the Windows test suite, already built, RUNS times under load, and
# reports each failing run with the output of its failing programs. Arguments
# after RUNS go to ctest (-R '^win_loop$' runs one program RUNS times).
#
# The load, by default: one busy loop on every core, and the suite free to use
# every core. With --cores N the whole ctest invocation is pinned to N cores
# (K to K+N-1, K = 0 unless --first-core says otherwise) with taskset, and
# with it everything it starts: the test programs, their Wine processes, and
# the wineservers and X servers the Wine fixture starts; M busy loops (1 unless
# --loops says otherwise) run on each of those cores, pinned there too. So a
# program competes for its cores with the fixture's servers, the other
# programs and the loops, as on a small CI machine that is busy, e.g.
#   cmake/stress-windows.sh --cores 2 --loops 2 30 -R '^win_overlays$'
# Two invocations may run at once only with different build trees (--build)
# and cores that do not overlap (--first-core).
#
# The suite is the one test-all.sh runs on this machine (cmake/machine-kind.sh):
# the 32-bit build, or the x86-64 build where 32-bit programs are emulated;
# --build DIR runs the tests of another build tree of the same kind instead.
# Each run's whole log is kept in <build tree>/stress/. It ends by saying how
# many runs failed and which, with the failing tests of each, and how many
# test programs the runner (cmake/wine-test.sh) started a second time, in
# which runs, because their first start left no start mark (the lines it
# leaves in the tree's test-restarts.log, kept as run-<n>.restarts beside the
# run's log): a second start that passed shows nowhere else. Its exit status
# is 0 when every run passed and 1 when any failed (the count itself would
# wrap at 256 and read as a pass).
set -u
cd "$(dirname "$0")/.." || exit 2
usage() {
  echo "usage: cmake/stress-windows.sh [--cores N [--first-core K] [--loops M]] [--build DIR] RUNS [ctest arguments...]" >&2
  echo "  RUNS >= 1 runs of the Windows suite; N cores from K (default 0) with M busy loops each (default 1)" >&2
  exit 2
}
count_option() {  # count_option <name> <value> <minimum>: a whole number, at least <minimum>
  [[ "$2" =~ ^[0-9]+$ ]] && [ "$2" -ge "$3" ] || { echo "stress: $1 takes a number >= $3, not '$2'" >&2; usage; }
}
pin_cores="" first_core=0 loops="" tree=""
while [ $# -gt 0 ]; do
  case "$1" in
  --cores) [ $# -ge 2 ] || usage; count_option --cores "$2" 1; pin_cores=$2; shift 2 ;;
  --first-core) [ $# -ge 2 ] || usage; count_option --first-core "$2" 0; first_core=$2; shift 2 ;;
  --loops) [ $# -ge 2 ] || usage; count_option --loops "$2" 0; loops=$2; shift 2 ;;
  --build) [ $# -ge 2 ] || usage; tree=$2; shift 2 ;;
  *) break ;;
  esac
done
runs=${1:-}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || usage
shift
if [ -z "$pin_cores" ] && { [ -n "$loops" ] || [ "$first_core" != 0 ]; }; then
  echo "stress: --loops and --first-core go with --cores" >&2
  usage
fi

. cmake/machine-kind.sh
preset=windows
if [ "$kiv_emulated" = 1 ]; then preset=windows64; fi
if [ -z "$tree" ]; then
  tree="build/$preset"
  run_tests=(ctest --preset "$preset" --output-on-failure)
else
  # The preset's settings, for a tree the preset does not name.
  run_tests=(ctest --test-dir "$tree" --output-on-failure -j 8 --timeout 900)
fi
if [ ! -f "$tree/CTestTestfile.cmake" ]; then
  echo "stress: $tree is not built; run cmake --preset $preset && cmake --build --preset $preset" >&2
  exit 2
fi
logs="$tree/stress"
mkdir -p "$logs"

cores=()
if [ -n "$pin_cores" ]; then
  available=$(nproc --all)
  if [ $((first_core + pin_cores)) -gt "$available" ]; then
    echo "stress: cores $first_core to $((first_core + pin_cores - 1)) asked for, this machine has $available" >&2
    exit 2
  fi
  for core in $(seq "$first_core" $((first_core + pin_cores - 1))); do cores+=("$core"); done
  core_list=$(IFS=,; echo "${cores[*]}")
  run_tests=(taskset -c "$core_list" "${run_tests[@]}")
  loops=${loops:-1}
fi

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
if [ -n "$pin_cores" ]; then
  for core in "${cores[@]}"; do
    for _ in $(seq 1 "$loops"); do
      # taskset becomes the loop's shell, so the id kept is the loop's.
      taskset -c "$core" bash -c 'while :; do :; done' &
      busy+=($!)
    done
  done
  echo "stress: $runs run(s) of the tests of $tree pinned to cores $core_list with $loops busy loop(s) on each"
else
  for _ in $(seq "$(nproc)"); do
    (while :; do :; done) &
    busy+=($!)
  done
  echo "stress: $runs run(s) of the tests of $tree with $(nproc) busy loops"
fi

failed=()
restarted_runs=() restarts=0
restarts_file="$tree/test-restarts.log"
for run in $(seq "$runs"); do
  log="$logs/run-$run.log"
  rm -f "$restarts_file" "$logs/run-$run.restarts"
  started=$SECONDS
  if "${run_tests[@]}" "$@" >"$log" 2>&1; then
    verdict=passed
  else
    verdict=FAILED
    failed+=("$run")
  fi
  restarted=""
  if [ -s "$restarts_file" ]; then
    mv "$restarts_file" "$logs/run-$run.restarts"
    restarted_runs+=("$run")
    restarts=$((restarts + $(wc -l <"$logs/run-$run.restarts")))
    restarted="; started a second time: $(sed 's/^restarted: \([^ ]*\).*/\1/' "$logs/run-$run.restarts" | paste -sd ' ' -)"
  fi
  if [ "$verdict" = passed ]; then
    echo "stress: run $run of $runs passed ($((SECONDS - started)) s)$restarted"
  else
    echo "stress: run $run of $runs FAILED ($((SECONDS - started)) s)$restarted; its output ($log):"
    sed "s/^/  run $run | /" "$log"
  fi
done

stop_busy
if [ "$restarts" = 0 ]; then
  echo "stress: no test program was started a second time"
else
  echo "stress: $restarts second start(s) of a test program whose first start left no start mark, in ${#restarted_runs[@]} of $runs runs: run ${restarted_runs[*]}"
  for run in "${restarted_runs[@]}"; do sed "s/^/  run $run: /" "$logs/run-$run.restarts"; done
fi
if [ "${#failed[@]}" = 0 ]; then
  echo "stress: all $runs runs passed"
  exit 0
fi

echo "stress: ${#failed[@]} of $runs runs failed: run ${failed[*]}"
for run in "${failed[@]}"; do
  echo "  run $run: $(grep -E '^[[:space:]]*[0-9]+ - ' "$logs/run-$run.log" | sed 's/^[[:space:]]*//' | paste -sd ';' -)"
  # The failing test cases the programs named, and how a program ended when
  # the runner says more than its exit code.
  grep -E '^\[  FAILED  \] [A-Za-z_]|^wine-test: ' "$logs/run-$run.log" | sort -u | sed 's/^/    /'
done
exit 1

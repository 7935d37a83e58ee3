#!/usr/bin/env bash
# Runs one GoogleTest program under Wine (through wine-run.sh), as CTest runs
# every Windows test program, and says how it ended when that was not the
# plain pass or fail its tests report: killed by a signal, or an exit code
# that contradicts its results or comes before they were written. The results
# file (GoogleTest's JSON report, written once every test has run) tells
# whether the tests had finished and how many passed. The program's exit code
# or signal is passed on unchanged, so CTest classes the run as before, with
# one exception: a SIGKILL that came once the results were complete (see below)
# counts by the results.
set -u
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$1")

results_dir=$(mktemp -d "${TMPDIR:-/tmp}/kiv-test.XXXXXX")
results="$results_dir/results.json"
started=$SECONDS

# The program sees the file through the drive the prefix maps to the root of
# the file system. It dies with this script: CTest's time-out kills only the
# process it started, and Wine would otherwise run on unseen.
GTEST_OUTPUT="json:Z:$results" setpriv --pdeathsig KILL -- "$here/wine-run.sh" "$@" &
program=$!
wait "$program"
status=$?
elapsed=$((SECONDS - started))

# How far the tests got, from the results file: its counts, only when the
# whole file was written and reads as JSON.
counts=$(python3 -c '
import json, sys
try:
    with open(sys.argv[1]) as f:
        r = json.load(f)
    print(int(r["tests"]), int(r["failures"]))
except Exception:
    pass
' "$results" 2>/dev/null)
tests=${counts% *}
failures=${counts#* }
if [ -z "$tests" ]; then
  progress="before its tests finished (its results are missing or incomplete)"
elif [ "${failures:-0}" = 0 ]; then
  progress="after its $tests tests had finished and passed"
else
  progress="after its $tests tests had finished, $failures of them failing"
fi
rm -rf "$results_dir"

say() { echo "wine-test: $name $1 after ${elapsed} s, $progress." >&2; }

# The shell reports a program ended by signal N as 128+N; Wine passes a
# Windows exit code on as its low byte, and the test programs end with 0, 1
# or 3.
if [ "$status" -gt 128 ] && signal=$(kill -l "$((status - 128))" 2>/dev/null); then
  say "was killed by signal $((status - 128)) (SIG$signal)"
  if [ "$signal" = KILL ]; then
    # It comes from the kernel's out-of-memory killer or from another
    # process. The Wine server sends it to a process once every Windows
    # thread of it has ended (ended there, terminated from elsewhere, or at
    # the server's shutdown) and its Unix process has not gone a second
    # later, which a loaded machine can cause after a normal end. CTest's
    # time-out sends it to this script, which then takes the program with it,
    # and CTest reports a time-out.
    out_of_memory=unknown
    if log=$(dmesg 2>/dev/null); then
      if grep -q "Killed process $program " <<<"$log"; then
        out_of_memory=yes
        echo "wine-test: the kernel log records that the out-of-memory killer ended process $program." >&2
      else
        out_of_memory=no
        echo "wine-test: the kernel log records no out-of-memory kill of process $program: another process sent the signal." >&2
      fi
    else
      echo "wine-test: the kernel log cannot be read here, so whether memory ran out is not known." >&2
    fi
    # Every test had run and its results were written, so the program's
    # Windows side had done its work; the kill only cut short its Unix
    # process's exit. The run counts by its results, as its own exit code
    # would have.
    if [ -n "$tests" ] && [ "$out_of_memory" != yes ]; then
      if [ "${failures:-0}" = 0 ]; then
        echo "wine-test: $name counts as passed: its results were complete when the kill came." >&2
        exit 0
      fi
      exit 1
    fi
  fi
  # End the same way, so that CTest reports the signal.
  trap - "$signal"
  kill -s "$signal" $$
  exit "$status"
fi
if [ "$status" != 0 ] && { [ -z "$tests" ] || [ "${failures:-0}" = 0 ]; }; then
  say "ended with exit code $status"
fi
exit "$status"

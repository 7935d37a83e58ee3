#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine if needed, then builds and runs every test:
# the platform-neutral code natively under AddressSanitizer/UBSan, the Windows
# build under Wine, and a bounded fuzzing run of the fuzz targets.
#
# Which Windows suite runs depends on the machine, and is printed:
# - where the kernel executes 32-bit programs, the 32-bit build's whole suite
#   runs under Wine (set KIV_TEST_WINDOWS64=1 to run the x86-64 suite as well);
# - where 32-bit programs go through a user-mode emulator (slow, and unreliable
#   with threads), the whole suite runs on the x86-64 build under 64-bit Wine,
#   and the 32-bit stage builds only what it runs (the DLL, the designer and
#   win_abi), compiles every other 32-bit source for errors only, and runs the
#   binary-interface checks that need the 32-bit build,
#   in one single-threaded program (win_abi) that opens no library window and
#   starts no worker thread of the library, both of which bring the emulated
#   process down.
# KIV_EMULATED_32=1 takes the second way on any machine, KIV_EMULATED_32=0
# the first (cmake/machine-kind.sh decides, for the run command as well); it
# only chooses the way, the test programs never read it.
#
# KIV_CI_LEAN=1 (set by .ci/run) keeps a one-off run small: no compiler
# cache, Windows objects without debug information, the test code (not the
# code under test) compiled without optimisation, the sources compiled in
# batches (cmake/KivUnity.cmake; not those of a 32-bit build whose whole suite
# runs), and each build tree removed once its stage has passed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash cmake/setup-debian.sh

jobs=$(nproc)
started=$SECONDS
stage() { echo "== $1 ($((SECONDS - started)) s, $(df -h --output=avail . | tail -1 | tr -d ' ') free)"; }

lean=${KIV_CI_LEAN:-0}
windows_args=()
# In a lean run the builds compile their sources in batches
# (cmake/KivUnity.cmake), except the 32-bit build whose whole suite runs: its
# floating point runs on the x87 unit, where what a batch lets the compiler
# inline across sources can move a result's last bit, so its suite runs on
# code compiled source by source, as it ships. The emulated 32-bit stage runs
# only the binary-interface checks, and its syntax check still takes each
# test source on its own. Said either way, so that a tree left by a lean run
# that failed builds source by source again in a developer's run.
batched=OFF
if [ "$lean" = 1 ]; then
  export CCACHE_DISABLE=1
  windows_args=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG"
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DKIV_TEST_CODE_FLAGS=-O0)
  batched=ON
fi
# drop_tree <preset>: in a lean run, the build tree of a stage that passed.
drop_tree() { if [ "$lean" = 1 ]; then rm -rf "build/$1"; fi; }

. cmake/machine-kind.sh
emulated=$kiv_emulated
# Only the emulated stage below tells a test program that it runs through the
# emulator: one left set in the caller's shell would thin out every suite.
unset KIV_TEST_UNDER_EMULATOR

# Wine prefixes are copied from one made here, in the background while the
# native stage runs: setting a prefix up takes a few minutes where 32-bit
# programs run through the emulator, and each Windows stage needs its own.
template_dir=$PWD/build/wine-template
rm -rf "$template_dir"
mkdir -p "$template_dir"
bash cmake/wine-fixture.sh prepare "$template_dir/prefix" >"$template_dir/prepare.log" 2>&1 &
template_job=$!
# use_template: waits for that prefix and has the Windows stages' fixtures
# copy it (without it, they set their prefixes up themselves).
use_template() {
  [ -n "$template_job" ] || return 0
  if wait "$template_job"; then
    export KIV_WINE_TEMPLATE=$template_dir/prefix
  else
    echo "   the prefix to copy was not made (see $template_dir/prepare.log); the fixtures make their own"
  fi
  template_job=""
}

stage "native: build and test (sanitizers)"
cmake --preset native -DKIV_UNITY_BUILD=$batched >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"
drop_tree native

# run_windows_tests <preset> [ctest arguments...]: runs a stage's Windows
# tests, then lists, whether they passed or not, every program the runner
# (cmake/wine-test.sh) started a second time because its first start left no
# start mark (Wine's start of the process failed; the program's own log has
# Wine's output), from the lines the runner left in the tree's
# test-restarts.log; a second start that passed shows nowhere else.
run_windows_tests() {
  local preset=$1; shift
  local restarts="build/$preset/test-restarts.log" status=0
  rm -f "$restarts"
  ctest --preset "$preset" "$@" || status=$?
  if [ -s "$restarts" ]; then
    echo "   test programs the runner started a second time (their first start left no start mark):"
    sed 's/^/   /' "$restarts"
  else
    echo "   no test program was started a second time"
  fi
  return "$status"
}

windows_suite() {  # <preset> [ctest arguments...]
  local preset=$1; shift
  local batches=OFF
  if [ "$preset" = windows64 ]; then batches=$batched; fi
  cmake --preset "$preset" "${windows_args[@]}" -DKIV_UNITY_BUILD=$batches >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  use_template
  run_windows_tests "$preset" -j "$jobs" "$@"
  drop_tree "$preset"
}

# The 32-bit stage of the emulated way: only what it runs is built (the DLL,
# the designer and the interface-check program), so that the stage fits a
# small machine; every other 32-bit source (the test programs, benchmarks and
# the smoke program) is still compiled for errors only, so that an error only
# the 32-bit target sees (a calling convention, a pointer size) fails here too.
# KIV_TEST_UNDER_EMULATOR=1 tells win_abi that it runs through the emulator,
# and is set here only: the test programs' main then leaves out, through
# GoogleTest's filter, the tests that open a library window or start a worker
# thread (suites named *NotUnderEmulator; they show as not run, and main
# prints their names), and ends the process as soon as its results are
# written.
windows_abi_stage() {
  cmake --preset windows "${windows_args[@]}" -DKIV_UNITY_BUILD=$batched -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
  cmake --build --preset windows -j "$jobs" --target KIV KivDesigner win_abi kiv_test_support kiv_unit_precompiled
  KIV_JOBS=$jobs python3 cmake/syntax-check.py build/windows tests bench smoke
  use_template
  KIV_TEST_UNDER_EMULATOR=1 run_windows_tests windows -j "$jobs" -R '^win_abi$'
  drop_tree windows
}

if [ "$emulated" = 1 ]; then
  stage "windows64: x86-64 build, every Windows test under 64-bit Wine"
  windows_suite windows64
  stage "windows: 32-bit DLL, designer and binary-interface checks under the emulator"
  echo "   left out under the emulator: running the other 32-bit test programs (their sources, the benchmarks and the smoke program are compiled for errors only); in win_abi the tests that need a library window or start a worker thread (suites named *NotUnderEmulator, left out by KIV_TEST_UNDER_EMULATOR=1 and reported as not run): the stack balance with a window and of the exports that start a worker thread (background tasks), and the real and wide results that need a window (every export that starts no thread has its stack balance checked without a window)"
  windows_abi_stage
  echo "windows tests: x86-64 suite under 64-bit Wine; 32-bit interface checks through the emulator, without a library window or worker thread (those run where 32-bit programs run natively)"
else
  stage "windows: 32-bit build, every Windows test under Wine"
  windows_suite windows
  if [ "${KIV_TEST_WINDOWS64:-0}" = 1 ]; then
    stage "windows64: x86-64 build, every Windows test under 64-bit Wine"
    windows_suite windows64
  fi
  echo "windows tests: 32-bit suite under Wine"
fi

use_template
if [ "$lean" = 1 ]; then rm -rf "$template_dir"; fi

if [ -f fuzz/run.sh ]; then
  stage "fuzz: bounded run of every target"
  KIV_UNITY_BUILD=$batched bash fuzz/run.sh
  drop_tree fuzz
fi
stage "done"

#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine if needed, then builds and runs every test:
# the platform-neutral code natively under AddressSanitizer/UBSan, the Windows
# build under Wine, and a bounded fuzzing run of the document reader.
set -euo pipefail
cd "$(dirname "$0")/.."

bash cmake/setup-debian.sh

jobs=$(nproc)
echo "== native: build and test (sanitizers)"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

echo "== windows: cross build, tests under Wine"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
ctest --preset windows -j "$jobs"

if [ -x fuzz/run.sh ] || [ -f fuzz/run.sh ]; then
  echo "== fuzz: document reader (bounded run)"
  bash fuzz/run.sh
fi

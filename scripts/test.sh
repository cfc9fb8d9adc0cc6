#!/usr/bin/env bash
# Sets up and runs every test: installs what is missing, builds with warnings as errors and
# runs the whole suite under CTest; then the same suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then every fuzz target for a bounded time.
# FUZZ_SECONDS sets the time per fuzz target (default 30); SORAMADO_QUICK_TEST=1 runs only
# the first step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/test"
jobs=$(nproc)

"$root/scripts/install-deps.sh" test
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORAMADO_WERROR=ON
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs"

if [[ ${SORAMADO_QUICK_TEST:-0} == 1 ]]; then
  exit 0
fi
"$root/scripts/sanitize.sh"
"$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-30}"

#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer (GCC, leak
# checks on) in a build of its own and runs it under CTest. Any report fails the run.
# Usage: scripts/sanitize.sh [BUILD_DIR]   (default: build/asan in the source tree)
# JOBS sets the parallel build and test jobs (default: the number of cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/asan}
jobs=${JOBS:-$(nproc)}

# -O1 keeps the instrumented tests quick without the compile cost of -O2; the benchmark is
# left out, it measures nothing under sanitizers.
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DSORAMADO_SANITIZE=ON -DSORAMADO_WERROR=ON -DSORAMADO_BUILD_BENCH=OFF
cmake --build "$build" -j"$jobs"

# Leak checks are on by default, and the suite needs no suppressions. ASAN_OPTIONS must not
# name detect_leaks: it would override the real-libvlc suite's own __asan_default_options,
# which exempts libvlc's faults in that one process.
export ASAN_OPTIONS="check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The JUnit report is what scripts/test.sh counts the cases from.
rm -f "$build/ctest-junit.xml"
ctest --test-dir "$build" --output-on-failure -j"$jobs" --output-junit "$build/ctest-junit.xml" \
  --test-output-size-passed 8000000 --test-output-size-failed 8000000

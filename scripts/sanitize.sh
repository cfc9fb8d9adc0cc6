#!/usr/bin/env bash
# Builds the whole test suite and the libFuzzer targets with clang-14, AddressSanitizer and
# UndefinedBehaviorSanitizer in one build of its own, and runs the suite under CTest with leak
# checks on. Any report fails the run. scripts/fuzz.sh runs the fuzz targets of the same build.
# Usage: scripts/sanitize.sh [all|configure|build|test]   (default all: configure, build, test)
# SANITIZE_BUILD: build directory (default build/asan); JOBS: parallel build and test jobs
# (default: the number of cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SANITIZE_BUILD:-$root/build/asan}
jobs=${JOBS:-$(nproc)}
what=${1:-all}

# -O1 -g1 keeps the instrumented tests quick and their reports readable (lines, no types) without
# the compile cost of -O2 -g; the benchmark is left out, it measures nothing under sanitizers.
configure() {
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DSORAMADO_SANITIZE=ON -DSORAMADO_BUILD_FUZZERS=ON -DSORAMADO_WERROR=ON -DSORAMADO_BUILD_BENCH=OFF
}

run_suite() {
  # Leak checks are on by default, and the suite needs no suppressions. ASAN_OPTIONS must not
  # name detect_leaks: it would override the real-libvlc suite's own __asan_default_options,
  # which exempts libvlc's faults in that one process.
  export ASAN_OPTIONS="check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  # The JUnit report is what scripts/test.sh counts the cases from.
  rm -f "$build/ctest-junit.xml"
  ctest --test-dir "$build" --output-on-failure -j"$jobs" --output-junit "$build/ctest-junit.xml" \
    --test-output-size-passed 8000000 --test-output-size-failed 8000000
}

case "$what" in
  configure) configure ;;
  build) configure && cmake --build "$build" -j"$jobs" ;;
  test) run_suite ;;
  all) configure && cmake --build "$build" -j"$jobs" && run_suite ;;
  *) echo "usage: $0 [all|configure|build|test]" >&2; exit 2 ;;
esac

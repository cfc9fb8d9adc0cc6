#!/usr/bin/env bash
# Sets up and runs every test: installs what is missing, builds with warnings as errors and
# runs the whole suite under CTest; then the same suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then every fuzz target for a bounded time. The layout and
# shell checks (scripts/check-format.sh) run with the first step.
# FUZZ_SECONDS sets the time per fuzz target (default 60); SORAMADO_QUICK_TEST=1 runs only
# the first step.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/test"
jobs=$(nproc)

log=$(mktemp)
trap 'rm -f "$log"' EXIT

# The closing line counts every test case of both suites, the format checks and every fuzz
# target (the last two print "ok   <name>" or "FAIL <name>").
summary() {
  local total failed checks_ok checks_failed
  total=$(grep -oE 'tests failed out of [0-9]+' "$log" | awk '{s += $5} END {print s + 0}')
  failed=$(grep -oE '[0-9]+ tests failed out of' "$log" | awk '{s += $1} END {print s + 0}')
  checks_ok=$(grep -cE '^ok   ' "$log" || true)
  checks_failed=$(grep -cE '^FAIL ' "$log" || true)
  echo "soramado: $((total - failed + checks_ok)) passed, $((failed + checks_failed)) failed"
}

"$root/scripts/install-deps.sh" test || exit 1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORAMADO_WERROR=ON || exit 1
cmake --build "$build" -j"$jobs" || exit 1
status=0
ctest --test-dir "$build" --output-on-failure -j"$jobs" 2>&1 | tee -a "$log" || status=1
"$root/scripts/check-format.sh" 2>&1 | tee -a "$log" || status=1

if [[ ${SORAMADO_QUICK_TEST:-0} != 1 ]]; then
  "$root/scripts/sanitize.sh" 2>&1 | tee -a "$log" || status=1
  "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-60}" 2>&1 | tee -a "$log" || status=1
fi
summary
exit "$status"

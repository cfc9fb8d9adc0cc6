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

# CTest's reports of the two suites, read by the closing line; one left from an earlier run
# must not count.
reports=("$build/ctest-junit.xml" "$root/build/asan/ctest-junit.xml")
rm -f "${reports[@]}"
[[ ${SORAMADO_QUICK_TEST:-0} == 1 ]] && reports=("${reports[0]}")

# The closing line counts test cases: a CTest entry that runs a whole GoogleTest executable
# counts the cases it ran, any other entry one (scripts/count-tests.py, over CTest's reports);
# then the format checks and every fuzz target (which print "ok   <name>" or "FAIL <name>").
summary() {
  local cases_ok cases_failed checks_ok checks_failed
  read -r cases_ok cases_failed < <(python3 "$root/scripts/count-tests.py" "${reports[@]}")
  checks_ok=$(grep -cE '^ok   ' "$log" || true)
  checks_failed=$(grep -cE '^FAIL ' "$log" || true)
  echo "soramado: $((cases_ok + checks_ok)) passed, $((cases_failed + checks_failed)) failed"
}

"$root/scripts/install-deps.sh" test || exit 1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORAMADO_WERROR=ON || exit 1
cmake --build "$build" -j"$jobs" || exit 1
status=0
ctest --test-dir "$build" --output-on-failure -j"$jobs" --output-junit "${reports[0]}" \
  --test-output-size-passed 8000000 --test-output-size-failed 8000000 2>&1 | tee -a "$log" || status=1
"$root/scripts/check-format.sh" 2>&1 | tee -a "$log" || status=1

if [[ ${SORAMADO_QUICK_TEST:-0} != 1 ]]; then
  "$root/scripts/sanitize.sh" 2>&1 | tee -a "$log" || status=1
  "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-60}" 2>&1 | tee -a "$log" || status=1
fi
summary
exit "$status"

#!/usr/bin/env bash
# Sets up and runs every test: installs what is missing, builds with GCC and warnings as errors
# and runs the whole suite under CTest, with the layout, layer, shell and clang-tidy checks
# (scripts/check-format.sh) after it; then builds the suite and the fuzz targets once more with
# clang, AddressSanitizer and UndefinedBehaviorSanitizer (scripts/sanitize.sh), runs the suite
# there and every fuzz target on its seeds and for a bounded time (scripts/fuzz.sh). Ends with a
# table of the steps' times and one line that counts what passed and failed.
# FUZZ_SECONDS sets the time per fuzz target (default 15; scripts/fuzz.sh SECONDS for long
# runs); SORAMADO_QUICK_TEST=1 runs only the first build, its suite and the checks.
# The builds compile through ccache when it is installed (cmake/CompilerCache.cmake).
# shellcheck disable=SC2317 # the steps' functions are called through step
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/test"
asan="$root/build/asan"
jobs=$(nproc)

log=$(mktemp)

# CTest's reports of the two suites, read by the closing line; one left from an earlier run
# must not count.
reports=("$build/ctest-junit.xml" "$asan/ctest-junit.xml")
rm -f "${reports[@]}"
[[ ${SORAMADO_QUICK_TEST:-0} == 1 ]] && reports=("${reports[0]}")

# Each step's wall-clock and CPU time (user + system of the processes it waited for, from the
# shell's own `times`), printed as a table at the end.
step_rows=()
times_file=$(mktemp)
trap 'rm -f "$log" "$times_file"' EXIT
milliseconds() { # 1m2.345s
  local minutes=${1%%m*} seconds=${1#*m}
  seconds=${seconds%s}
  echo $((minutes * 60000 + 10#${seconds%.*} * 1000 + 10#${seconds#*.}))
}
# Sets cpu_ms; runs in this shell, as a subshell would count only its own children.
children_cpu() {
  local user sys
  times >"$times_file"
  { read -r _ _; read -r user sys; } <"$times_file"
  cpu_ms=$(($(milliseconds "$user") + $(milliseconds "$sys")))
}
step() {
  local name=$1 started=$SECONDS cpu_before cpu_after rc
  shift
  children_cpu
  cpu_before=$cpu_ms
  "$@"
  rc=$?
  children_cpu
  cpu_after=$cpu_ms
  step_rows+=("$(printf '%-22s %7d %7d%s' "$name" $((SECONDS - started)) $(((cpu_after - cpu_before) / 1000)) \
    "$([[ $rc == 0 ]] || echo '   failed')")")
  return "$rc"
}
step_table() {
  echo
  printf '%-22s %7s %7s\n' step "wall s" "CPU s"
  printf '%s\n' "${step_rows[@]}"
  printf '%-22s %7d\n' total "$SECONDS"
  echo "load average at the end: $(cut -d ' ' -f 1-3 /proc/loadavg)"
}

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

suite() {
  ctest --test-dir "$build" --output-on-failure -j"$jobs" --output-junit "${reports[0]}" \
    --test-output-size-passed 8000000 --test-output-size-failed 8000000 2>&1 | tee -a "$log"
}
checks() {
  SORAMADO_TIDY_BUILD=$build "$root/scripts/check-format.sh" 2>&1 | tee -a "$log"
}
sanitizer_suite() {
  SANITIZE_BUILD=$asan "$root/scripts/sanitize.sh" test 2>&1 | tee -a "$log"
}
fuzz() {
  SANITIZE_BUILD=$asan "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-15}" 2>&1 | tee -a "$log"
}

# -g1 (line tables) is all a failing test's backtrace needs, and it compiles and links faster.
step install "$root/scripts/install-deps.sh" test || exit 1
step configure cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DSORAMADO_WERROR=ON || exit 1
step build cmake --build "$build" -j"$jobs" || exit 1
status=0
step suite suite || status=1
step "format and clang-tidy" checks || status=1

if [[ ${SORAMADO_QUICK_TEST:-0} != 1 ]]; then
  if step "sanitizer build" env SANITIZE_BUILD="$asan" "$root/scripts/sanitize.sh" build; then
    step "sanitizer suite" sanitizer_suite || status=1
    step fuzz fuzz || status=1
  else
    status=1
  fi
fi
step_table
summary
exit "$status"

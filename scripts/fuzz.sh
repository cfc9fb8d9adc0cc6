#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, ASan + UBSan) in the sanitizer build that
# scripts/sanitize.sh makes, and runs each on its seed corpus: every seed first, then new
# inputs for a bounded time, as many targets at once as there are cores. Exits non-zero when any
# target crashes, breaks a property or runs out of time or memory on an input; the input is
# kept under <build>/fuzz-runs/<target>/.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60; scripts/test.sh gives 15)
# SANITIZE_BUILD: build directory (default build/asan); JOBS: targets run at once (default:
# cores); FUZZ_RUNS: also stop a target after this many inputs; FUZZ_TARGETS: names to run
# (default all).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${SANITIZE_BUILD:-$root/build/asan}
jobs=${JOBS:-$(nproc)}
runs=${FUZZ_RUNS:--1}

SANITIZE_BUILD=$build "$root/scripts/sanitize.sh" configure >/dev/null
cmake --build "$build" -j"$jobs" --target soramado_fuzzers

# FUZZ_TARGETS is split at white space; by default every target with a seed corpus runs.
if [[ -n ${FUZZ_TARGETS:-} ]]; then
  read -r -a target_names <<<"$FUZZ_TARGETS"
else
  mapfile -t target_names < <(cd "$root/fuzz/corpus" && ls)
fi
out="$build/fuzz-runs"
rm -rf "$out"
mkdir -p "$out"

# One target: libFuzzer runs every seed before it mutates any (the time limit counts from the
# start, but the seeds are never cut short); the seeds are read, never written, and what the
# fuzzer finds goes to a scratch corpus.
run_target() {
  local target=$1 work="$out/$1"
  mkdir -p "$work/corpus"
  if timeout -k 10 $((seconds + 120)) "$build/fuzz/fuzz_$target" \
      -max_total_time="$seconds" -runs="$runs" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$root/fuzz/corpus/$target" \
      >"$work/log" 2>&1; then
    echo "ok   $target: $(grep -E '^#[0-9]+' "$work/log" | tail -1)"
  else
    echo "FAIL $target (log: $work/log)"
    grep -E 'ERROR|PROPERTY FAILED|runtime error|SUMMARY|Test unit written' "$work/log" | head -20
    return 1
  fi
}
export -f run_target
export out build root seconds runs
export UBSAN_OPTIONS="print_stacktrace=1"

printf '%s\n' "${target_names[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target "$@"' _ {}

#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, ASan + UBSan) in a build of their own and runs each
# for a bounded time on its seed corpus, as many at once as there are cores. Exits non-zero
# when any target crashes, breaks a property or runs out of time or memory on an input; the
# input is kept under <build>/fuzz-runs/<target>/.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60)
# FUZZ_BUILD: build directory (default build/fuzz); JOBS: targets run at once (default: cores);
# FUZZ_RUNS: also stop a target after this many inputs; FUZZ_TARGETS: names to run (default all).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${FUZZ_BUILD:-$root/build/fuzz}
jobs=${JOBS:-$(nproc)}
runs=${FUZZ_RUNS:--1}

CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DSORAMADO_BUILD_FUZZERS=ON -DSORAMADO_BUILD_TESTS=OFF -DSORAMADO_BUILD_BENCH=OFF -DSORAMADO_WERROR=ON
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

# One target: the seeds are read, never written; what the fuzzer finds goes to a scratch corpus.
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

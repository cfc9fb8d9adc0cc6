#!/bin/sh
# Builds in release mode and prints the window's resident memory before and after it fetches
# and searches the benchmark's feed (goal: the growth at most twice the feed's size).
#     bench/memory.sh [build-dir] [--mappings]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-"${TMPDIR:-/tmp}/soramado-bench-build"}
cmake -S "$here/.." -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORAMADO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target soramado_memory_bench
echo "load: $(uptime | sed 's/.*load average: //')"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/soramado_memory_bench" ${2:+"$2"}

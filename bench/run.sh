#!/bin/sh
# Builds the benchmark in release mode and prints the medians and the ratio to the Python peer.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-"${TMPDIR:-/tmp}/soramado-bench-build"}
cmake -S "$here/.." -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORAMADO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target soramado_bench
"$build/bench/soramado_bench" /usr/bin/python3 "$here/peer_search.py" "${2:-51}"

#!/usr/bin/env bash
# Sets up and starts soramado: installs what is missing, builds, starts the app.
# Recordings land in the directory you start it from, which is also where keys.txt and
# ffmpegdir.txt are read.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/run"

"$root/scripts/install-deps.sh" run
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSORAMADO_BUILD_TESTS=OFF -DSORAMADO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target soramado

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  echo "No graphical display found (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  echo "Start soramado under a virtual display instead:  xvfb-run -a $0" >&2
  exit 1
fi
exec "$build/src/app/soramado"

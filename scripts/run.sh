#!/usr/bin/env bash
# Sets up and starts soramado: installs what is missing, builds, starts the app.
# Without SORAMADO_API_BASE_URL it first starts the bundled demo catalogue on 127.0.0.1 and
# points the app at it, stopping the catalogue when the app closes; with it, only the app
# starts, against that address. soramado works in the directory you start this from: it
# reads keys.txt and ffmpegdir.txt there and records there. In demo mode a keys.txt with
# the demo's keywords is put there when none exists; no file is ever overwritten.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/run"

# Before anything is installed or built: without a display there would be nothing to show.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  echo "No graphical display found (DISPLAY and WAYLAND_DISPLAY are unset), so nothing was built." >&2
  echo "Start soramado under a virtual display instead:  xvfb-run -a $0" >&2
  echo "(xvfb-run comes with the Debian package xvfb: apt-get install xvfb xauth)" >&2
  exit 1
fi

"$root/scripts/install-deps.sh" run
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSORAMADO_BUILD_TESTS=OFF -DSORAMADO_BUILD_BENCH=OFF >/dev/null
# Everything `cmake --install` puts in place, so that the README's install and package commands
# work on this build tree right after.
cmake --build "$build" --target soramado soramado-demo-catalogue soramado-cli soramado-package-files

if [[ -n ${SORAMADO_API_BASE_URL:-} ]]; then
  exec "$build/src/app/soramado"
fi
export SORAMADO_APP="$build/src/app/soramado"
export SORAMADO_DEMO_CATALOGUE="$build/tools/democatalogue/soramado-demo-catalogue"
export SORAMADO_DEMO_KEYS="$root/demo/keys.txt"
exec "$root/packaging/soramado-demo.sh"

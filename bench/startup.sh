#!/bin/sh
# Times the window's start-up against a bare Qt window showing Japanese text, started in turn
# on a display of their own (Xvfb) with a session bus of their own: the median time until each
# has drawn its window, and the ratio. Builds in release mode first.
#     bench/startup.sh [build-dir] [rounds]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-"${TMPDIR:-/tmp}/soramado-bench-build"}
rounds=${2:-9}
cmake -S "$here/.." -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORAMADO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target soramado soramado_bare_window

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# What a user's working folder holds: a few keywords. No settings file.
printf '%s\n' 英会話 'ジャズ|Jazz' ニュース '^朗読' クラシック 落語 > "$work/keys.txt"
mkdir -p "$work/config"
export XDG_CONFIG_HOME="$work/config"
echo "load: $(uptime | sed 's/.*load average: //')"
xvfb-run -a -s "-screen 0 1280x1024x24" \
    dbus-run-session -- python3 "$here/startup_race.py" "$rounds" "$work" \
    "$build/bench/soramado_bare_window" "$build/src/app/soramado"
echo "load: $(uptime | sed 's/.*load average: //')"

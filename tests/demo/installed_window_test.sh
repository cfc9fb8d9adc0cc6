#!/usr/bin/env bash
# The installed soramado-demo, started from the command search path on a virtual X display
# (the xcb platform plugin, as on a desktop), shows the soramado window; stopping the launcher
# then ends everything it started. Needs Xvfb and xwininfo (x11-utils).
# Usage: installed_window_test.sh [LAUNCHER]  (default: soramado-demo from PATH)
set -euo pipefail
launcher=${1:-soramado-demo}
title='そらまど聞き逃しプログラムサーチアプリ'
tmp=$(mktemp -d)
pid=
xvfb=
# stop PID: politely, then for sure. Both functions run from the EXIT trap, which shellcheck
# does not follow.
# shellcheck disable=SC2317
stop() {
  kill -TERM "$1" 2>/dev/null || return 0
  for ((i = 0; i < 100; i++)); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
# shellcheck disable=SC2317
cleanup() {
  [[ -n $pid ]] && stop "$pid"
  [[ -n $xvfb ]] && stop "$xvfb"
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkdir -p "$tmp/work" "$tmp/cache" "$tmp/runtime"
chmod 700 "$tmp/runtime"

# A virtual display of its own: Xvfb picks a free display number itself and says which, so
# tests started at the same time never share one.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
for ((i = 0; i < 300; i++)); do
  [[ -s $tmp/display ]] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$tmp/xvfb.log" >&2; echo "FAIL: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[[ -s $tmp/display ]] || { echo "FAIL: Xvfb named no display within 30 s" >&2; exit 1; }
DISPLAY=":$(head -n1 "$tmp/display")"
export DISPLAY
unset XAUTHORITY

# A session bus address that leads nowhere: without one, libdbus would start a bus of its own
# ("autolaunch") for Qt, and leave it running.
(cd "$tmp/work" && exec env -u QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-bus" SORAMADO_MESSAGES=stderr \
  XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime" "$launcher") >"$tmp/log" 2>&1 &
pid=$!
for ((i = 0; i < 1200; i++)); do
  windows=$(timeout 10 xwininfo -root -tree 2>/dev/null || true)
  # The caption is the window's own text, nothing added.
  if grep -qF "\"$title\"" <<<"$windows"; then
    echo "window shown on $DISPLAY: $(grep -F "\"$title\"" <<<"$windows" | head -n1 | sed 's/^ *//')"
    exit 0
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
echo "FAIL: no window titled $title on $DISPLAY" >&2
cat "$tmp/log" >&2
exit 1

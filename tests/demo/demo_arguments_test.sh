#!/usr/bin/env bash
# soramado-demo's own arguments: --help prints the usage, anything unknown is refused, and
# without a display it says so before the catalogue starts (no audio made) or keys.txt is
# copied. Usage: demo_arguments_test.sh SORAMADO_DEMO_SH
set -euo pipefail
demo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Stand-ins that leave a mark when started: neither may run in these cases.
printf '#!/bin/sh\ntouch "%s/catalogue-started"\n' "$work" >"$work/catalogue"
printf '#!/bin/sh\ntouch "%s/app-started"\n' "$work" >"$work/app"
printf 'Jazz\n' >"$work/keys.txt"
chmod +x "$work/catalogue" "$work/app"
mkdir "$work/here"
run() {
  (cd "$work/here" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM SORAMADO_APP="$work/app" \
    SORAMADO_DEMO_CATALOGUE="$work/catalogue" SORAMADO_DEMO_KEYS="$work/keys.txt" timeout 30 "$demo" "$@")
}

out=$(run --help) || fail "--help exited with $?"
[[ $out == "usage: soramado-demo [--help] | soramado-demo cli ARGS..."* ]] || fail "--help printed: $out"
[[ $(run -h | head -1) == "usage: soramado-demo [--help] | soramado-demo cli ARGS..." ]] || fail "-h"

status=0
err=$(run --frobnicate 2>&1) || status=$?
[[ $status == 2 ]] || fail "an unknown argument exited with $status"
[[ $err == 'soramado-demo: unknown argument "--frobnicate"; usage: soramado-demo [--help] | soramado-demo cli ARGS...' ]] ||
  fail "an unknown argument said: $err"

status=0
err=$(run 2>&1) || status=$?
[[ $status == 1 ]] || fail "without a display it exited with $status"
[[ $err == "soramado-demo: the window needs a graphical display"* ]] || fail "without a display it said: $err"
[[ ! -e $work/here/keys.txt ]] || fail "keys.txt was copied without a display"
[[ ! -e $work/catalogue-started && ! -e $work/app-started ]] || fail "something was started without a display"
echo "soramado-demo arguments: ok"

#!/usr/bin/env bash
# The first-run path as the README gives it: soramado-demo starts the demo catalogue, then
# soramado (offscreen, messages on stderr) against it; soramado reaches its event loop;
# closing soramado, or stopping the launcher, stops the catalogue and leaves nothing running.
# Usage: first_run_test.sh LAUNCHER [APP CATALOGUE KEYS]; without the last three the launcher
# finds them as installed, beside itself.
set -euo pipefail
launcher=$1
locations=()
if (($# == 4)); then
  locations=(SORAMADO_APP="$2" SORAMADO_DEMO_CATALOGUE="$3" SORAMADO_DEMO_KEYS="$4")
  keys=$4
else
  keys=$(dirname "$launcher")/../share/soramado/demo/keys.txt
fi

tmp=$(mktemp -d)
launcher_pid=
app_pid=
demo_pid=
cleanup() {
  # The launcher's children too, in case the test failed before it knew their ids.
  [[ -n $launcher_pid ]] && { pkill -KILL -P "$launcher_pid" 2>/dev/null || true; }
  for pid in $launcher_pid $app_pid $demo_pid; do kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -p "$tmp/work" "$tmp/tmp" "$tmp/cache" "$tmp/runtime"
chmod 700 "$tmp/runtime"

fail() {
  echo "FAIL: $*" >&2
  echo "--- launcher output ---" >&2
  cat "$tmp/log" >&2 || true
  exit 1
}
# wait_for SECONDS COMMAND...: true once COMMAND succeeds, false when the time is up.
wait_for() {
  local limit=$1
  shift
  for ((i = 0; i < limit * 10; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
alive() { kill -0 "$1" 2>/dev/null; }
gone() { ! kill -0 "$1" 2>/dev/null; }
child_named() { ps -o pid=,comm= --ppid "$launcher_pid" | awk -v name="$1" '$2 == name { print $1 }'; }
started() { grep -qs 'starting soramado' "$tmp/log"; }

start_launcher() {
  (cd "$tmp/work" && exec env QT_QPA_PLATFORM=offscreen SORAMADO_MESSAGES=stderr \
    XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime" TMPDIR="$tmp/tmp" \
    "${locations[@]}" "$launcher") >"$tmp/log" 2>&1 &
  launcher_pid=$!
  wait_for 120 started || fail "soramado was not started"
  # The launcher says so just before it starts soramado: on a busy machine the fork and exec
  # come a moment later.
  wait_for 10 both_children || fail "expected soramado and the catalogue under the launcher"
}
both_children() {
  app_pid=$(child_named soramado)
  demo_pid=$(child_named soramado-demo-c)  # the kernel keeps 15 characters of a name
  [[ -n $app_pid && -n $demo_pid ]]
}

expect_all_stopped() {
  wait_for 20 gone "$launcher_pid" || fail "the launcher did not end"
  wait "$launcher_pid" || true
  launcher_pid=
  gone "$app_pid" || fail "soramado is still running"
  wait_for 5 gone "$demo_pid" || fail "the demo catalogue is still running"
  app_pid='' demo_pid=''
  [[ -z $(ls -A "$tmp/tmp") ]] || fail "the launcher left files behind: $(ls -A "$tmp/tmp")"
}

# 1. A first run in an empty directory, ended by closing soramado.
start_launcher
sleep 3  # a start-up failure (no VLC, a bad keys.txt) would have ended it by now
alive "$app_pid" || fail "soramado ended instead of running its event loop"
if grep -E '^(message|error): ' "$tmp/log"; then fail "soramado reported a problem"; fi
tr '\0' '\n' <"/proc/$app_pid/environ" | grep -qx 'SORAMADO_API_BASE_URL=https://127\.0\.0\.1:[0-9]*' ||
  fail "soramado was not pointed at the demo's API"
tr '\0' '\n' <"/proc/$app_pid/environ" | grep -qx "SORAMADO_CA_FILE=$tmp/cache/soramado/demo/pki/ca.pem" ||
  fail "soramado was not given the demo's CA from the default data directory"
cmp -s "$keys" "$tmp/work/keys.txt" || fail "the demo keywords were not put in the working directory"
kill -TERM "$app_pid"
expect_all_stopped

# 2. A second run keeps the user's keys.txt, and stopping the launcher stops both.
echo 'mine' >"$tmp/work/keys.txt"
start_launcher
kill -TERM "$launcher_pid"
expect_all_stopped
[[ $(cat "$tmp/work/keys.txt") == mine ]] || fail "an existing keys.txt was overwritten"
grep -q 'making the demo audio' "$tmp/log" && fail "the second run made the audio again"
echo "first run: ok"

#!/usr/bin/env bash
# soramado as a screen-reader user meets it: the real window on a virtual display, the
# accessibility bus on a private session bus, the demo catalogue on 127.0.0.1, and a client
# (screen_reader_client.py) that works the window with key presses and accessibility calls
# only, from the keyword to a recording on disk.
# Usage: screen_reader_test.sh APP CATALOGUE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [[ ${1:-} == --session ]]; then
  # Inside the display and the session bus. The client listens before the app starts: Qt
  # learns at its start which events anyone listens to, and may miss a listener that comes
  # at the same moment.
  shift
  app=$1 work=$2 log=$3
  shift 3
  export SORAMADO_LISTENING_FILE=$work/../listening SORAMADO_PID_FILE=$work/../app.pid
  timeout 900 /usr/bin/python3 "$here/screen_reader_client.py" "$@" &
  client_pid=$!
  for ((i = 0; i < 600; i++)); do
    [[ -e $SORAMADO_LISTENING_FILE ]] && break
    kill -0 "$client_pid" 2>/dev/null || break
    sleep 0.1
  done
  [[ -e $SORAMADO_LISTENING_FILE ]] || echo "FAIL: the client did not start listening within 60 s" >&2
  (cd "$work" && exec env QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    SORAMADO_MESSAGES=stderr "$app") >"$log" 2>&1 &
  app_pid=$!
  echo "$app_pid" >"$SORAMADO_PID_FILE"
  status=0
  wait "$client_pid" || status=$?
  kill -TERM "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  exit "$status"
fi

app=$(readlink -f "$1")
catalogue=$(readlink -f "$2")
tmp=$(mktemp -d)
demo_pid=
cleanup() {
  [[ -n $demo_pid ]] && { kill -TERM "$demo_pid" 2>/dev/null || true; wait "$demo_pid" 2>/dev/null || true; }
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in demo.log app.log; do
    [[ -s $tmp/$f ]] && { echo "--- $f ---" >&2; cat "$tmp/$f" >&2; }
  done
  exit 1
}
mkdir -p "$tmp/work" "$tmp/runtime"
chmod 700 "$tmp/runtime"

# The demo catalogue makes its audio on the first start: minutes on a busy machine.
"$catalogue" --api-port 0 --stream-port 0 --data-dir "$tmp/data" >"$tmp/ready" 2>"$tmp/demo.log" &
demo_pid=$!
line=
for ((i = 0; i < 3000; i++)); do
  line=$(grep -m1 '^soramado-demo-catalogue ready: ' "$tmp/ready" || true)
  [[ -n $line ]] && break
  kill -0 "$demo_pid" 2>/dev/null || fail "the demo catalogue stopped before it was ready"
  sleep 0.1
done
[[ -n $line ]] || fail "the demo catalogue was not ready within 300 s"
api=${line#*api=}
api=${api%% ca=*}
ca=${line#* ca=}
ca=${ca% streams=*}

# The display first, so that the session bus and the accessibility services it starts know it.
status=0
env XDG_RUNTIME_DIR="$tmp/runtime" SORAMADO_API_BASE_URL="$api" SORAMADO_CA_FILE="$ca" \
  xvfb-run -a -s "-screen 0 1280x1024x24" \
  dbus-run-session -- "$0" --session "$app" "$tmp/work" "$tmp/app.log" \
  'Jazz|Piano' 'Morning Piano' 'Jazz Standards Hour' >"$tmp/client.log" 2>&1 || status=$?
cat "$tmp/client.log"
((status == 0)) || fail "the client did not get through (exit $status)"

recorded=("$tmp"/work/*.m4a)
[[ -s ${recorded[0]} ]] || fail "no recording in the working directory: $(ls -A "$tmp/work")"
duration=$(ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 "${recorded[0]}")
awk -v d="$duration" 'BEGIN { exit !(d > 1) }' || fail "the recording lasts ${duration} s"
if grep -E '^(message|error): ' "$tmp/app.log"; then fail "soramado reported a problem"; fi
echo "screen reader path: ok"

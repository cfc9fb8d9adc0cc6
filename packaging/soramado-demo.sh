#!/usr/bin/env bash
# shellcheck disable=SC2317  # stop() and cleanup() run from traps
# soramado-demo: starts the demo catalogue on 127.0.0.1, then soramado pointed at it (with the
# demo's own CA), and stops the catalogue when soramado ends. soramado works in the directory
# this is started from: it reads keys.txt there and records there. When that directory has no
# keys.txt, the demo's keywords are copied in; an existing file is never touched.
#
# `soramado-demo cli ARGS...` runs soramado-cli ARGS... against the catalogue instead of the
# window (for example `soramado-demo cli watch`), and ends with its exit code.
#
# Where the programs are: SORAMADO_APP, SORAMADO_CLI, SORAMADO_DEMO_CATALOGUE, SORAMADO_DEMO_KEYS
# (default: beside this script, as installed). SORAMADO_DEMO_DATA_DIR replaces the catalogue's cache.
set -euo pipefail
here=$(cd "$(dirname "$(readlink -f "$0")")" && pwd)
app=${SORAMADO_APP:-$here/soramado}
cli_args=()
cli=false
usage="usage: soramado-demo [--help] | soramado-demo cli ARGS..."

say() { echo "soramado-demo: $*" >&2; }

case ${1:-} in
  -h | --help)
    cat <<EOF_HELP
$usage

Starts a made-up catch-up radio catalogue on 127.0.0.1 and soramado against it, and stops
the catalogue when soramado ends. soramado works in the directory this is started from: it
reads keys.txt there (the demo's keywords are copied in when there is none) and records there.

  cli ARGS...   run soramado-cli ARGS... against the catalogue instead of the window,
                e.g. soramado-demo cli watch --dry-run
  -h, --help    show this help and exit

The window needs a graphical display; without one, start it as: xvfb-run -a soramado-demo
EOF_HELP
    exit 0
    ;;
  cli)
    shift
    cli=true
    app=${SORAMADO_CLI:-$here/soramado-cli}
    cli_args=("$@")
    ;;
  "") ;;
  *)
    say "unknown argument \"$1\"; $usage"
    exit 2
    ;;
esac
# Said before any audio is made or keys.txt copied: without a display the window cannot open.
if [[ $cli == false && -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  say "the window needs a graphical display, and none was found (DISPLAY and WAYLAND_DISPLAY are unset)."
  say "Start it under a virtual display instead: xvfb-run -a soramado-demo"
  exit 1
fi
catalogue=${SORAMADO_DEMO_CATALOGUE:-$here/soramado-demo-catalogue}
keys=${SORAMADO_DEMO_KEYS:-$here/../share/soramado/demo/keys.txt}
ready_seconds=120  # the first start makes the audio; later ones are ready at once

for program in "$app" "$catalogue"; do
  [[ -x $program ]] || { say "$program is missing or not executable"; exit 1; }
done

state=$(mktemp -d "${TMPDIR:-/tmp}/soramado-demo.XXXXXX")
demo_pid=
app_pid=

# Ends a child politely, then for sure: nothing started here outlives this script.
stop() {
  local pid=$1
  kill -TERM "$pid" 2>/dev/null || return 0
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  trap - EXIT INT TERM HUP
  [[ -n $app_pid ]] && stop "$app_pid"
  [[ -n $demo_pid ]] && stop "$demo_pid"
  rm -rf "$state"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

args=(--api-port 0 --stream-port 0)
[[ -n ${SORAMADO_DEMO_DATA_DIR:-} ]] && args+=(--data-dir "$SORAMADO_DEMO_DATA_DIR")
"$catalogue" "${args[@]}" >"$state/ready" &
demo_pid=$!

line=
for ((i = 0; i < ready_seconds * 10; i++)); do
  line=$(grep -m1 '^soramado-demo-catalogue ready: ' "$state/ready" || true)
  [[ -n $line ]] && break
  if ! kill -0 "$demo_pid" 2>/dev/null; then
    demo_pid=
    say "the demo catalogue stopped before it was ready (see its message above)"
    exit 1
  fi
  sleep 0.1
done
[[ -n $line ]] || { say "the demo catalogue was not ready within $ready_seconds seconds"; exit 1; }
api=${line#*api=}
api=${api%% ca=*}
ca=${line#* ca=}
ca=${ca% streams=*}

if [[ $cli == false && ! -e keys.txt && -r $keys ]]; then
  # noclobber: a keys.txt that appears meanwhile is left as it is.
  if (set -C && cat "$keys" >keys.txt) 2>/dev/null; then
    say "copied the demo keywords to $PWD/keys.txt"
  else
    say "could not write keys.txt in $PWD; type a keyword instead"
  fi
fi

say "demo catalogue at $api; starting $(basename "$app") in $PWD"
SORAMADO_API_BASE_URL=$api SORAMADO_CA_FILE=$ca "$app" "${cli_args[@]}" &
app_pid=$!
status=0
wait "$app_pid" || status=$?
app_pid=
exit "$status"

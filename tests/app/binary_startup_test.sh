#!/usr/bin/env bash
# The real binary's start-up paths that end the program: no display, no VLC, a broken
# keys.txt. Messages come as stderr lines (SORAMADO_MESSAGES=stderr) so nothing waits for a click.
set -u
binary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

expect() {  # expect <name> <exit code> <stderr pattern> -- command...
  local name=$1 code=$2 pattern=$3
  shift 4
  local out status
  out=$(timeout 60 "$@" 2>&1 >/dev/null)
  status=$?
  if [[ $status -ne $code ]] || ! grep -qF -- "$pattern" <<<"$out"; then
    echo "FAIL $name: exit $status (wanted $code), output:"; echo "$out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

expect "no display" 1 "xvfb-run" -- \
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$binary"
expect "no VLC" 0 "message: このプログラムはVLCPlayer 64bit版がインストールされていることが動作のために必要です。インストール後に起動してください" -- \
  env QT_QPA_PLATFORM=offscreen SORAMADO_VLC_DIR= SORAMADO_MESSAGES=stderr "$binary"
printf 'caf\xe9\n' > keys.txt
expect "keys.txt not UTF-8" 0 "error: Unicode 文字のマッピングがターゲットのマルチバイト コード ページに存在しません" -- \
  env QT_QPA_PLATFORM=offscreen SORAMADO_VLC_DIR=/nonexistent SORAMADO_MESSAGES=stderr "$binary"

echo "$((3 - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]

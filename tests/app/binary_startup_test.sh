#!/usr/bin/env bash
# The real binary's start-up paths that end the program: its command line, no display, no
# VLC, a broken keys.txt; and the libraries it starts with. Messages come as stderr lines (SORAMADO_MESSAGES=stderr) so nothing
# waits for a click.
# Usage: binary_startup_test.sh BINARY VERSION
set -u
binary=$1
version=$2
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

# The command line is answered before any display is looked for, so these run without one.
# expect_args <exit code> <start of standard output, or empty for none> <standard error> -- arguments...
usage='usage: soramado [--recordings | --help | --version]'
expect_args() {
  local code=$1 want_out=$2 want_err=$3
  shift 4
  local out err status
  out=$(timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$binary" "$@" 2>"$work/err")
  status=$?
  err=$(<"$work/err")
  if [[ $status -ne $code || $err != "$want_err" ]] ||
    { [[ -n $want_out ]] && [[ $out != "$want_out"* ]]; } || { [[ -z $want_out ]] && [[ -n $out ]]; }; then
    echo "FAIL arguments ($*): exit $status (wanted $code)"
    echo "stdout: $out"
    echo "stderr: $err"
    failures=$((failures + 1))
  else
    echo "ok   arguments ($*)"
  fi
  checks=$((checks + 1))
}
checks=0
expect_args 0 "$usage" "" -- --help
expect_args 0 "$usage" "" -- -h
expect_args 0 "soramado $version" "" -- --version
expect_args 0 "soramado $version" "" -- -v
expect_args 2 "" "soramado: unknown argument \"--verbose\"; $usage" -- --verbose
expect_args 2 "" "soramado: unknown argument \"keys.txt\"; $usage" -- keys.txt
expect_args 2 "" "soramado: unknown argument \"\"; $usage" -- ""
expect_args 2 "" "soramado: unknown argument \"-platform\"; $usage" -- -platform offscreen
expect_args 2 "" "soramado: each option goes alone; $usage" -- --help --version
expect_args 2 "" "soramado: each option goes alone; $usage" -- --recordings --help
expect_args 2 "" "soramado: each option goes alone; $usage" -- --recordings --recordings
expect_args 2 "" "soramado: unknown argument \"x\"; $usage" -- --version x

# Help that never reaches its file (a full disk) is a failure, as in the GNU tools.
for argument in --help --version; do
  err=$(timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$binary" "$argument" 2>&1 >/dev/full)
  status=$?
  if [[ $status -ne 6 || $err != "soramado: cannot write to standard output: No space left on device" ]]; then
    echo "FAIL $argument to a full disk: exit $status (wanted 6), stderr: $err"
    failures=$((failures + 1))
  else
    echo "ok   $argument to a full disk"
  fi
  checks=$((checks + 1))
done

expect "no display" 1 "xvfb-run" -- \
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$binary"
expect "no VLC" 0 "message: このプログラムはVLCPlayer 64bit版がインストールされていることが動作のために必要です。インストール後に起動してください" -- \
  env QT_QPA_PLATFORM=offscreen SORAMADO_VLC_DIR= SORAMADO_MESSAGES=stderr "$binary"
printf 'caf\xe9\n' > keys.txt
expect "keys.txt not UTF-8" 0 "error: Unicode 文字のマッピングがターゲットのマルチバイト コード ページに存在しません" -- \
  env QT_QPA_PLATFORM=offscreen SORAMADO_VLC_DIR=/nonexistent SORAMADO_MESSAGES=stderr "$binary"

# libcurl and OpenSSL, and the two dozen libraries they bring, are loaded once the window is up,
# never with the program.
if ! libraries=$(ldd "$binary"); then
  echo "FAIL ldd $binary"
  failures=$((failures + 1))
elif linked=$(grep -E 'lib(curl|ssl|crypto)\.so' <<<"$libraries"); then
  echo "FAIL TLS libraries linked:"; echo "$linked"
  failures=$((failures + 1))
else
  echo "ok   TLS libraries not linked"
fi

checks=$((checks + 4))
echo "$((checks - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]

#!/usr/bin/env bash
# The run command without a display says how to use a virtual display and ends at once:
# before it installs or builds anything (the package and build tools here only take notes).
# Usage: run_without_display_test.sh RUN_SCRIPT
set -u
run=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"
for tool in apt-get dpkg-query cmake ninja; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\nexit 1\n' "$tool" "$tmp" >"$tmp/bin/$tool"
  chmod +x "$tmp/bin/$tool"
done

out=$(cd "$tmp" && timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$tmp/bin:$PATH" "$run" 2>&1)
status=$?
failures=0
[[ $status -eq 1 ]] || { echo "FAIL: exit $status, wanted 1"; failures=$((failures + 1)); }
grep -qF "xvfb-run -a $run" <<<"$out" || { echo "FAIL: no xvfb-run advice in: $out"; failures=$((failures + 1)); }
if [[ -s $tmp/calls ]]; then
  echo "FAIL: it installed or built before looking for a display:"
  cat "$tmp/calls"
  failures=$((failures + 1))
fi
[[ $failures -eq 0 ]] && echo "ok: $out"
[[ $failures -eq 0 ]]

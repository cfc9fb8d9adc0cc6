#!/usr/bin/env bash
# Installs the watch run's systemd user units from this build tree, as `cmake --install` and
# the .deb do, and checks them with systemd-analyze: valid for a user manager, ExecStart naming
# soramado-cli under the prefix in force, the timer every 6 hours.
# Usage: systemd_units_test.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The .deb's layout: prefix /usr under a staging root.
DESTDIR="$out/deb" cmake --install "$build" --component systemd-units --prefix /usr >/dev/null
units="$out/deb/usr/lib/systemd/user"
for unit in soramado-watch.service soramado-watch.timer; do
  [[ -f $units/$unit ]] || fail "$unit is not in /usr/lib/systemd/user"
done
[[ $(grep '^ExecStart=' "$units/soramado-watch.service") == "ExecStart=/usr/bin/soramado-cli watch" ]] ||
  fail "the .deb's service runs $(grep '^ExecStart=' "$units/soramado-watch.service")"

# Another prefix, with a stand-in soramado-cli where ExecStart looks, so that systemd-analyze
# can check everything it checks.
prefix="$out/local"
cmake --install "$build" --component systemd-units --prefix "$prefix" >/dev/null
[[ $(grep '^ExecStart=' "$prefix/lib/systemd/user/soramado-watch.service") == "ExecStart=$prefix/bin/soramado-cli watch" ]] ||
  fail "the service under $prefix runs $(grep '^ExecStart=' "$prefix/lib/systemd/user/soramado-watch.service")"
mkdir -p "$prefix/bin" "$out/runtime"
printf '#!/bin/sh\n' >"$prefix/bin/soramado-cli"
chmod +x "$prefix/bin/soramado-cli"
chmod 700 "$out/runtime"
report=$(XDG_RUNTIME_DIR="$out/runtime" timeout 60 systemd-analyze verify --user --man=no \
  "$prefix/lib/systemd/user/soramado-watch.service" "$prefix/lib/systemd/user/soramado-watch.timer" 2>&1) ||
  fail "systemd-analyze verify: $report"
[[ -z $report ]] || fail "systemd-analyze verify said: $report"

for key in 'Type=oneshot' 'Nice=19' 'IOSchedulingClass=idle'; do
  grep -qx "$key" "$units/soramado-watch.service" || fail "the service lacks $key"
done
for key in 'Persistent=true' 'WantedBy=timers.target'; do
  grep -qx "$key" "$units/soramado-watch.timer" || fail "the timer lacks $key"
done
calendar=$(sed -n 's/^OnCalendar=//p' "$units/soramado-watch.timer")
normalized=$(timeout 60 systemd-analyze calendar "$calendar" | sed -n 's/^ *Normalized form: //p')
[[ $normalized == '*-*-* 00/6:00:00' ]] || fail "OnCalendar=$calendar is $normalized, not every 6 hours"
echo "systemd units: ok"

#!/usr/bin/env bash
# The desktop entry as a launcher reads it: valid for desktop-file-validate, offering the
# Recordings window as an action, and every command it names for soramado taken by the built
# binary (started without a display, it gets as far as asking for one instead of refusing its
# arguments).
# Usage: desktop_entry_test.sh DESKTOP_FILE BINARY
set -euo pipefail
entry=$1
binary=$2
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
grep -qx 'Actions=recordings;demo;' "$entry" || fail "the entry offers $(grep '^Actions=' "$entry")"
action=$(sed -n '/^\[Desktop Action recordings\]$/,/^\[/p' "$entry")
grep -qx 'Name=Recordings' <<<"$action" || fail "the recordings action is named otherwise: $action"
grep -qx 'Exec=soramado --recordings' <<<"$action" || fail "the recordings action runs otherwise: $action"

checked=0
while IFS= read -r exec; do
  read -ra words <<<"${exec#Exec=}"
  [[ ${words[0]} == soramado ]] || continue
  status=0
  err=$(timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$binary" "${words[@]:1}" 2>&1 >/dev/null) ||
    status=$?
  [[ $status -eq 1 && $err == *"needs a graphical display"* ]] ||
    fail "${exec}: exit $status, $err"
  checked=$((checked + 1))
done < <(grep '^Exec=' "$entry")
((checked == 2)) || fail "$checked commands for soramado checked, expected 2"
echo "desktop entry: ok"

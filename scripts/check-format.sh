#!/usr/bin/env bash
# Fails on C++ that clang-format-14 would lay out differently (the style is .clang-format) and
# on shellcheck findings in the shell scripts. Prints one "ok   <check>" or "FAIL <check>"
# line per check, which scripts/test.sh counts.
# To format the tree: git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format-14 -i
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1

# Tracked files when this is a checkout, else every file under the tree.
files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -- "$@"
  else
    local pattern
    for pattern in "$@"; do find . -path "./build*" -prune -o -path "./$pattern" -type f -print; done | sed 's|^\./||'
  fi
}

is_shell_script() {
  head -n 1 "$1" | grep -qE '^#!.*\b(ba)?sh\b'
}

status=0

mapfile -t sources < <(files '*.cpp' '*.h')
if clang-format-14 --dry-run -Werror "${sources[@]}"; then
  echo "ok   clang-format: ${#sources[@]} files"
else
  echo "FAIL clang-format: the files above differ from .clang-format"
  status=1
fi

scripts=()
while IFS= read -r file; do
  is_shell_script "$file" && scripts+=("$file")
done < <(files 'scripts/*' 'packaging/*' '.ci/*' 'tests/*.sh' 'bench/*.sh')
if shellcheck "${scripts[@]}"; then
  echo "ok   shellcheck: ${#scripts[@]} scripts"
else
  echo "FAIL shellcheck"
  status=1
fi
exit "$status"

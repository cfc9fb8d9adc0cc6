#!/usr/bin/env bash
# Fails on C++ that clang-format-14 would lay out differently (the style is .clang-format, the
# include order with it), on an include or a read of the environment that breaks the layer
# rules (scripts/layers.py), on shellcheck findings in the shell scripts and on clang-tidy-14
# findings in src/ and tools/ (the checks are in .clang-tidy; scripts/tidy.py runs them in
# parallel and skips a file unchanged since it passed). Prints one "ok   <check>" or
# "FAIL <check>" line per check, which scripts/test.sh counts.
# To format the tree: git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format-14 -i
# clang-tidy reads the compile commands of SORAMADO_TIDY_BUILD, else build/test, else
# build/dev, else configures build/tidy; SORAMADO_TIDY=0 leaves it out.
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

if python3 scripts/layers.py; then
  echo "ok   layers: includes and environment reads keep to the layer rules"
else
  echo "FAIL layers: the lines above break the layer rules (scripts/layers.py)"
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

# The build tree whose compile commands clang-tidy reads.
tidy_build() {
  local dir
  for dir in "${SORAMADO_TIDY_BUILD:-}" build/test build/dev; do
    if [[ -n $dir && -f $dir/compile_commands.json ]]; then
      echo "$dir"
      return
    fi
  done
  echo "${SORAMADO_TIDY_BUILD:-build/tidy}"
}

# Every file parses only with the headers moc and uic generate: those are built first (in a
# tree that is already built, nothing is left to do).
prepare_tidy() {
  local generated
  if [[ ! -f $1/compile_commands.json ]]; then
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || return 1
  fi
  mapfile -t generated < <(ninja -C "$1" -t targets all | sed -nE 's/^([^:]*_autogen): phony$/\1/p')
  ((${#generated[@]} > 0)) && cmake --build "$1" --target "${generated[@]}" >/dev/null
}

if [[ ${SORAMADO_TIDY:-1} != 0 ]]; then
  tidy=$(tidy_build)
  started=$SECONDS
  mapfile -t checked < <(files 'src/*.cpp' 'tools/*.cpp')
  tidy_log=$(mktemp)
  if prepare_tidy "$tidy" && python3 scripts/tidy.py "$tidy" "${checked[@]}" >"$tidy_log" 2>&1; then
    echo "ok   $(tail -n 1 "$tidy_log") in $((SECONDS - started)) s"
  else
    cat "$tidy_log"
    echo "FAIL clang-tidy: the findings above (the checks are in .clang-tidy)"
    status=1
  fi
  rm -f "$tidy_log"
fi
exit "$status"

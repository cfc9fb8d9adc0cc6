#!/usr/bin/env python3
"""Runs clang-tidy-14 over the given source files, in parallel, from a build's compile commands.

Usage: scripts/tidy.py BUILD_DIR FILE...

The compile commands are read without the precompiled-header options (clang cannot read GCC's
headers, and a file must parse with the includes it names). Every finding fails (.clang-tidy
makes them errors); the output of each file that fails is printed.

A file that passed is remembered in the user's cache folder
($XDG_CACHE_HOME/soramado/clang-tidy, else ~/.cache/...), under a key made of everything its
result depends on: the clang-tidy binary, every .clang-tidy of the tree, the file's compile
command, and the path and content of every file its preprocessing reads (clang's own list,
system headers included, comments and NOLINT marks with them). Paths under the tree are taken
relative to it, so that a clone elsewhere finds the same keys. A run then checks again only the
files whose key changed; SORAMADO_TIDY_CACHE=0 checks every file. Only passes are kept: a file
with findings is checked, and its findings shown, on every run.
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time
from pathlib import Path

TIDY = "clang-tidy-14"
CLANG = "clang++-14"
# GCC's warning options and -Werror stay in the commands; the checks decide what fails.
EXTRA_ARGS = ["--extra-arg=-Wno-error", "--extra-arg=-Wno-unknown-warning-option"]
NOISE = re.compile(r"^([0-9]+ warnings? (and [0-9]+ errors? )?generated|Suppressed [0-9]+ warnings"
                   r"|Use -header-filter=|\(\d+ NOLINT\)).*$")
# Cache entries unused for this long are removed.
CACHE_DAYS = 30


def read_commands(build, root):
    """The compile command of every file, as an argument list, without the PCH options."""
    with open(Path(build) / "compile_commands.json", encoding="utf-8") as f:
        entries = json.load(f)
    commands = {}
    for entry in entries:
        args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        kept = without(args, ("-include", "-include-pch"), ("-Winvalid-pch",))
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        commands[path] = {"directory": entry["directory"], "arguments": kept, "file": path}
    return commands


def write_database(commands, directory):
    with open(Path(directory) / "compile_commands.json", "w", encoding="utf-8") as f:
        json.dump(list(commands.values()), f)


def file_digest(path, memo):
    if path not in memo:
        h = hashlib.sha256()
        with open(path, "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                h.update(block)
        memo[path] = h.hexdigest()
    return memo[path]


class KeyMaker:
    """Hashes what a file's result depends on; paths under the tree relative to it."""

    def __init__(self, root, build):
        self.root = os.path.realpath(root)
        self.build = os.path.realpath(build)
        self.memo = {}
        base = hashlib.sha256()
        tidy = subprocess.run(["sh", "-c", f"command -v {TIDY}"], capture_output=True, text=True,
                              check=True).stdout.strip()
        base.update(file_digest(os.path.realpath(tidy), self.memo).encode())
        base.update(subprocess.run([TIDY, "--version"], capture_output=True, check=True).stdout)
        base.update("\0".join(EXTRA_ARGS).encode())
        configs = subprocess.run(["git", "ls-files", "--", "*.clang-tidy", ".clang-tidy"], cwd=root,
                                 capture_output=True, text=True).stdout.split()
        if not configs:
            configs = [str(p.relative_to(root)) for p in Path(root).rglob(".clang-tidy")]
        for config in sorted(configs):
            text = (Path(root) / config).read_text(encoding="utf-8")
            base.update(f"{config}\0{text}\0".encode())
            # The header filter is matched against absolute paths: whether the tree's own
            # folder matches it changes which headers are checked.
            match = re.search(r"^HeaderFilterRegex:\s*'(.*)'\s*$", text, re.M)
            if match:
                base.update(str(bool(re.search(match.group(1), self.root + "/"))).encode())
        self.base = base.hexdigest()

    def relative(self, path):
        real = os.path.realpath(path)
        for prefix, name in ((self.build, "<build>"), (self.root, "<root>")):
            if real == prefix or real.startswith(prefix + os.sep):
                return name + real[len(prefix):]
        return real

    def relative_arg(self, arg):
        return arg.replace(self.build, "<build>").replace(self.root, "<root>")

    def key(self, command):
        """None when clang cannot list the file's inputs (clang-tidy then runs)."""
        args = command["arguments"]
        deps_args = [CLANG] + deps_arguments(args[1:]) + ["-Wno-unknown-warning-option"]
        with tempfile.NamedTemporaryFile(suffix=".d") as deps:
            done = subprocess.run(deps_args + ["-M", "-MF", deps.name], cwd=command["directory"],
                                  capture_output=True)
            if done.returncode != 0:
                return None
            text = Path(deps.name).read_text(encoding="utf-8")
        inputs = parse_make_deps(text)
        h = hashlib.sha256(self.base.encode())
        h.update(self.relative(command["file"]).encode() + b"\0")
        for arg in args[1:]:
            h.update(self.relative_arg(arg).encode() + b"\0")
        for path in sorted(set(os.path.normpath(os.path.join(command["directory"], p)) for p in inputs)):
            h.update(f"{self.relative(path)}\0{file_digest(path, self.memo)}\0".encode())
        return h.hexdigest()


def without(args, with_value, alone):
    """The arguments less the options in `with_value` (each with the argument after it) and
    those in `alone`."""
    kept = []
    skip = False
    for arg in args:
        if skip:
            skip = False
        elif arg in with_value:
            skip = True
        elif arg not in alone:
            kept.append(arg)
    return kept


def deps_arguments(args):
    """The compile arguments without the output and the compile step (clang lists inputs only)."""
    return without(args, ("-o", "-MF", "-MT", "-MQ"), ("-c", "-MD", "-MMD"))


def parse_make_deps(text):
    """Files named by a make rule written by -M (the target and escapes removed)."""
    body = text.replace("\\\n", " ")
    body = body.split(":", 1)[1] if ":" in body else ""
    names = []
    for token in re.findall(r"(?:\\ |[^\s])+", body):
        names.append(token.replace("\\ ", " "))
    return names


def cache_folder():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return Path(base) / "soramado" / "clang-tidy"


def prune(folder):
    limit = time.time() - CACHE_DAYS * 86400
    for entry in folder.iterdir():
        try:
            if entry.stat().st_mtime < limit:
                entry.unlink()
        except OSError:
            pass


def main(argv):
    if len(argv) < 3:
        print("usage: scripts/tidy.py BUILD_DIR FILE...", file=sys.stderr)
        return 2
    root = Path(__file__).resolve().parent.parent
    build = os.path.abspath(argv[1])
    files = [os.path.normpath(os.path.abspath(f)) for f in argv[2:]]
    commands = read_commands(build, root)
    missing = [f for f in files if f not in commands]
    if missing:
        print("no compile command for: " + " ".join(missing), file=sys.stderr)
        return 1
    use_cache = os.environ.get("SORAMADO_TIDY_CACHE", "1") != "0"
    folder = cache_folder()
    keys = KeyMaker(root, build) if use_cache else None
    if use_cache:
        folder.mkdir(parents=True, exist_ok=True)
        prune(folder)
    jobs = int(os.environ.get("JOBS") or os.cpu_count() or 1)

    with tempfile.TemporaryDirectory() as database:
        write_database({f: commands[f] for f in files}, database)

        def check(path):
            key = keys.key(commands[path]) if keys else None
            if key and (folder / key).exists():
                os.utime(folder / key)
                return path, True, True, ""
            done = subprocess.run([TIDY, "-p", database, "-quiet"] + EXTRA_ARGS + [path],
                                  capture_output=True, text=True)
            ok = done.returncode == 0
            if ok and key:
                (folder / key).touch()
            return path, ok, False, done.stdout + done.stderr

        failed = cached = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            for path, ok, hit, output in pool.map(check, files):
                cached += hit
                if not ok:
                    failed += 1
                    print(f"--- {os.path.relpath(path, root)}")
                    for line in output.splitlines():
                        if not NOISE.match(line):
                            print(line)
    print(f"clang-tidy: {len(files)} files, {cached} unchanged since they passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""The layers' include graph, checked against the layer rules.

Every include of "<layer>/..." in src/<layer>/ is an arrow from one layer to another. The
rules: a layer includes only the layers listed for it below; no layer below the front ends
includes Qt Widgets or reads the environment (getenv, qgetenv, qEnvironmentVariable...),
except startup/ProcessEnvironment.cpp, which reads it once for the front ends.
--graph prints the arrows with their counts. Exits 1 with the offending lines otherwise.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
BELOW = ["common", "feed", "catalogue", "playback", "library"]
ALLOWED = {
    "common": [],
    "feed": ["common"],
    "catalogue": ["common"],
    "playback": ["common"],
    "library": ["common"],
    "desktop": ["common"],
    "startup": BELOW,
    "session": BELOW,
    # The unattended recorder both front ends run; it tells through events and reports, so it
    # needs neither the desktop (each front end tells it what it wants) nor startup's reading.
    "recorder": BELOW + ["session"],
    "app": BELOW + ["startup", "session", "recorder", "desktop", "app"],
    "cli": BELOW + ["startup", "session", "recorder", "desktop", "cli"],
}
FRONT_ENDS = {"app", "cli"}
INCLUDE = re.compile(r'^\s*#\s*include\s+[<"]([^>"]+)[>"]')
ENVIRONMENT = re.compile(r"\b(std::getenv|getenv|secure_getenv|qgetenv|qEnvironmentVariable\w*|environ)\b")
WIDGETS = re.compile(r"(QtWidgets/|Q(Widget|Application|MessageBox|Dialog|MainWindow|Label|PushButton|ListWidget"
                     r"|ComboBox|ProgressBar|RadioButton|StyleFactory)\b)")
ENVIRONMENT_READER = "startup/ProcessEnvironment.cpp"


def main():
    arrows = {}
    problems = []
    for path in sorted((ROOT / "src").rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        relative = path.relative_to(ROOT / "src").as_posix()
        layer = relative.split("/")[0]
        if layer not in ALLOWED:
            problems.append(f"src/{relative}: folder {layer} is no known layer")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            where = f"src/{relative}:{number}"
            match = INCLUDE.match(line)
            if match:
                target = match.group(1)
                used = target.split("/")[0] if "/" in target else None
                if used in ALLOWED:
                    if used != layer:
                        arrows[(layer, used)] = arrows.get((layer, used), 0) + 1
                    if used not in ALLOWED[layer] + [layer]:
                        problems.append(f"{where}: {layer} may not include {target}")
                if layer not in FRONT_ENDS and WIDGETS.match(target):
                    problems.append(f"{where}: {layer} is below the front ends and may not include {target}")
                continue
            code = line.split("//")[0]
            if layer not in FRONT_ENDS and relative != ENVIRONMENT_READER and ENVIRONMENT.search(code):
                problems.append(f"{where}: {layer} reads the environment; take the value from startup")
    for cmake in sorted((ROOT / "src").glob("*/CMakeLists.txt")):
        layer = cmake.parent.name
        if layer not in FRONT_ENDS and "Widgets" in cmake.read_text(encoding="utf-8"):
            problems.append(f"src/{layer}/CMakeLists.txt: {layer} is below the front ends and may not link Qt Widgets")
    if "--graph" in sys.argv:
        for (source, target), count in sorted(arrows.items()):
            print(f"{source} -> {target}  ({count} includes)")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

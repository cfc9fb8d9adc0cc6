#!/usr/bin/env python3
"""Counts test cases in CTest's JUnit reports (ctest --output-junit FILE).

A CTest entry that runs a whole GoogleTest executable counts as the cases it ran, read from
GoogleTest's closing lines in the entry's output; any other entry (a case of its own, a shell
test) counts as one. An executable that died before its closing lines counts the cases it saw
pass, and one failure for itself. Skipped cases count as passed, as CTest counts them.

Prints "<passed> <failed>" summed over every report given; a missing report counts as one
failure.
"""

import re
import sys
import xml.etree.ElementTree as ET

RAN = re.compile(r"^\[==========\] (\d+) tests? from .* ran\.", re.M)
FAILED = re.compile(r"^\[  FAILED  \] (\d+) tests?, listed below:", re.M)
OK = re.compile(r"^\[       OK \] ", re.M)


def count_entry(case):
    failed_entry = case.get("status") == "fail" or case.find("failure") is not None
    out = case.findtext("system-out") or ""
    ran = RAN.findall(out)
    if len(ran) == 1:
        total = int(ran[0])
        failed = sum(int(n) for n in FAILED.findall(out))
        if failed_entry and failed == 0:
            # The cases all passed but the process did not end well (a leak report, a crash
            # while tearing down): the entry itself is the failure.
            return total, 1
        return total - failed, failed
    if failed_entry:
        if not ran:
            return len(OK.findall(out)), 1
        return 0, 1
    return 1, 0


def main(paths):
    passed = failed = 0
    for path in paths:
        try:
            root = ET.parse(path).getroot()
        except (OSError, ET.ParseError):
            failed += 1
            continue
        for case in root.iter("testcase"):
            p, f = count_entry(case)
            passed += p
            failed += f
    print(passed, failed)


if __name__ == "__main__":
    main(sys.argv[1:])

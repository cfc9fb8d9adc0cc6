"""The same series search in plain Python (json + re), timed for comparison."""
import json
import re
import sys
import time


def search(text, keyword):
    pattern = re.compile(keyword)
    rows = []
    for corner in json.loads(text).get("corners", []):
        values = list(corner.values())
        for turn in range(0, len(values), 8):
            chunk = values[turn:turn + 8] + [""] * 8
            if chunk[1] and pattern.search(chunk[1]):
                rows.append((chunk[1], chunk[6], chunk[7]))
    return rows


def main():
    path, keyword, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(path, encoding="utf-8") as feed:
        text = feed.read()
    rows = []
    for _ in range(runs):
        start = time.perf_counter()
        rows = search(text, keyword)
        # One line per run: milliseconds, series listed.
        print(f"{(time.perf_counter() - start) * 1000:.4f} {len(rows)}")


if __name__ == "__main__":
    main()

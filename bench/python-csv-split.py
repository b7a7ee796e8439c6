#!/usr/bin/env python3
"""Reference for the data-load benchmark: Python's csv module merely reading
and splitting every CSV file of a data set, nothing built from the rows.

Usage: python-csv-split.py DATA_DIR [REPEATS]
Prints one JSON object: the best and median seconds of a full pass."""

import csv
import json
import os
import statistics
import sys
import time


def one_pass(paths):
    rows = 0
    for path in paths:
        with open(path, newline="", encoding="utf-8", errors="replace") as f:
            for row in csv.reader(f):
                rows += len(row)
    return rows


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    folder = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) == 3 else 5
    paths = sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".csv"))
    size = sum(os.path.getsize(p) for p in paths)
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        values = one_pass(paths)
        times.append(time.perf_counter() - start)
    print(json.dumps({"files": len(paths), "bytes": size, "values": values,
                      "best_s": min(times), "median_s": statistics.median(times)}))


if __name__ == "__main__":
    main()

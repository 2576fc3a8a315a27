#!/usr/bin/env python3
"""Turns the hyperfine results of bench/run.sh into its table.

usage: summarize.py RESULTS_DIR

RESULTS_DIR holds:
  GROUP-ROUND.json  hyperfine --export-json of one round of a group of commands
  rows.tsv          scenario, tool ref, floor name, floor refs, scale, target
                    (e.g. "<=1.2"), RSS group, RSS limit in bytes: one row a line
  rates.tsv         label, ref, count: a rate of count per second of a command
  notes.tsv         label, ref, baseline ref: a median and its ratio to another
  rss.tsv           group, peak RSS in KiB of tallowmere on that group's archive
A ref is GROUP#N, the Nth command (from 0) of the group; several refs joined by
commas stand for the fastest of them. Medians pool the runs of all rounds.
Ratio = tool median / (floor median * scale).
"""

import glob
import json
import os
import statistics
import sys


def load_times(results_dir):
    times = {}
    for path in sorted(glob.glob(os.path.join(results_dir, "*.json"))):
        group = os.path.basename(path).rsplit("-", 1)[0]
        with open(path) as round_file:
            for index, result in enumerate(json.load(round_file)["results"]):
                times.setdefault(f"{group}#{index}", []).extend(result["times"])
    return times


def read_tsv(path):
    if not os.path.exists(path):
        return []
    with open(path) as tsv:
        return [line.rstrip("\n").split("\t") for line in tsv if line.strip()]


def median_of(times, refs):
    """The lowest median among refs, and the ref that has it."""
    medians = [(statistics.median(times[ref]), ref) for ref in refs.split(",") if ref in times]
    return min(medians) if medians else (None, None)


def meets(ratio, target):
    if target.startswith("<="):
        return ratio <= float(target[2:])
    if target.startswith("<"):
        return ratio < float(target[1:])
    raise ValueError(f"unknown target {target}")


def format_row(cells, widths):
    return "  ".join(cell.ljust(width) for cell, width in zip(cells, widths)).rstrip()


def table_rows(times, rows, rss):
    header = ["scenario", "tallowmere", "floor or peer", "floor", "ratio", "target",
              "peak RSS", "result"]
    out = [header]
    for scenario, tool_ref, floor_name, floor_refs, scale, target, rss_group, limit in rows:
        tool, _ = median_of(times, tool_ref)
        floor, _ = median_of(times, floor_refs)
        if tool is None or floor is None:
            out.append([scenario, "-", floor_name, "-", "-", target, "-", "not run"])
            continue
        ratio = tool / (floor * float(scale))
        rss_kib = rss.get(rss_group)
        memory_ok = rss_kib is not None and rss_kib * 1024 <= int(limit)
        rss_cell = f"{rss_kib / 1024:.0f} MiB" if rss_kib is not None else "-"
        if rss_kib is not None:
            rss_cell += " ok" if memory_ok else f" over {int(limit) / 2**20:.0f}"
        verdict = "pass" if meets(ratio, target) and memory_ok else "MISS"
        out.append([scenario, f"{tool:.3f} s", floor_name, f"{floor:.3f} s", f"{ratio:.3f}",
                    target, rss_cell, verdict])
    return out


def main(argv):
    if len(argv) != 2:
        print("usage: summarize.py RESULTS_DIR", file=sys.stderr)
        return 2
    results_dir = argv[1]
    times = load_times(results_dir)
    rss = {group: int(kib) for group, kib in read_tsv(os.path.join(results_dir, "rss.tsv"))}
    rows = table_rows(times, read_tsv(os.path.join(results_dir, "rows.tsv")), rss)
    widths = [max(len(row[column]) for row in rows) for column in range(len(rows[0]))]
    print(format_row(rows[0], widths))
    print("  ".join("-" * width for width in widths))
    for row in rows[1:]:
        print(format_row(row, widths))
    for label, ref, count in read_tsv(os.path.join(results_dir, "rates.tsv")):
        median, _ = median_of(times, ref)
        if median is not None:
            print(f"{label}: {int(count) / median:,.0f} files/s (median {median:.3f} s)")
    for label, ref, baseline_ref in read_tsv(os.path.join(results_dir, "notes.tsv")):
        median, _ = median_of(times, ref)
        baseline, _ = median_of(times, baseline_ref)
        if median is not None and baseline is not None:
            print(f"{label}: {median:.3f} s, {median / baseline:.2f} times {baseline:.3f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

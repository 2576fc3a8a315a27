#!/usr/bin/env python3
"""Turns the hyperfine results of bench/run.sh into its tables.

usage: summarize.py RESULTS_DIR

RESULTS_DIR holds:
  GROUP-ROUND.json  hyperfine --export-json of one round of a group of commands
  GROUP.names       the name of each command of the group, one a line, in order
  rows.tsv          scenario, cache state, tool ref, floor name, floor refs,
                    scale, target (e.g. "<=1.2", or "-" for none), RSS key, RSS
                    limit in bytes, before ref ("-" for none), check key ("-"
                    for none): one row a line
  rates.tsv         label, ref, count: a rate of count per second of a command
  notes.tsv         label, ref, baseline ref: a median and its ratio to another
  windows.tsv       label, cache state, ref, baseline ref: the window table
  rss.tsv           RSS key, program (tool or before), "peak-KiB page-faults",
                    exit status, the exception reported (if any)
  faults.tsv        ref, page faults of one run of that command
  checks.tsv        check key, "ok" or "failed"
A ref is GROUP#NAME; several refs joined by commas stand for the fastest of
them. Medians pool the runs of all rounds.
Ratio = tool median / (floor median * scale); now/before = tool median / the
earlier tool's median in the same rounds, which may be at most BEFORE_LIMIT.
"""

import glob
import json
import os
import statistics
import sys

BEFORE_LIMIT = 1.05


def load_times(results_dir):
    times = {}
    for path in sorted(glob.glob(os.path.join(results_dir, "*.json"))):
        group = os.path.basename(path)[:-len(".json")].rsplit("-", 1)[0]
        with open(os.path.join(results_dir, group + ".names")) as names_file:
            names = names_file.read().split("\n")
        with open(path) as round_file:
            for index, result in enumerate(json.load(round_file)["results"]):
                times.setdefault(f"{group}#{names[index]}", []).extend(result["times"])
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
    if target == "-":
        return True
    if target.startswith("<="):
        return ratio <= float(target[2:])
    if target.startswith("<"):
        return ratio < float(target[1:])
    raise ValueError(f"unknown target {target}")


def format_table(rows):
    widths = [max(len(row[column]) for row in rows) for column in range(len(rows[0]))]
    lines = ["  ".join(cell.ljust(width) for cell, width in zip(rows[0], widths)).rstrip(),
             "  ".join("-" * width for width in widths)]
    lines += ["  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip()
              for row in rows[1:]]
    return "\n".join(lines)


def read_rss(results_dir):
    """{(key, program): (peak KiB, page faults, exit status, exception)}"""
    rss = {}
    for key, program, usage, status, *exception in read_tsv(os.path.join(results_dir, "rss.tsv")):
        kib, faults = usage.split()
        rss[(key, program)] = (int(kib), int(faults), int(status), "".join(exception))
    return rss


def rss_cell(rss, key, limit):
    """The cell and whether the tool stayed within the limit and ran to its end."""
    if (key, "tool") not in rss:
        return "-", False
    kib, _, status, exception = rss[(key, "tool")]
    ok = kib * 1024 <= int(limit) and status == 0
    cell = f"{kib / 1024:.0f} MiB"
    if status != 0:
        cell += f" failed ({exception or status})"
    else:
        cell += " ok" if ok else f" over {int(limit) / 2**20:.0f}"
    return cell, ok


def before_cells(times, tool, before_ref):
    """The earlier tool's median, now/before, and whether it holds."""
    if before_ref == "-":
        return "-", "-", True
    before, _ = median_of(times, before_ref)
    if before is None:
        return "-", "-", True
    ratio = tool / before
    holds = ratio <= BEFORE_LIMIT
    return f"{before:.3f} s", f"{ratio:.3f} " + ("ok" if holds else "over"), holds


def main_table(times, rows, rss, checks):
    out = [["scenario", "cache", "tallowmere", "floor or peer", "floor", "ratio", "target",
            "peak RSS", "before", "now/before", "result"]]
    for (scenario, state, tool_ref, floor_name, floor_refs, scale, target, rss_key, limit,
         before_ref, check) in rows:
        tool, _ = median_of(times, tool_ref)
        floor, _ = median_of(times, floor_refs)
        if tool is None or floor is None:
            out.append([scenario, state, "-", floor_name, "-", "-", target, "-", "-", "-",
                        "not run"])
            continue
        ratio = tool / (floor * float(scale))
        memory, memory_ok = rss_cell(rss, rss_key, limit)
        before, now_before, before_ok = before_cells(times, tool, before_ref)
        check_ok = check == "-" or checks.get(check) == "ok"
        failed = [what for what, ok in (("time", meets(ratio, target)), ("RSS", memory_ok),
                                        ("before", before_ok), ("waves", check_ok)) if not ok]
        verdict = "pass" if not failed else "MISS " + ",".join(failed)
        out.append([scenario, state, f"{tool:.3f} s", floor_name, f"{floor:.3f} s",
                    f"{ratio:.3f}", target, memory, before, now_before, verdict])
    return format_table(out)


def window_table(times, windows, faults):
    states = []
    for _, state, _, _ in windows:
        if state not in states:
            states.append(state)
    header = ["wave-free 1 GiB, scan only"]
    for state in states:
        header += [f"{state}", "x cat", "faults"]
    out = [header]
    labels = []
    for label, _, _, _ in windows:
        if label not in labels:
            labels.append(label)
    cells = {(label, state): (ref, baseline) for label, state, ref, baseline in windows}
    for label in labels:
        row = [label]
        for state in states:
            ref, baseline_ref = cells.get((label, state), ("", ""))
            median, _ = median_of(times, ref) if ref else (None, None)
            baseline, _ = median_of(times, baseline_ref) if ref else (None, None)
            if median is None or baseline is None:
                row += ["-", "-", "-"]
                continue
            row += [f"{median:.3f} s", f"{median / baseline:.2f}", faults.get(ref, "-")]
        out.append(row)
    cat_row = ["cat"]
    for state in states:
        baseline_ref = next(base for _, s, _, base in windows if s == state)
        baseline, _ = median_of(times, baseline_ref)
        cat_row += [f"{baseline:.3f} s" if baseline is not None else "-", "1.00", "-"]
    out.append(cat_row)
    return format_table(out)


def rss_lines(rss):
    keys = []
    for key, _ in rss:
        if key not in keys:
            keys.append(key)
    out = [["peak RSS", "tallowmere", "before"]]
    for key in keys:
        row = [key]
        for program in ("tool", "before"):
            if (key, program) not in rss:
                row.append("-")
                continue
            kib, _, status, exception = rss[(key, program)]
            cell = f"{kib / 1024:.0f} MiB"
            if status != 0:
                cell += f", exit {status}" + (f" {exception}" if exception else "")
            row.append(cell)
        out.append(row)
    return format_table(out)


def main(argv):
    if len(argv) != 2:
        print("usage: summarize.py RESULTS_DIR", file=sys.stderr)
        return 2
    results_dir = argv[1]
    times = load_times(results_dir)
    rss = read_rss(results_dir)
    checks = dict(read_tsv(os.path.join(results_dir, "checks.tsv")))
    faults = dict(read_tsv(os.path.join(results_dir, "faults.tsv")))
    print(main_table(times, read_tsv(os.path.join(results_dir, "rows.tsv")), rss, checks))
    for label, ref, count in read_tsv(os.path.join(results_dir, "rates.tsv")):
        median, _ = median_of(times, ref)
        if median is not None:
            print(f"{label}: {int(count) / median:,.0f} files/s (median {median:.3f} s)")
    for label, ref, baseline_ref in read_tsv(os.path.join(results_dir, "notes.tsv")):
        median, _ = median_of(times, ref)
        baseline, _ = median_of(times, baseline_ref)
        if median is not None and baseline is not None:
            print(f"{label}: {median:.3f} s, {median / baseline:.2f} times {baseline:.3f} s")
    windows = read_tsv(os.path.join(results_dir, "windows.tsv"))
    if windows:
        print()
        print("Windows: the scan alone (window_floor, the tool's WaveScanner, nothing written)")
        print("through mapped views or reads into one buffer, with the tool and cat of the")
        print("same runs; faults are the page faults of one more run of each.")
        print(window_table(times, windows, faults))
    if rss:
        print()
        print("Peak resident memory of each program on each archive and cache state:")
        print(rss_lines(rss))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

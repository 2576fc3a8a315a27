#!/usr/bin/env python3
"""Turns the results of bench/run.sh into its tables.

usage: summarize.py SCENARIOS RESULTS_DIR [--divisor N] [--before NAME]

SCENARIOS is the table of rows (bench/scenarios.txt), read by the names of
its columns. RESULTS_DIR holds, for each archive ARCHIVE (its file name
without .ras) in each page-cache state STATE ("as is" written as-is):
  ARCHIVE.STATE-ROUND.json  hyperfine --export-json of one round
  ARCHIVE.STATE.names       the name of each command of those rounds, in order
and, with a header line naming their columns, tab-separated:
  rss.tsv     archive, state, program, peak_kib, status, exception
  checks.tsv  archive, status (crosscheck.py's exit status)
Medians pool the runs of all rounds. Ratio = the tool's median / the median of
what the row is against; with --before NAME, now/before = the tool's median /
the median of the command NAME in the same rounds, which may be at most
BEFORE_LIMIT. --divisor N: the archives were made N times smaller than the
table says.
"""

import argparse
import csv
import glob
import json
import os
import statistics
import sys

BEFORE_LIMIT = 1.05
# The tool's peak memory, whatever the archive's size.
RSS_LIMIT_KIB = 64 * 1024
STATES = ["cp", "drop", "cold", "as is"]
CARVERS = ["foremost", "scalpel", "binwalk"]
UNITS = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}


def read_table(path):
    """The rows of the scenario table, as dicts keyed by its header's names."""
    rows, header = [], None
    with open(path) as table:
        for line in table:
            line = line.split("#", 1)[0]
            if not line.strip():
                continue
            fields = [field.strip() for field in line.split("|")]
            if header is None:
                header = fields
            else:
                rows.append(dict(zip(header, fields)))
    return rows


def read_tsv(path):
    if not os.path.exists(path):
        return []
    with open(path, newline="") as tsv:
        return list(csv.DictReader(tsv, delimiter="\t"))


def load_times(results_dir):
    times = {}
    for path in sorted(glob.glob(os.path.join(results_dir, "*.json"))):
        group = os.path.basename(path)[:-len(".json")].rsplit("-", 1)[0]
        with open(os.path.join(results_dir, group + ".names")) as names_file:
            names = names_file.read().split("\n")
        with open(path) as round_file:
            for index, result in enumerate(json.load(round_file)["results"]):
                times.setdefault((group, names[index]), []).extend(result["times"])
    return times


def group_of(archive, state):
    """The name run.sh gives the timings of an archive in a state."""
    return archive.replace(" ", "-") + "." + state.replace(" ", "-")


def archive_label(archive, divisor):
    """"dense 1G" -> "dense 1 GiB"; a wave count stays a count."""
    kind, amount = archive.split(" ", 1)
    unit = UNITS.get(amount[-1:], 1)
    value = int(amount.rstrip("KMG")) * unit // divisor
    if unit == 1:
        return f"{kind} {value:,}"
    for suffix, size in (("GiB", 1 << 30), ("MiB", 1 << 20), ("KiB", 1 << 10)):
        if value >= size:
            return f"{kind} {value / size:g} {suffix}"
    return f"{kind} {value} bytes"


def against_label(against, divisor):
    """What a row is against, with another archive's size as it was made."""
    if against.startswith("tool on "):
        return "tool on " + archive_label(against[len("tool on "):], divisor)
    return against


def median(times, group, name):
    if name == "fastest carver":
        medians = [median(times, group, carver) for carver in CARVERS]
        medians = [value for value in medians if value is not None]
        return min(medians) if medians else None
    runs = times.get((group, name))
    return statistics.median(runs) if runs else None


def meets(ratio, target):
    if target == "-":
        return True
    if target.startswith("<="):
        return ratio <= float(target[2:])
    if target.startswith("<"):
        return ratio < float(target[1:])
    raise ValueError(f"unknown target {target}")


def target_in(target, state):
    """The bound of a row in one cache state: "<=0.8 cold<=1.0" holds <=0.8
    in every state but cold, where it holds <=1.0."""
    bound = "-"
    for word in target.split():
        if word.startswith(state + "<"):
            return word[len(state):]
        if word[0] in "<-":
            bound = word
    return bound


def tool_name(row):
    """How the row runs the tool: "tool", or "tool" and its options or
    "windows"."""
    return "tool" if row.get("tool", "-") == "-" else "tool " + row["tool"]


def against_name(row):
    """The command the row is against: "tool one at a time" is the
    one-at-a-time build run as the row runs the tool."""
    if row["against"] == "tool one at a time":
        return tool_name(row) + " one at a time"
    return row["against"]


def rss_cell(rss, archive, state, name="tool"):
    """The tool's peak memory, run as `name`, and whether it stayed within the
    limit and the run ended well."""
    run = rss.get((archive, state, name))
    if run is None:
        return "-", False
    kib, status = int(run["peak_kib"]), int(run["status"])
    cell = f"{kib / 1024:.0f} MiB"
    if status != 0:
        return cell + f" failed ({run['exception'] or status})", False
    if kib > RSS_LIMIT_KIB:
        return cell + f" over {RSS_LIMIT_KIB // 1024}", False
    return cell + " ok", True


def format_table(rows):
    widths = [max(len(row[column]) for row in rows) for column in range(len(rows[0]))]
    lines = ["  ".join(cell.ljust(width) for cell, width in zip(rows[0], widths)).rstrip(),
             "  ".join("-" * width for width in widths)]
    lines += ["  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip()
              for row in rows[1:]]
    return "\n".join(lines)


def main_table(table, times, rss, checks, divisor, before):
    header = ["scenario", "archive", "cache", "tallowmere", "against", "its median", "ratio",
              "target", "peak RSS"]
    if before:
        header += ["before", "now/before"]
    out = [header + ["result"]]
    for state in STATES:
        for row in table:
            if state not in (row["states"] if row["states"] == "as is" else row["states"].split()):
                continue
            out.append(main_row(row, state, times, rss, checks, divisor, before))
    return format_table(out)


def main_row(row, state, times, rss, checks, divisor, before):
    group = group_of(row["archive"], state)
    tool = median(times, group, tool_name(row))
    floor = median(times, group, against_name(row))
    cells = [row["row"], archive_label(row["archive"], divisor), state]
    target = target_in(row["target"], state)
    if tool is None or floor is None:
        missing = ["-", against_label(row["against"], divisor), "-", "-", target, "-"]
        return cells + missing + (["-", "-"] if before else []) + ["not run"]
    ratio = tool / floor
    memory, memory_ok = rss_cell(rss, row["archive"], state, tool_name(row))
    cells += [f"{tool:.3f} s", against_label(row["against"], divisor), f"{floor:.3f} s",
              f"{ratio:.3f}", target, memory]
    verdicts = [("time", meets(ratio, target)), ("RSS", memory_ok)]
    if before:
        earlier = median(times, group, before)
        if earlier is None:
            cells += ["-", "-"]
        else:
            held = tool / earlier <= BEFORE_LIMIT
            cells += [f"{earlier:.3f} s", f"{tool / earlier:.3f} " + ("ok" if held else "over")]
            verdicts.append(("before", held))
    if row["check"] == "waves":
        verdicts.append(("waves", checks.get(row["archive"]) == "0"))
    failed = [what for what, ok in verdicts if not ok]
    return cells + ["pass" if not failed else "MISS " + ",".join(failed)]


def rss_table(rss, divisor):
    programs = []
    for (_, _, program) in rss:
        if program not in programs:
            programs.append(program)
    keys = []
    for (archive, state, _) in rss:
        if (archive, state) not in keys:
            keys.append((archive, state))
    out = [["peak RSS", "cache"] + programs]
    for archive, state in keys:
        row = [archive_label(archive, divisor), state]
        for program in programs:
            run = rss.get((archive, state, program))
            if run is None:
                row.append("-")
                continue
            cell = f"{int(run['peak_kib']) / 1024:.0f} MiB"
            if run["status"] != "0":
                cell += f", exit {run['status']} {run['exception']}".rstrip()
            row.append(cell)
        out.append(row)
    return format_table(out)


def main(argv):
    parser = argparse.ArgumentParser(description="Prints bench/run.sh's tables.")
    parser.add_argument("scenarios")
    parser.add_argument("results_dir")
    parser.add_argument("--divisor", type=int, default=1)
    parser.add_argument("--before", help="the name of the earlier tool's command")
    options = parser.parse_args(argv[1:])
    table = read_table(options.scenarios)
    times = load_times(options.results_dir)
    rss = {(run["archive"], run["state"], run["program"]): run
           for run in read_tsv(os.path.join(options.results_dir, "rss.tsv"))}
    checks = {check["archive"]: check["status"]
              for check in read_tsv(os.path.join(options.results_dir, "checks.tsv"))}
    print(main_table(table, times, rss, checks, options.divisor, options.before))
    if rss:
        print()
        print("Peak resident memory of each program on each archive and cache state:")
        print(rss_table(rss, options.divisor))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

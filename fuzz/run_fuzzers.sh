#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset) and runs each of them for
# SECONDS (default 60), all at once. Exits non-zero when any target reports a
# finding: a broken rule, a sanitizer report, a crash, a leak, an input that
# runs longer than 10 seconds or memory running out.
#
# Needs the Debian packages cmake, ninja-build, g++ (for its C++ library), clang and
# libclang-rt-14-dev (libFuzzer and the sanitizer runtimes).
#
# The seeds in fuzz/corpus/ are only read. What each target learns goes to
# build/fuzz/corpus/TARGET and is used again by the next run; findings are
# saved in build/fuzz/findings/ and replayed with build/fuzz/fuzz/TARGET_fuzzer FILE.
set -euo pipefail

seconds="${1:-60}"
case "$seconds" in
  '' | *[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;;
esac

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build=build/fuzz

if ! command -v clang++ > /dev/null; then
  echo "clang++ not found: apt-get install clang libclang-rt-14-dev" >&2
  exit 2
fi

cmake --preset fuzz
cmake --build --preset fuzz --parallel 2

# Each target with the longest input it is given: room for arguments of 4096
# characters, for reports past the 1023-character cut, for waves of a few
# hundred chunks, for archives of a few thousand bytes, for archives of a few
# hundred written both ways.
targets=(command_line:4200 failure_report:2400 wave_format:4096 wave_scanner:8192
         waves_at_once:1024)

mkdir -p "$build/findings"
pids=()
for target in "${targets[@]}"; do
  name="${target%%:*}"
  max_len="${target##*:}"
  mkdir -p "$build/corpus/$name"
  options=(-max_total_time="$seconds" -max_len="$max_len" -timeout=10 -print_final_stats=1
           -artifact_prefix="$build/findings/$name-")
  if [ -f "fuzz/$name.dict" ]; then
    options+=(-dict="fuzz/$name.dict")
  fi
  "$build/fuzz/${name}_fuzzer" "${options[@]}" "$build/corpus/$name" "fuzz/corpus/$name" \
    > "$build/$name.log" 2>&1 &
  pids+=("$!")
done

status=0
for i in "${!targets[@]}"; do
  name="${targets[$i]%%:*}"
  log="$build/$name.log"
  if wait "${pids[$i]}"; then
    echo "$name: no finding in ${seconds}s ($(grep -o 'Done [0-9]* runs' "$log" || echo 'no run count'))"
  else
    status=1
    echo "$name: FINDING (full log: $log)"
    grep -E 'broken rule|ERROR|SUMMARY|runtime error|Test unit written' "$log" || tail -n 20 "$log"
  fi
done
exit "$status"

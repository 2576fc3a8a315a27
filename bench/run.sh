#!/usr/bin/env bash
# Times tallowmere against what the hardware allows (cp and cat of the same
# archive, a program that only writes the same wave files) and against the
# file carvers foremost, scalpel and binwalk, and prints one table. See
# bench/README.md for what the rows mean.
#
# Environment:
#   BENCH_BUILD   build folder (default: build/bench in the source tree)
#   BENCH_TMPDIR  where the work folder for archives and outputs goes (default
#                 /tmp); it needs about 7 GiB free and is removed at the end
#   BENCH_ROUNDS  rounds per scenario; the commands of a scenario take turns
#                 round by round, so a slow spell of the machine hits them alike
#                 (default 5)
#   BENCH_RUNS    timed runs of each command in a round (default 3)
#   BENCH_KEEP=1  keep the work folder
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BENCH_BUILD:-$ROOT/build/bench}
ROUNDS=${BENCH_ROUNDS:-5}
RUNS=${BENCH_RUNS:-3}
NEEDED_KIB=$((7 * 1024 * 1024))
MIB=$((1024 * 1024))
# Peak memory allowed on top of the archive itself.
RSS_HEADROOM=$((16 * MIB))

log() { printf '[%s] %s\n' "$(date +%H:%M:%S)" "$*" >&2; }
die() { log "error: $*"; exit 1; }

install_missing_packages() {
  local missing=() command package
  for pair in hyperfine:hyperfine time:/usr/bin/time foremost:foremost scalpel:scalpel \
              binwalk:binwalk; do
    package=${pair%%:*}
    command=${pair#*:}
    command -v "$command" > /dev/null || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  log "installing ${missing[*]} with apt-get"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
}

build_programs() {
  local build_log=$BUILD/build.log
  mkdir -p "$BUILD"
  log "building tallowmere (default preset) in $BUILD/tool"
  { (cd "$ROOT" && cmake --preset default -B "$BUILD/tool" -DTALLOWMERE_TESTS=OFF) &&
    cmake --build "$BUILD/tool" --target tallowmere; } > "$build_log" 2>&1 ||
    die "building the tool failed; see $build_log"
  log "building make_archive and wave_files_floor in $BUILD/programs"
  { cmake -S "$ROOT/bench" -B "$BUILD/programs" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
    cmake --build "$BUILD/programs" --target make_archive wave_files_floor; } >> "$build_log" 2>&1 ||
    die "building the benchmark programs failed; see $build_log"
  TOOL=$BUILD/tool/src/tallowmere
  MAKE_ARCHIVE=$BUILD/programs/fixture/make_archive
  FLOOR=$BUILD/programs/wave_files_floor
}

make_work_folder() {
  local parent=${BENCH_TMPDIR:-/tmp}
  local available
  available=$(df --output=avail -k "$parent" | tail -1)
  [ "$available" -ge "$NEEDED_KIB" ] ||
    die "$parent has $((available / 1024)) MiB free; the benchmark needs $((NEEDED_KIB / 1024))"
  WORK=$(mktemp -d "$parent/tallowmere-bench.XXXXXX")
  if [ "${BENCH_KEEP:-0}" != 1 ]; then
    trap 'rm -rf "$WORK"' EXIT
  fi
  RESULTS=$WORK/results
  OUT=$WORK/out
  mkdir -p "$RESULTS"
}

make_archives() {
  log "generating archives in $WORK"
  cd "$WORK"
  "$MAKE_ARCHIVE" --manifest dense-1g.txt dense 1G dense-1g.ras
  # The same wave sizes from offsets rounded down to a 4 KiB page: what the
  # copies would cost if the waves lay page-aligned in the archive, as the
  # archive itself does for cp.
  awk '{ print $1 - $1 % 4096, $2 }' dense-1g.txt > dense-1g-aligned.txt
  "$MAKE_ARCHIVE" random 1G random-1g.ras
  "$MAKE_ARCHIVE" --manifest dense-256m.txt dense 256M dense-256m.ras
  "$MAKE_ARCHIVE" --manifest random-256m.txt random 256M random-256m.ras
  "$MAKE_ARCHIVE" riff-repeat 256M riff-256m.ras
  "$MAKE_ARCHIVE" riffx-repeat 256M riffx-256m.ras
  "$MAKE_ARCHIVE" riff-repeat 128M riff-128m.ras
  "$MAKE_ARCHIVE" riffx-repeat 128M riffx-128m.ras
  "$MAKE_ARCHIVE" --manifest small-waves.txt small-waves 100000 small-waves.ras
  # The carvers' settings: RIFF/WAVE only. scalpel carves its maximum size
  # from each header (there is no footer to stop at); the largest wave of the
  # dense archive is about 11 MiB.
  printf 'wav\ty\t16777216\tRIFF????WAVE\n' > scalpel.conf
  printf '0\tstring\tRIFF\tRIFF data\n>8\tstring\tWAVE\t\\b, WAVE audio\n>4\tulelong+8\tx\t\\b, %%d bytes{size:%%d}\n' \
    > binwalk.magic
  warm_page_cache ./*.ras
}

# Every archive comes from the page cache in every run, and all of them in the
# same state: dropped from the cache, then read back once by cat. (How the cache
# holds a file, in 4 KiB pages or in large folios, changes how fast it can be
# mapped; a file just written can be held either way.)
warm_page_cache() {
  sync
  python3 - "$@" << 'EOF_PYTHON'
import os, sys
for path in sys.argv[1:]:
    fd = os.open(path, os.O_RDONLY)
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    os.close(fd)
EOF_PYTHON
  cat "$@" > /dev/null
}

# measure GROUP COMMAND...: ROUNDS rounds of hyperfine over the commands, each
# run after an empty output folder and a sync (no earlier run's dirty pages
# are written back during a later one). Standard output goes to /dev/null.
measure() {
  local group=$1 round
  shift
  log "timing $group"
  for ((round = 1; round <= ROUNDS; round++)); do
    hyperfine -N --style none --warmup 1 --runs "$RUNS" \
      --prepare "sh -c 'rm -rf $OUT && mkdir -p $OUT/binwalk && sync'" \
      --export-json "$RESULTS/$group-$round.json" "$@" > /dev/null 2>> "$RESULTS/hyperfine.log"
  done
}

# peak_rss GROUP ARCHIVE: tallowmere's maximum resident set size on ARCHIVE.
peak_rss() {
  rm -rf "$OUT" && mkdir -p "$OUT"
  /usr/bin/time -v -o "$WORK/time.txt" "$TOOL" "$2" "$OUT/" > /dev/null
  printf '%s\t%s\n' "$1" \
    "$(awk -F': ' '/Maximum resident set size/ {print $2}' "$WORK/time.txt")" >> "$RESULTS/rss.tsv"
}

carver_commands() {
  local archive=$1
  echo "foremost -Q -t wav -i $archive -o $OUT/foremost"
  echo "scalpel -c $WORK/scalpel.conf -o $OUT/scalpel $archive"
  echo "binwalk $BINWALK_USER -q -m $WORK/binwalk.magic -D wave:wav -C $OUT/binwalk $archive"
}

run_scenarios() {
  cd "$WORK"
  local carvers
  measure dense-1g "$TOOL dense-1g.ras $OUT/" "cp dense-1g.ras $OUT/" \
    "$FLOOR dense-1g.txt dense-1g.ras $OUT/" "$FLOOR dense-1g-aligned.txt dense-1g.ras $OUT/"
  measure random-1g "$TOOL random-1g.ras $OUT/" "cat random-1g.ras"
  measure adversarial "$TOOL random-256m.ras $OUT/" "$TOOL riff-256m.ras $OUT/" \
    "$TOOL riffx-256m.ras $OUT/" "$TOOL riff-128m.ras $OUT/" "$TOOL riffx-128m.ras $OUT/"
  measure small-waves "$TOOL small-waves.ras $OUT/" \
    "$FLOOR small-waves.txt small-waves.ras $OUT/"
  mapfile -t carvers < <(carver_commands dense-256m.ras)
  measure carvers-dense "$TOOL dense-256m.ras $OUT/" "${carvers[@]}"
  mapfile -t carvers < <(carver_commands random-256m.ras)
  measure carvers-random "$TOOL random-256m.ras $OUT/" "${carvers[@]}"

  log "measuring peak memory"
  peak_rss dense-1g dense-1g.ras
  peak_rss random-1g random-1g.ras
  peak_rss riff-256m riff-256m.ras
  peak_rss riffx-256m riffx-256m.ras
  peak_rss small-waves small-waves.ras
  peak_rss dense-256m dense-256m.ras
  peak_rss random-256m random-256m.ras
}

size_of() { stat -c %s "$WORK/$1"; }
limit_of() { echo $(($(size_of "$1") + RSS_HEADROOM)); }

write_rows() {
  local rows=$RESULTS/rows.tsv
  {
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' \
      "wave-dense 1 GiB" "dense-1g#0" "cp" "dense-1g#1" 1 "<=1.2" dense-1g "$(limit_of dense-1g.ras)" \
      "wave-dense 1 GiB" "dense-1g#0" "wave_files_floor" "dense-1g#2" 1 "<=1.2" dense-1g "$(limit_of dense-1g.ras)" \
      "wave-free 1 GiB" "random-1g#0" "cat" "random-1g#1" 1 "<=3" random-1g "$(limit_of random-1g.ras)" \
      "RIFF repeated 256 MiB" "adversarial#1" "wave-free 256 MiB" "adversarial#0" 1 "<=1.5" riff-256m "$(limit_of riff-256m.ras)" \
      "RIFF+WAVX repeated 256 MiB" "adversarial#2" "wave-free 256 MiB" "adversarial#0" 1 "<=1.5" riffx-256m "$(limit_of riffx-256m.ras)" \
      "RIFF repeated: 256 vs 128 MiB per byte" "adversarial#1" "same at 128 MiB" "adversarial#3" 2 "<=1.25" riff-256m "$(limit_of riff-256m.ras)" \
      "RIFF+WAVX: 256 vs 128 MiB per byte" "adversarial#2" "same at 128 MiB" "adversarial#4" 2 "<=1.25" riffx-256m "$(limit_of riffx-256m.ras)" \
      "100,000 small waves" "small-waves#0" "wave_files_floor" "small-waves#1" 1 "<=1.2" small-waves "$(limit_of small-waves.ras)" \
      "wave-dense 256 MiB" "carvers-dense#0" "foremost" "carvers-dense#1" 1 "<1" dense-256m "$(limit_of dense-256m.ras)" \
      "wave-dense 256 MiB" "carvers-dense#0" "scalpel" "carvers-dense#2" 1 "<1" dense-256m "$(limit_of dense-256m.ras)" \
      "wave-dense 256 MiB" "carvers-dense#0" "binwalk" "carvers-dense#3" 1 "<1" dense-256m "$(limit_of dense-256m.ras)" \
      "wave-free 256 MiB" "carvers-random#0" "foremost" "carvers-random#1" 1 "<1" random-256m "$(limit_of random-256m.ras)" \
      "wave-free 256 MiB" "carvers-random#0" "scalpel" "carvers-random#2" 1 "<1" random-256m "$(limit_of random-256m.ras)" \
      "wave-free 256 MiB" "carvers-random#0" "binwalk" "carvers-random#3" 1 "<1" random-256m "$(limit_of random-256m.ras)" \
      "wave-free 256 MiB" "carvers-random#0" "fastest carver" "carvers-random#1,carvers-random#2,carvers-random#3" 1 "<=0.2" random-256m "$(limit_of random-256m.ras)"
  } > "$rows"
  printf '%s\t%s\t%s\n' \
    "small waves, tallowmere" "small-waves#0" 100000 \
    "small waves, wave_files_floor" "small-waves#1" 100000 > "$RESULTS/rates.tsv"
  printf '%s\t%s\t%s\n' \
    "wave-dense 1 GiB, the same copies from page-aligned offsets (wave_files_floor) vs cp" \
    "dense-1g#3" "dense-1g#1" \
    "wave-dense 1 GiB, the copies from the waves' own offsets (wave_files_floor) vs cp" \
    "dense-1g#2" "dense-1g#1" > "$RESULTS/notes.tsv"
}

# cross_check ARCHIVE: every tool once into its own folder, then the waves compared.
cross_check() {
  local archive=$1 base=${1%.ras} carvers
  local check=$WORK/check-$base
  rm -rf "$check" "$OUT" && mkdir -p "$check" "$OUT/binwalk"
  "$TOOL" "$archive" "$check/tallowmere/" > /dev/null
  mapfile -t carvers < <(carver_commands "$archive")
  for command in "${carvers[@]}"; do
    eval "$command" > /dev/null 2>&1 || log "failed: $command"
  done
  mv "$OUT/foremost" "$OUT/scalpel" "$OUT/binwalk" "$check/"
  echo "$archive:"
  python3 "$ROOT/bench/crosscheck.py" "$archive" "$base.txt" tallowmere="$check/tallowmere" \
    foremost="$check/foremost" scalpel="$check/scalpel" binwalk="$check/binwalk" || true
  rm -rf "$check"
}

describe_machine() {
  echo "Measured $(date '+%Y-%m-%d %H:%M %Z') on $(nproc) CPUs," \
    "$(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo)," \
    "$(awk '/MemTotal/ {printf "%.0f GiB RAM", $2 / 1048576}' /proc/meminfo)," \
    "Linux $(uname -r), work folder on $(df --output=fstype "$WORK" | tail -1)," \
    "load average before the run: $LOAD_BEFORE."
  echo "Peers: $(dpkg-query -W -f '${Package} ${Version}, ' foremost scalpel binwalk 2> /dev/null)" \
    "timed with $(hyperfine --version)."
  echo "Medians of $((ROUNDS * RUNS)) runs per command ($ROUNDS rounds of $RUNS), warm page cache," \
    "tool output to /dev/null."
}

main() {
  local started=$SECONDS
  # binwalk runs its extractors as another user unless told to stay root.
  BINWALK_USER=""
  [ "$(id -u)" -eq 0 ] && BINWALK_USER=--run-as=root
  LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
  install_missing_packages
  build_programs
  make_work_folder
  make_archives
  run_scenarios
  write_rows
  echo
  describe_machine
  echo
  python3 "$ROOT/bench/summarize.py" "$RESULTS"
  echo
  echo "Cross-check of the extracted waves against the waves make_archive placed:"
  cd "$WORK"
  cross_check dense-256m.ras
  cross_check random-256m.ras
  echo
  echo "Total benchmark time: $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s."
}

main "$@"

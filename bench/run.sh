#!/usr/bin/env bash
# Times tallowmere against what the hardware allows (cp and cat of the same
# archive, programs that only write the same wave files or only move the scan
# through the archive) and against the file carvers foremost, scalpel and
# binwalk, in two page-cache states, optionally against the tool as built from
# an earlier revision, and prints one table. See bench/README.md for what the
# rows mean.
#
# Environment:
#   BENCH_BUILD        build folder (default: build/bench in the source tree)
#   BENCH_TMPDIR       where the work folder for archives and outputs goes
#                      (default /tmp); it needs about 17 GiB free and a file
#                      system with sparse files, and is removed at the end
#   BENCH_ROUNDS       rounds per scenario; the commands of a scenario take
#                      turns round by round, so a slow spell of the machine hits
#                      them alike (default 5)
#   BENCH_RUNS         timed runs of each command in a round (default 3)
#   BENCH_BIG_RUNS     the same for the 4 GiB and sparse archives (default 2)
#   BENCH_SPARSE_SIZE  size of the sparse archive (default 40G)
#   BENCH_BEFORE       a git revision: the tool is built from it too and timed
#                      beside the tool of the working tree (default: none)
#   BENCH_KEEP=1       keep the work folder
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BENCH_BUILD:-$ROOT/build/bench}
ROUNDS=${BENCH_ROUNDS:-5}
RUNS=${BENCH_RUNS:-3}
BIG_RUNS=${BENCH_BIG_RUNS:-2}
SPARSE_SIZE=${BENCH_SPARSE_SIZE:-40G}
BEFORE=${BENCH_BEFORE:-}
NEEDED_KIB=$((17 * 1024 * 1024))
MIB=$((1024 * 1024))
# Peak memory allowed whatever the archive's size.
RSS_LIMIT=$((64 * MIB))
# How the archives come into the page cache before they are timed:
#   cp    written by cp from the generated file, then read once by cat: the
#         cache holds it in small folios, as for a user who copied an archive;
#   drop  dropped from the cache, then read back by cat: read-ahead fills the
#         cache with large folios.
STATES=(cp drop)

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

generator_option() {
  if command -v ninja > /dev/null; then echo Ninja; else echo "Unix Makefiles"; fi
}

build_programs() {
  local build_log=$BUILD/build.log
  mkdir -p "$BUILD"
  : > "$build_log"
  log "building tallowmere (default preset) in $BUILD/tool"
  { (cd "$ROOT" && cmake --preset default -B "$BUILD/tool" -DTALLOWMERE_TESTS=OFF) &&
    cmake --build "$BUILD/tool" --target tallowmere; } >> "$build_log" 2>&1 ||
    die "building the tool failed; see $build_log"
  log "building the benchmark programs in $BUILD/programs"
  { cmake -S "$ROOT/bench" -B "$BUILD/programs" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
    cmake --build "$BUILD/programs" --target make_archive make_sparse_archive \
      wave_files_floor window_floor; } >> "$build_log" 2>&1 ||
    die "building the benchmark programs failed; see $build_log"
  TOOL=$BUILD/tool/src/tallowmere
  MAKE_ARCHIVE=$BUILD/programs/fixture/make_archive
  MAKE_SPARSE=$BUILD/programs/make_sparse_archive
  FLOOR=$BUILD/programs/wave_files_floor
  WINDOW_FLOOR=$BUILD/programs/window_floor
  BEFORE_TOOL=""
  [ -n "$BEFORE" ] && build_before
  return 0
}

# The tool of BENCH_BEFORE, from its own sources (git archive) and its own
# build description, tests off.
build_before() {
  local revision source build_log=$BUILD/build.log
  revision=$(git -C "$ROOT" rev-parse --short "$BEFORE^{commit}") ||
    die "BENCH_BEFORE=$BEFORE is no revision of $ROOT"
  source=$BUILD/before-$revision/source
  log "building tallowmere of $revision (default preset) in $BUILD/before-$revision/tool"
  if [ ! -f "$source/CMakeLists.txt" ]; then
    rm -rf "$source" && mkdir -p "$source"
    git -C "$ROOT" archive "$revision" | tar -x -C "$source"
  fi
  { (cd "$source" && cmake --preset default -B "$BUILD/before-$revision/tool" \
      -DTALLOWMERE_TESTS=OFF -G "$(generator_option)") &&
    cmake --build "$BUILD/before-$revision/tool" --target tallowmere; } >> "$build_log" 2>&1 ||
    die "building the tool of $revision failed; see $build_log"
  BEFORE_TOOL=$BUILD/before-$revision/tool/src/tallowmere
  BEFORE_REVISION=$revision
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
  mkdir -p "$RESULTS" "$WORK/cp"
}

make_archives() {
  log "generating archives in $WORK"
  cd "$WORK"
  "$MAKE_ARCHIVE" --manifest dense-1g.txt dense 1G dense-1g.ras
  # The same wave sizes from offsets rounded down to a 4 KiB page: what the
  # copies would cost if the waves lay page-aligned in the archive, as the
  # archive itself does for cp.
  awk '{ print $1 - $1 % 4096, $2 }' dense-1g.txt > dense-1g-aligned.txt
  "$MAKE_ARCHIVE" --manifest dense-4g.txt dense 4G dense-4g.ras
  "$MAKE_ARCHIVE" random 1G random-1g.ras
  "$MAKE_ARCHIVE" --manifest dense-256m.txt dense 256M dense-256m.ras
  "$MAKE_ARCHIVE" --manifest random-256m.txt random 256M random-256m.ras
  "$MAKE_ARCHIVE" riff-repeat 256M riff-256m.ras
  "$MAKE_ARCHIVE" riffx-repeat 256M riffx-256m.ras
  "$MAKE_ARCHIVE" riff-repeat 128M riff-128m.ras
  "$MAKE_ARCHIVE" riffx-repeat 128M riffx-128m.ras
  "$MAKE_ARCHIVE" --manifest small-waves.txt small-waves 100000 small-waves.ras
  "$MAKE_SPARSE" "$SPARSE_SIZE" sparse.ras sparse.txt
  local allocated_kib
  allocated_kib=$(du -k sparse.ras | cut -f1)
  [ "$allocated_kib" -lt $((1024 * 1024)) ] ||
    die "the file system under $WORK keeps no sparse files (sparse.ras takes $allocated_kib KiB)"
  # The carvers' settings: RIFF/WAVE only. scalpel carves its maximum size
  # from each header (there is no footer to stop at); the largest wave of the
  # dense archive is about 11 MiB.
  printf 'wav\ty\t16777216\tRIFF????WAVE\n' > scalpel.conf
  printf '0\tstring\tRIFF\tRIFF data\n>8\tstring\tWAVE\t\\b, WAVE audio\n>4\tulelong+8\tx\t\\b, %%d bytes{size:%%d}\n' \
    > binwalk.magic
  sync
  drop_from_cache ./*.ras
}

drop_from_cache() {
  python3 - "$@" << 'EOF_PYTHON'
import os, sys
for path in sys.argv[1:]:
    fd = os.open(path, os.O_RDONLY)
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    os.close(fd)
EOF_PYTHON
}

# enter_state STATE ARCHIVE...: brings the archives into the page cache as
# STATE says and sets ARCHIVES to the paths the commands are to use (in cp/
# for cp). Only the archives of the scenario at hand are held, so that the
# cache never has to give up one of them while it is timed.
enter_state() {
  local state=$1 archive
  shift
  ARCHIVES=()
  sync
  case $state in
    cp)
      for archive in "$@"; do
        cp "$archive" "cp/$archive"
        ARCHIVES+=("cp/$archive")
      done
      sync
      drop_from_cache "$@"
      ;;
    drop)
      drop_from_cache "$@"
      ARCHIVES=("$@")
      ;;
  esac
  cat "${ARCHIVES[@]}" > /dev/null
}

leave_state() {
  rm -f "$WORK"/cp/*.ras
  drop_from_cache "$WORK"/*.ras
}

# measure GROUP NAME COMMAND [NAME COMMAND ...]: ROUNDS rounds of hyperfine
# over the commands, each run after an empty output folder and a sync (no
# earlier run's dirty pages are written back during a later one). Standard
# output goes to /dev/null. GROUP.names lists the names in order.
measure() {
  local group=$1 round
  shift
  local names=() commands=()
  while [ $# -gt 0 ]; do
    names+=("$1")
    commands+=("$2")
    shift 2
  done
  printf '%s\n' "${names[@]}" > "$RESULTS/$group.names"
  log "timing $group"
  for ((round = 1; round <= ROUNDS; round++)); do
    hyperfine -N --style none --warmup "${WARMUP:-1}" --runs "${GROUP_RUNS:-$RUNS}" \
      --prepare "sh -c 'rm -rf $OUT && mkdir -p $OUT/binwalk && sync'" \
      --export-json "$RESULTS/$group-$round.json" "${commands[@]}" > /dev/null \
      2>> "$RESULTS/hyperfine.log"
  done
}

# tool_commands ARCHIVE: the tool's command, and the earlier tool's beside it.
tool_commands() {
  echo tool
  echo "$TOOL $1 $OUT/"
  if [ -n "$BEFORE_TOOL" ]; then
    echo before
    echo "$BEFORE_TOOL $1 $OUT/"
  fi
}

# peak_rss KEY ARCHIVE: the peak resident set size of the tool (and of the
# earlier one) on ARCHIVE, with how the run ended.
peak_rss() {
  local key=$1 archive=$2 name program
  for name in tool before; do
    program=$TOOL
    if [ $name = before ]; then
      [ -n "$BEFORE_TOOL" ] || continue
      program=$BEFORE_TOOL
    fi
    rm -rf "$OUT" && mkdir -p "$OUT"
    local status=0
    /usr/bin/time -f '%M %R' -o "$WORK/time.txt" "$program" "$archive" "$OUT/" \
      > "$WORK/tool-output.txt" 2>&1 || status=$?
    printf '%s\t%s\t%s\t%s\t%s\n' "$key" "$name" "$(tail -1 "$WORK/time.txt")" "$status" \
      "$(tr -d '\r' < "$WORK/tool-output.txt" | grep -m1 -o 'Exception [A-Za-z]*' || true)" \
      >> "$RESULTS/rss.tsv"
  done
}

# page_faults KEY COMMAND...: the page faults of one run, for the window table.
page_faults() {
  local key=$1
  shift
  /usr/bin/time -f '%R' -o "$WORK/time.txt" "$@" > /dev/null 2>&1
  printf '%s\t%s\n' "$key" "$(tail -1 "$WORK/time.txt")" >> "$RESULTS/faults.tsv"
}

WINDOWS=("mmap 1M" "mmap 64M" "pread 256K" "pread 1M" "pread 2M" "pread-huge 2M")

window_name() { echo "$1" | tr ' ' '-' | tr 'MG' 'mg'; }

run_scanning_scenarios() {
  local state=$1 commands window
  cd "$WORK"

  enter_state "$state" dense-1g.ras
  mapfile -t commands < <(tool_commands "${ARCHIVES[0]}")
  measure "dense-1g.$state" "${commands[@]}" cp "cp ${ARCHIVES[0]} $OUT/" \
    floor "$FLOOR dense-1g.txt ${ARCHIVES[0]} $OUT/" \
    floor-aligned "$FLOOR dense-1g-aligned.txt ${ARCHIVES[0]} $OUT/" \
    floor-window-1m "$FLOOR --window 1M dense-1g.txt ${ARCHIVES[0]} $OUT/" \
    floor-window-256k "$FLOOR --window 256K dense-1g.txt ${ARCHIVES[0]} $OUT/"
  peak_rss "dense-1g.$state" "${ARCHIVES[0]}"
  leave_state

  enter_state "$state" random-1g.ras
  mapfile -t commands < <(tool_commands "${ARCHIVES[0]}")
  for window in "${WINDOWS[@]}"; do
    commands+=("$(window_name "$window")" "$WINDOW_FLOOR $window ${ARCHIVES[0]}")
  done
  measure "random-1g.$state" "${commands[@]}" cat "cat ${ARCHIVES[0]}"
  peak_rss "random-1g.$state" "${ARCHIVES[0]}"
  page_faults "random-1g.$state#tool" "$TOOL" "${ARCHIVES[0]}" "$OUT/"
  [ -z "$BEFORE_TOOL" ] || page_faults "random-1g.$state#before" "$BEFORE_TOOL" "${ARCHIVES[0]}" "$OUT/"
  for window in "${WINDOWS[@]}"; do
    # shellcheck disable=SC2086  # the mode and the window are two words
    page_faults "random-1g.$state#$(window_name "$window")" "$WINDOW_FLOOR" $window "${ARCHIVES[0]}"
  done
  leave_state

  enter_state "$state" random-256m.ras riff-256m.ras riffx-256m.ras riff-128m.ras riffx-128m.ras
  commands=()
  local archive name
  for archive in "${ARCHIVES[@]}"; do
    name=$(basename "$archive" .ras)
    while read -r kind && read -r command; do
      commands+=("$name-$kind" "$command")
    done < <(tool_commands "$archive")
  done
  measure "floods.$state" "${commands[@]}"
  for archive in "${ARCHIVES[@]:1:2}"; do
    peak_rss "$(basename "$archive" .ras).$state" "$archive"
  done
  leave_state

  enter_state "$state" dense-4g.ras
  mapfile -t commands < <(tool_commands "${ARCHIVES[0]}")
  WARMUP=1 GROUP_RUNS=$BIG_RUNS measure "dense-4g.$state" "${commands[@]}" \
    cp "cp ${ARCHIVES[0]} $OUT/"
  peak_rss "dense-4g.$state" "${ARCHIVES[0]}"
  leave_state
}

carver_commands() {
  local archive=$1
  echo foremost
  echo "foremost -Q -t wav -i $archive -o $OUT/foremost"
  echo scalpel
  echo "scalpel -c $WORK/scalpel.conf -o $OUT/scalpel $archive"
  echo binwalk
  echo "binwalk $BINWALK_USER -q -m $WORK/binwalk.magic -D wave:wav -C $OUT/binwalk $archive"
}

run_waves_and_carvers() {
  local state=$1 commands base
  cd "$WORK"
  enter_state "$state" small-waves.ras
  mapfile -t commands < <(tool_commands "${ARCHIVES[0]}")
  measure "small-waves.$state" "${commands[@]}" \
    floor "$FLOOR small-waves.txt ${ARCHIVES[0]} $OUT/"
  peak_rss "small-waves.$state" "${ARCHIVES[0]}"
  leave_state

  for base in dense-256m random-256m; do
    enter_state "$state" "$base.ras"
    mapfile -t commands < <(tool_commands "${ARCHIVES[0]}"; carver_commands "${ARCHIVES[0]}")
    measure "carvers-$base.$state" "${commands[@]}"
    peak_rss "$base.$state" "${ARCHIVES[0]}"
    leave_state
  done
}

# The sparse archive, timed as it comes: larger than the machine's memory, it
# cannot stay in the cache, and its holes are read as zeros. The earlier tool
# is run once, untimed, for its memory and how it ends.
run_sparse_scenario() {
  cd "$WORK"
  drop_from_cache sparse.ras
  WARMUP=0 GROUP_RUNS=1 measure sparse tool "$TOOL sparse.ras $OUT/" cat "cat sparse.ras"
  peak_rss sparse sparse.ras
  log "checking the waves extracted from sparse.ras"
  rm -rf "$OUT" && mkdir -p "$OUT"
  "$TOOL" sparse.ras "$OUT/" > /dev/null
  { echo "sparse.ras ($SPARSE_SIZE):"
    python3 "$ROOT/bench/crosscheck.py" sparse.ras sparse.txt tallowmere="$OUT" ||
      echo "  FAILED"; } > "$RESULTS/sparse-check.txt"
  printf 'sparse\t%s\n' "$(grep -q FAILED "$RESULTS/sparse-check.txt" && echo failed || echo ok)" \
    > "$RESULTS/checks.tsv"
  rm -rf "$OUT"
  drop_from_cache sparse.ras
}

# The sparse archive's cache column: whether its pages can stay in the cache.
sparse_state() {
  local memory_kib
  memory_kib=$(awk '/MemTotal/ {print $2}' /proc/meminfo)
  if [ "$(stat -c %s "$WORK/sparse.ras")" -gt $((memory_kib * 1024)) ]; then
    echo "> memory"
  else
    echo "-"
  fi
}

# One row per line: scenario, cache state, tool ref, floor name, floor refs,
# scale, target, RSS key, RSS limit, before ref, check key.
write_rows() {
  local rows=$RESULTS/rows.tsv state
  : > "$rows"
  row() { printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >> "$rows"; }
  for state in "${STATES[@]}"; do
    local label=$state+cat
    local d=dense-1g.$state r=random-1g.$state f=floods.$state g=dense-4g.$state
    row "wave-dense 1 GiB" "$label" "$d#tool" cp "$d#cp" 1 "<=1.2" "$d" "$RSS_LIMIT" "$d#before" -
    row "wave-dense 1 GiB" "$label" "$d#tool" wave_files_floor "$d#floor" 1 "<=1.2" "$d" "$RSS_LIMIT" "$d#before" -
    row "wave-dense 4 GiB" "$label" "$g#tool" cp "$g#cp" 1 "<=1.2" "$g" "$RSS_LIMIT" "$g#before" -
    row "wave-free 1 GiB" "$label" "$r#tool" cat "$r#cat" 1 "<=1.5" "$r" "$RSS_LIMIT" "$r#before" -
    row "RIFF repeated 256 MiB" "$label" "$f#riff-256m-tool" "wave-free 256 MiB" \
      "$f#random-256m-tool" 1 "<=1.5" "riff-256m.$state" "$RSS_LIMIT" "$f#riff-256m-before" -
    row "RIFF+WAVX repeated 256 MiB" "$label" "$f#riffx-256m-tool" "wave-free 256 MiB" \
      "$f#random-256m-tool" 1 "<=1.5" "riffx-256m.$state" "$RSS_LIMIT" "$f#riffx-256m-before" -
    row "RIFF repeated: 256 vs 128 MiB per byte" "$label" "$f#riff-256m-tool" "same at 128 MiB" \
      "$f#riff-128m-tool" 2 "<=1.25" "riff-256m.$state" "$RSS_LIMIT" "$f#riff-256m-before" -
    row "RIFF+WAVX: 256 vs 128 MiB per byte" "$label" "$f#riffx-256m-tool" "same at 128 MiB" \
      "$f#riffx-128m-tool" 2 "<=1.25" "riffx-256m.$state" "$RSS_LIMIT" "$f#riffx-256m-before" -
  done
  local carver
  for state in "${STATES[@]}"; do
    local label=$state+cat w=small-waves.$state
    local d=carvers-dense-256m.$state r=carvers-random-256m.$state
    row "100,000 small waves" "$label" "$w#tool" wave_files_floor "$w#floor" 1 "<=1.2" "$w" \
      "$RSS_LIMIT" "$w#before" -
    for carver in foremost scalpel binwalk; do
      row "wave-dense 256 MiB" "$label" "$d#tool" "$carver" "$d#$carver" 1 "<1" \
        "dense-256m.$state" "$RSS_LIMIT" "$d#before" -
    done
    for carver in foremost scalpel binwalk; do
      row "wave-free 256 MiB" "$label" "$r#tool" "$carver" "$r#$carver" 1 "<1" \
        "random-256m.$state" "$RSS_LIMIT" "$r#before" -
    done
    row "wave-free 256 MiB" "$label" "$r#tool" "fastest carver" \
      "$r#foremost,$r#scalpel,$r#binwalk" 1 "<=0.2" "random-256m.$state" "$RSS_LIMIT" \
      "$r#before" -
  done
  row "sparse $SPARSE_SIZE, waves byte-exact" "$(sparse_state)" "sparse#tool" cat "sparse#cat" 1 \
    "-" sparse "$RSS_LIMIT" - sparse

  : > "$RESULTS/rates.tsv" && : > "$RESULTS/notes.tsv"
  for state in "${STATES[@]}"; do
    printf '%s\t%s\t%s\n' "small waves, $state+cat, tallowmere" "small-waves.$state#tool" 100000 \
      "small waves, $state+cat, wave_files_floor" "small-waves.$state#floor" 100000 \
      >> "$RESULTS/rates.tsv"
    [ -z "$BEFORE_TOOL" ] || printf '%s\t%s\t%s\n' "small waves, $state+cat, tallowmere before" \
      "small-waves.$state#before" 100000 >> "$RESULTS/rates.tsv"
    printf '%s\t%s\t%s\n' \
      "wave-dense 1 GiB, $state+cat: the same copies from page-aligned offsets (wave_files_floor) vs cp" \
      "dense-1g.$state#floor-aligned" "dense-1g.$state#cp" \
      "wave-dense 1 GiB, $state+cat: the copies from the waves' own offsets (wave_files_floor) vs cp" \
      "dense-1g.$state#floor" "dense-1g.$state#cp" \
      "wave-dense 1 GiB, $state+cat: the same through the archive's 1 MiB window (--window 1M) vs cp" \
      "dense-1g.$state#floor-window-1m" "dense-1g.$state#cp" \
      "wave-dense 1 GiB, $state+cat: the same through a 256 KiB window (--window 256K) vs cp" \
      "dense-1g.$state#floor-window-256k" "dense-1g.$state#cp" >> "$RESULTS/notes.tsv"
  done

  : > "$RESULTS/windows.tsv"
  local window
  for state in "${STATES[@]}"; do
    for window in "${WINDOWS[@]}"; do
      printf '%s\t%s\t%s\t%s\n' "window_floor $window" "$state+cat" \
        "random-1g.$state#$(window_name "$window")" "random-1g.$state#cat" >> "$RESULTS/windows.tsv"
    done
    printf '%s\t%s\t%s\t%s\n' "tallowmere" "$state+cat" "random-1g.$state#tool" \
      "random-1g.$state#cat" >> "$RESULTS/windows.tsv"
    [ -z "$BEFORE_TOOL" ] || printf '%s\t%s\t%s\t%s\n' "tallowmere before" "$state+cat" \
      "random-1g.$state#before" "random-1g.$state#cat" >> "$RESULTS/windows.tsv"
  done
}

# cross_check ARCHIVE: every tool once into its own folder, then the waves compared.
cross_check() {
  local archive=$1 base=${1%.ras} carvers
  local check=$WORK/check-$base
  rm -rf "$check" "$OUT" && mkdir -p "$check" "$OUT/binwalk"
  "$TOOL" "$archive" "$check/tallowmere/" > /dev/null
  mapfile -t carvers < <(carver_commands "$archive" | sed -n 'n;p')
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
    "load average before the run: $LOAD_BEFORE, after: $(cut -d' ' -f1-3 /proc/loadavg)."
  echo "Peers: $(dpkg-query -W -f '${Package} ${Version}, ' foremost scalpel binwalk 2> /dev/null)" \
    "timed with $(hyperfine --version)."
  echo "Medians of $((ROUNDS * RUNS)) runs per command ($ROUNDS rounds of $RUNS;" \
    "4 GiB: $ROUNDS rounds of $BIG_RUNS; sparse: $ROUNDS rounds of 1), tool output to /dev/null."
  echo "Cache states: cp+cat = written by cp, then read once by cat (small page-cache folios);" \
    "drop+cat = dropped from the page cache, then read back by cat (large folios)."
  if [ -n "$BEFORE_TOOL" ]; then
    echo "before = the tool built from $BEFORE_REVISION, timed in the same rounds;" \
      "now/before must stay at or below 1.05."
  fi
}

main() {
  local started=$SECONDS state
  # binwalk runs its extractors as another user unless told to stay root.
  BINWALK_USER=""
  [ "$(id -u)" -eq 0 ] && BINWALK_USER=--run-as=root
  LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
  install_missing_packages
  build_programs
  make_work_folder
  make_archives
  for state in "${STATES[@]}"; do
    run_scanning_scenarios "$state"
    run_waves_and_carvers "$state"
  done
  run_sparse_scenario
  write_rows
  echo
  describe_machine
  echo
  python3 "$ROOT/bench/summarize.py" "$RESULTS"
  echo
  echo "Cross-check of the extracted waves against the waves the generators placed:"
  cat "$RESULTS/sparse-check.txt"
  cd "$WORK"
  cross_check dense-256m.ras
  cross_check random-256m.ras
  echo
  echo "Total benchmark time: $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s."
}

main "$@"

#!/usr/bin/env bash
# Times tallowmere as bench/scenarios.txt says, row by row: against cp and cat
# of the same archive, against a program that only writes the same wave files,
# against the tool of an earlier revision and against the file carvers
# foremost, scalpel and binwalk, in three cache states; then prints one
# table (bench/summarize.py). Rows may run the Windows build under Wine, and
# hold either build to its build that writes one wave at a time
# (bench/windows.txt). See bench/README.md for what the rows mean.
#
# Environment, all optional:
#   BENCH_SCENARIOS      the table of rows (default: bench/scenarios.txt)
#   BENCH_TMPDIR         where the work folder for archives and outputs goes
#                        (default /tmp); it must keep sparse files, and is
#                        removed at the end
#   BENCH_ROUNDS         rounds per archive; the commands of an archive take
#                        turns round by round, so a slow spell of the machine
#                        hits them alike (default 5)
#   BENCH_RUNS           at most this many timed runs of each command per round
#                        (default: the table's)
#   BENCH_SIZE_DIVISOR   every archive's size (and wave count) divided by this,
#                        for a quick run (default 1)
#   BENCH_BEFORE         a git revision whose tool is timed beside this one on
#                        every archive (default: none)
#   BENCH_KEEP=1         keep the work folder
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SCENARIOS=$(realpath "${BENCH_SCENARIOS:-$ROOT/bench/scenarios.txt}")
ROUNDS=${BENCH_ROUNDS:-5}
MAX_RUNS=${BENCH_RUNS:-}
DIVISOR=${BENCH_SIZE_DIVISOR:-1}
BEFORE=${BENCH_BEFORE:-}
BUILD=$ROOT/build/bench
CARVERS=(foremost scalpel binwalk)

log() { printf '[%s] %s\n' "$(date +%H:%M:%S)" "$*" >&2; }
die() { log "error: $*"; exit 1; }

# columns NAME...: the named fields of every row of the table, tab-separated.
columns() {
  awk -F'|' -v wanted="$*" '
    function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
    { sub(/#.*/, "") }
    /^[ \t]*$/ { next }
    !header {
      for (i = 1; i <= NF; i++) at[trim($i)] = i
      n = split(wanted, names, " ")
      for (j = 1; j <= n; j++)
        if (!(names[j] in at)) { print "no column " names[j] > "/dev/stderr"; exit 1 }
      header = 1
      next
    }
    { line = ""; for (j = 1; j <= n; j++) line = line (j > 1 ? "\t" : "") trim($(at[names[j]])); print line }
  ' "$SCENARIOS"
}

# The table's archives, each once, in the order of their first row.
archives() { columns archive | awk '!seen[$0]++'; }

# Every archive to generate: those the table extracts, and those that its
# "tool on" baselines name without extracting them in a row of their own.
generated_archives() {
  { archives; columns against | sed -n 's/^tool on //p'; } | awk '!seen[$0]++'
}

# How each archive's rows run the tool, each once: "tool" for a run that
# extracts, "tool OPTIONS" for one with the row's options (--list).
tools_of() {
  columns archive tool |
    awk -F'\t' -v a="$1" '$1 == a { name = $2 == "-" ? "tool" : "tool " $2; if (!seen[name]++) print name }'
}

# What each archive's rows compare the tool with, each once. "tool one at a
# time" is the one-at-a-time build run as the row runs the tool ("tool one at
# a time", "tool windows one at a time").
baselines_of() {
  columns archive against tool | awk -F'\t' -v a="$1" '
    $1 != a { next }
    { name = $2 }
    name == "tool one at a time" { name = ($3 == "-" ? "tool" : "tool " $3) " one at a time" }
    !seen[name]++ { print name }'
}

# Whether the table's rows run a build besides the bench preset's tool: the
# Windows build (tool column "windows"), the one-at-a-time build of a system.
runs_windows() { columns tool | grep -qx windows; }
runs_one_at_a_time() {
  columns against tool | awk -F'\t' -v want="$1" '
    $1 == "tool one at a time" && (($2 == "windows") == (want == "windows")) { found = 1 }
    END { exit !found }'
}

# One field of an archive's rows: the states of all of them, the check of the
# first, the runs of the largest.
states_of() {
  columns archive states |
    awk -F'\t' -v a="$1" '$1 == a { n = split($2, w, " "); for (i = 1; i <= n; i++) if (!seen[w[i]]++) out = out (out ? " " : "") w[i] }
                         END { print (seen["as"] ? "as is" : out) }'
}
check_of() { columns archive check | awk -F'\t' -v a="$1" '$1 == a && $2 != "-" { print $2; exit }'; }
runs_of() {
  local runs
  runs=$(columns archive runs | awk -F'\t' -v a="$1" '$1 == a && $2 > max { max = $2 } END { print max }')
  [ -n "$MAX_RUNS" ] && [ "$MAX_RUNS" -lt "$runs" ] && runs=$MAX_RUNS
  echo "$runs"
}

# The file an archive's name stands for ("dense 1G" -> dense-1G.ras).
file_of() { echo "${1// /-}.ras"; }

# Every revision whose tool the table or BENCH_BEFORE asks for.
revisions() {
  { columns against | sed -n 's/^tool@//p'; [ -z "$BEFORE" ] || echo "$BEFORE"; } | awk '!seen[$0]++'
}

# Says what is missing and stops: the benchmark installs nothing.
check_requirements() {
  local missing=() pair command package
  local needed=(cmake:cmake ninja:ninja-build g++:g++ python3:python3 git:git
                hyperfine:hyperfine /usr/bin/time:time)
  runs_windows && needed+=(x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix
                           wine:wine wineserver:wine wineboot:wine)
  for carver in "${CARVERS[@]}"; do
    columns against | grep -qx -e "$carver" -e "fastest carver" && needed+=("$carver:$carver")
  done
  for pair in "${needed[@]}"; do
    command=${pair%%:*}
    package=${pair#*:}
    command -v "$command" > /dev/null || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] ||
    die "missing: $(printf '%s ' "${missing[@]}")(Debian: apt-get install ${missing[*]})"
}

build_programs() {
  local build_log=$ROOT/build/bench.log
  mkdir -p "$ROOT/build"
  log "building the tool and the benchmark programs (bench preset) in $BUILD"
  { (cd "$ROOT" && cmake --preset bench && cmake --build --preset bench); } > "$build_log" 2>&1 ||
    die "building failed; see $build_log"
  TOOL=$BUILD/src/tallowmere
  MAKE_ARCHIVE=$BUILD/tools/fixture/make_archive
  MAKE_SPARSE=$BUILD/tools/fixture/make_sparse_archive
  FLOOR=$BUILD/bench/wave_files_floor
  # The one-at-a-time build is a test program (tests/e2e): the default
  # preset's, with the bench preset's flags, for POSIX; the windows preset
  # builds both of the Windows tools (-O2, as the package's).
  if runs_one_at_a_time posix; then
    log "building the tool writing one wave at a time (default preset) in build/default"
    { (cd "$ROOT" && cmake --preset default &&
       cmake --build --preset default --target tallowmere_one_at_a_time); } >> "$build_log" 2>&1 ||
      die "building failed; see $build_log"
  fi
  ONE_AT_A_TIME=$ROOT/build/default/tests/e2e/one_at_a_time/tallowmere
  if runs_windows; then
    log "building the Windows tools (windows preset) in build/windows"
    { (cd "$ROOT" && cmake --preset windows &&
       cmake --build --preset windows --target tallowmere tallowmere_one_at_a_time); } \
      >> "$build_log" 2>&1 || die "building failed; see $build_log"
  fi
  WINDOWS_TOOL=$ROOT/build/windows/src/tallowmere.exe
  WINDOWS_ONE_AT_A_TIME=$ROOT/build/windows/tests/e2e/one_at_a_time/tallowmere.exe
  local revision
  while read -r revision; do
    build_revision "$revision"
  done < <(revisions)
}

# The tool of a revision, from its own sources (git archive) and its own
# default preset, tests off. tool_of REVISION names it afterwards.
declare -A REVISION_TOOLS=()
build_revision() {
  local wanted=$1 revision folder build_log=$ROOT/build/bench.log
  revision=$(git -C "$ROOT" rev-parse --short "$wanted^{commit}") ||
    die "$wanted is no revision of $ROOT"
  folder=$ROOT/build/bench-$revision
  log "building the tool of $revision (its default preset) in $folder/tool"
  if [ ! -f "$folder/source/CMakeLists.txt" ]; then
    rm -rf "$folder/source" && mkdir -p "$folder/source"
    git -C "$ROOT" archive "$revision" | tar -x -C "$folder/source"
  fi
  { (cd "$folder/source" && cmake --preset default -B "$folder/tool" -G Ninja \
      -DTALLOWMERE_TESTS=OFF) &&
    cmake --build "$folder/tool" --target tallowmere; } >> "$build_log" 2>&1 ||
    die "building the tool of $revision failed; see $build_log"
  REVISION_TOOLS[$wanted]=$folder/tool/src/tallowmere
}
tool_of() { echo "${REVISION_TOOLS[$1]}"; }

# scaled KIND AMOUNT: the amount divided by BENCH_SIZE_DIVISOR, in bytes (or
# waves, for small-waves).
scaled() {
  local amount=$2 unit=1
  case $amount in
    *K) unit=1024 ;;
    *M) unit=$((1024 * 1024)) ;;
    *G) unit=$((1024 * 1024 * 1024)) ;;
  esac
  echo $(((${amount%[KMG]} * unit) / DIVISOR))
}

make_work_folder() {
  local parent=${BENCH_TMPDIR:-/tmp} needed=0 largest=0 archive bytes available
  while read -r archive; do
    [[ $archive == sparse* || $archive == small-waves* ]] && continue
    bytes=$(scaled $archive)
    needed=$((needed + bytes))
    [ "$bytes" -gt "$largest" ] && largest=$bytes
  done < <(generated_archives)
  # Every archive, a copy of the largest (the cp state) and the waves written
  # from it, and room for the small waves and the sparse archive's waves.
  needed=$(((needed + 2 * largest) / 1024 + 2 * 1024 * 1024))
  available=$(df --output=avail -k "$parent" | tail -1)
  [ "$available" -ge "$needed" ] ||
    die "$parent has $((available / 1024)) MiB free; the benchmark needs $((needed / 1024))"
  WORK=$(mktemp -d "$parent/tallowmere-bench.XXXXXX")
  trap clean_up EXIT
  RESULTS=$WORK/results
  OUT=$WORK/out
  mkdir -p "$RESULTS" "$WORK/cp"
  printf 'archive\tstate\tprogram\tpeak_kib\tstatus\texception\n' > "$RESULTS/rss.tsv"
  printf 'archive\tstatus\n' > "$RESULTS/checks.tsv"
}

clean_up() {
  [ -z "$WINE_PREFIX_OF_RUN" ] || WINEPREFIX=$WINE_PREFIX_OF_RUN wineserver -k || true
  [ "${BENCH_KEEP:-0}" = 1 ] || rm -rf "$WORK"
}

# The Windows build runs under Wine in a prefix of the run's own, whose server
# is started before the first timed run and kept running to the end: Wine's
# start-up is not the tool's time. The prefix is made without the .NET and
# HTML engines, which a console tool does not load.
WINE_PREFIX_OF_RUN=""
start_wine() {
  export WINEPREFIX=$WORK/wine WINEDEBUG=-all
  log "starting a Wine server in $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineserver -p
  WINE_PREFIX_OF_RUN=$WINEPREFIX
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i > /dev/null 2>&1 || die "wineboot failed in $WINEPREFIX"
}

# Every archive of the table, with make_archive's manifest of its waves.
make_archives() {
  local archive kind file allocated_kib
  cd "$WORK"
  while read -r archive; do
    kind=${archive%% *}
    file=$(file_of "$archive")
    log "generating $file"
    if [ "$kind" = sparse ]; then
      "$MAKE_SPARSE" "$(scaled $archive)" "$file" "${file%.ras}.txt"
      allocated_kib=$(du -k "$file" | cut -f1)
      [ "$allocated_kib" -lt $(($(stat -c %s "$file") / 2048)) ] ||
        die "the file system under $WORK keeps no sparse files ($file takes $allocated_kib KiB)"
    else
      "$MAKE_ARCHIVE" --manifest "${file%.ras}.txt" "$kind" "$(scaled $archive)" "$file"
    fi
  done < <(generated_archives)
  # The carvers' settings: RIFF/WAVE only. scalpel carves its maximum size
  # from each header (there is no footer to stop at); the largest wave of the
  # dense archives is about 11 MiB.
  printf 'wav\ty\t16777216\tRIFF????WAVE\n' > scalpel.conf
  printf '0\tstring\tRIFF\tRIFF data\n>8\tstring\tWAVE\t\\b, WAVE audio\n>4\tulelong+8\tx\t\\b, %%d bytes{size:%%d}\n' \
    > binwalk.magic
  sync
  drop_from_cache ./*.ras
}

drop_from_cache() {
  local file
  for file in "$@"; do
    dd if="$file" iflag=nocache count=0 status=none
  done
}

# enter_state STATE FILE...: brings the archives into the page cache as STATE
# says, and sets PATH_OF[FILE] to the path the commands are to use. Only the
# archives of the one at hand are held, so that the cache never has to give up
# one of them while it is timed.
#   cp    written by cp from the generated file, then read once by cat: the
#         cache holds it in small folios, as for a user who copied an archive;
#   drop  dropped from the cache, then read back by cat: read-ahead fills the
#         cache with large folios;
#   cold  dropped, and not read: an archive on disk, as a game installed it;
#         it is dropped again before every timed run (measure);
#   as is dropped, and not read: larger than memory, it cannot stay cached.
declare -A PATH_OF=()
enter_state() {
  local state=$1 file
  shift
  sync
  for file in "$@"; do
    case $state in
      cp)
        cp "$file" "cp/$file"
        PATH_OF[$file]=cp/$file
        ;;
      *) PATH_OF[$file]=$file ;;
    esac
  done
  sync
  drop_from_cache "$@"
  if [ "$state" != "as is" ] && [ "$state" != cold ]; then
    for file in "$@"; do cat "${PATH_OF[$file]}" > /dev/null; done
  fi
}

leave_state() {
  rm -f "$WORK"/cp/*.ras
  drop_from_cache "$WORK"/*.ras
}

# command_of BASELINE ARCHIVE: the command line a name of the table's against
# column stands for, on the archive's file.
command_of() {
  local baseline=$1 file path manifest
  file=$(file_of "$2")
  path=${PATH_OF[$file]}
  manifest=${file%.ras}.txt
  case $baseline in
    tool@*) echo "$(tool_of "${baseline#tool@}") $path $OUT/" ;;
    "tool on "*) echo "$TOOL ${PATH_OF[$(file_of "${baseline#tool on }")]} $OUT/" ;;
    tool | "tool "*) tool_command "$baseline" "$path" ;;
    cp) echo "cp $path $OUT/" ;;
    cat) echo "cat $path" ;;
    wave_files_floor) echo "$FLOOR $manifest $path $OUT/" ;;
    foremost) echo "foremost -Q -t wav -i $path -o $OUT/foremost" ;;
    scalpel) echo "scalpel -c $WORK/scalpel.conf -o $OUT/scalpel $path" ;;
    binwalk) echo "binwalk $BINWALK_USER -q -m $WORK/binwalk.magic -D wave:wav -C $OUT/binwalk $path" ;;
    *) die "unknown baseline '$baseline' in $SCENARIOS" ;;
  esac
}

# tool_command NAME PATH: the command line of this tree's tool as NAME runs it:
# "tool", then the options put in front of the archive (--list) or "windows"
# (the Windows build under Wine), then "one at a time" for the build that
# writes one wave at a time.
tool_command() {
  local rest=${1#tool} path=$2 posix=$TOOL windows=$WINDOWS_TOOL
  if [[ $rest == *" one at a time" ]]; then
    rest=${rest% one at a time}
    posix=$ONE_AT_A_TIME
    windows=$WINDOWS_ONE_AT_A_TIME
  fi
  rest=${rest# }
  if [ "$rest" = windows ]; then
    echo "wine $windows $(windows_path "$path") $(windows_path "$OUT")\\"
  else
    echo "$posix${rest:+ $rest} $path $OUT/"
  fi
}

# windows_path PATH: the path as the Windows build takes it, on the drive Z:
# that Wine maps to /. The work folder holds no blanks.
windows_path() {
  local path=$1
  [[ $path == /* ]] || path=$WORK/$path
  path=Z:$path
  echo "${path//\//\\}"
}

# The names timed on an archive: the tool, what its rows compare it with (the
# fastest carver is the three carvers), and the tool of BENCH_BEFORE.
timed_names() {
  local baseline
  tools_of "$1"
  while read -r baseline; do
    if [ "$baseline" = "fastest carver" ]; then
      printf '%s\n' "${CARVERS[@]}"
    else
      echo "$baseline"
    fi
  done < <(baselines_of "$1")
  # The earlier tool may not get through an archive larger than memory: its
  # peak memory tells how it ended, untimed.
  [ -z "$BEFORE" ] || [ "$(states_of "$1")" = "as is" ] || echo "tool@$BEFORE"
}

# measure GROUP RUNS ARCHIVE: ROUNDS rounds of hyperfine over the archive's
# commands, each run after an empty output folder and a sync (no earlier run's
# dirty pages are written back during a later one). Standard output goes to
# /dev/null. GROUP.names lists the names in order.
measure() {
  local group=$1 runs=$2 archive=$3 round warmup=1 name command drop=""
  local names=() commands=()
  # Cold: every run finds the archives on disk, the previous run's waves
  # written back.
  [[ $group != *.cold ]] || drop=" && for f in $WORK/*.ras; do dd if=\$f iflag=nocache count=0 status=none; done"
  while read -r name; do
    names+=("$name")
    command=$(command_of "$name" "$archive")
    # hyperfine splits a command as a shell would: a backslash of a Windows
    # path must be escaped to reach the program.
    commands+=("${command//\\/\\\\}")
  done < <(timed_names "$archive" | awk '!seen[$0]++')
  printf '%s\n' "${names[@]}" > "$RESULTS/$group.names"
  [ "$runs" -gt 1 ] || warmup=0
  log "timing $group: ${names[*]}"
  for ((round = 1; round <= ROUNDS; round++)); do
    hyperfine -N --style none --warmup "$warmup" --runs "$runs" \
      --prepare "sh -c 'rm -rf $OUT && mkdir -p $OUT/binwalk && sync$drop'" \
      --export-json "$RESULTS/$group-$round.json" "${commands[@]}" > /dev/null \
      2>> "$RESULTS/hyperfine.log" || die "hyperfine failed on $group; see $RESULTS/hyperfine.log"
  done
}

# peak_rss ARCHIVE STATE: the tool's peak resident set size on the archive (and
# the earlier tool's), with how each run ended.
peak_rss() {
  local archive=$1 state=$2 program status path
  path=${PATH_OF[$(file_of "$archive")]}
  while read -r program; do
    rm -rf "$OUT" && mkdir -p "$OUT"
    status=0
    /usr/bin/time -f '%M' -o "$WORK/time.txt" $(command_of "$program" "$archive") \
      < /dev/null > "$WORK/tool-output.txt" 2>&1 || status=$?
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$archive" "$state" "$program" "$(tail -1 "$WORK/time.txt")" \
      "$status" "$(tr -d '\r' < "$WORK/tool-output.txt" | grep -m1 -o 'Exception [A-Za-z]*' || true)" \
      >> "$RESULTS/rss.tsv"
  done < <(tools_of "$archive"; [ -z "$BEFORE" ] || echo "tool@$BEFORE")
}

# check_waves ARCHIVE: the tool and the archive's carvers once more, each into
# its own folder, their waves compared with the ones the generator placed.
check_waves() {
  local archive=$1 file name status=0 folders=()
  file=$(file_of "$archive")
  local check=$WORK/check
  rm -rf "$check" "$OUT" && mkdir -p "$check" "$OUT/binwalk"
  log "checking the waves of $file"
  "$TOOL" "${PATH_OF[$file]}" "$check/tallowmere/" > /dev/null || true
  folders+=("tallowmere=$check/tallowmere")
  for name in "${CARVERS[@]}"; do
    timed_names "$archive" | grep -qx "$name" || continue
    eval "$(command_of "$name" "$archive")" > /dev/null 2>&1 || log "failed: $name on $file"
    mv "$OUT/$name" "$check/$name"
    folders+=("$name=$check/$name")
  done
  { echo "$file:"
    python3 "$ROOT/bench/crosscheck.py" "${PATH_OF[$file]}" "${file%.ras}.txt" "${folders[@]}" ||
      status=$?; } >> "$RESULTS/checks.txt"
  printf '%s\t%s\n' "$archive" "$status" >> "$RESULTS/checks.tsv"
  rm -rf "$check" "$OUT"
}

# Each archive in each of its states: timed, its peak memory taken, and its
# waves checked once.
run_archive() {
  local archive=$1 state files checked=""
  read -r -a states <<< "$(states_of "$archive")"
  [ "${states[*]}" != "as is" ] || states=("as is")
  for state in "${states[@]}"; do
    files=("$(file_of "$archive")")
    while read -r baseline; do
      [[ $baseline == "tool on "* ]] && files+=("$(file_of "${baseline#tool on }")")
    done < <(baselines_of "$archive")
    enter_state "$state" "${files[@]}"
    measure "$(file_of "$archive" | sed 's/\.ras$//').${state// /-}" "$(runs_of "$archive")" "$archive"
    peak_rss "$archive" "$state"
    if [ -n "$(check_of "$archive")" ] && [ -z "$checked" ]; then
      check_waves "$archive"
      checked=yes
    fi
    leave_state
  done
}

describe_machine() {
  echo "Measured $(date '+%Y-%m-%d %H:%M %Z') on $(nproc) CPUs," \
    "$(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo)," \
    "$(awk '/MemTotal/ {printf "%.0f GiB RAM", $2 / 1048576}' /proc/meminfo)," \
    "Linux $(uname -r), work folder on $(df --output=fstype "$WORK" | tail -1)," \
    "load average before the run: $LOAD_BEFORE, after: $(cut -d' ' -f1-3 /proc/loadavg)."
  echo "Peers: $(dpkg-query -W -f '${Package} ${Version}, ' "${CARVERS[@]}" 2> /dev/null)" \
    "timed with $(hyperfine --version)${WINE_PREFIX_OF_RUN:+, the Windows build under $(wine --version 2> /dev/null)}."
  echo "Medians of $ROUNDS round(s) of each row's runs per command, tool output to /dev/null;" \
    "archive sizes divided by $DIVISOR."
  echo "Cache states: cp = written by cp, then read once by cat (small page-cache folios);" \
    "drop = dropped from the page cache, then read back by cat (large folios);" \
    "cold = dropped before every run and not read back (an archive on disk)."
}

main() {
  local started=$SECONDS archive
  [ -f "$SCENARIOS" ] || die "no table of scenarios at $SCENARIOS"
  check_requirements
  # binwalk runs its extractors as another user unless told to stay root.
  BINWALK_USER=""
  [ "$(id -u)" -eq 0 ] && BINWALK_USER=--run-as=root
  LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
  build_programs
  make_work_folder
  ! runs_windows || start_wine
  make_archives
  while read -r archive; do
    run_archive "$archive"
  done < <(archives)
  echo
  describe_machine
  echo
  python3 "$ROOT/bench/summarize.py" "$SCENARIOS" "$RESULTS" --divisor "$DIVISOR" \
    ${BEFORE:+--before "tool@$BEFORE"}
  if [ -f "$RESULTS/checks.txt" ]; then
    echo
    echo "Cross-check of the extracted waves against the waves the generators placed:"
    cat "$RESULTS/checks.txt"
  fi
  echo
  echo "Total benchmark time: $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s."
}

main "$@"

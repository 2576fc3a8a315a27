#!/usr/bin/env bash
# Builds the packages (the package, windows-package and arm64-package workflow
# presets), builds the native ones (package) a second time from a copy of the
# sources in a folder of another path, and checks each package as a user would
# meet it:
#   - the packages built twice are the same, byte for byte (sha256): with
#     --all-twice, every package is built twice, the Windows and ARM ones too;
#   - the tarballs, the .debs and the zip hold exactly the files they should,
#     the licence among them (LICENSE, the Debian copyright file, LICENSE.txt);
#   - the .debs' control fields, their dependencies computed by dpkg-shlibdeps,
#     and lintian reports neither an error nor a warning on them;
#   - the manual page passes groff with warnings as errors, and it and the
#     changelog (changelog.gz: the package is native) are compressed with
#     gzip -9n;
#   - cmake --install, the unpacked tarballs and the unpacked .debs each give a
#     tool that extracts a generated sample archive, run from another folder
#     (the 64-bit ARM ones under qemu-aarch64-static);
#   - the zip's README.txt and LICENSE.txt are the README and the LICENSE with
#     CR LF line ends, its .exe is stripped, static and carries its version
#     resource and manifest, and it extracts the same sample archive under Wine;
#   - the README's apt-get lines install the packages of .ci/packages, the
#     list .ci/run installs from, its first line the quick start's.
# Needs what the README's apt-get lines install. Prints each artefact with its
# size and sha256 at the end.
set -euo pipefail

case "${1:-}" in
  '') twice=(package) ;;
  --all-twice) twice=(package windows-package arm64-package) ;;
  *) echo "usage: $0 [--all-twice]" >&2; exit 2 ;;
esac

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
here="$root/packaging"

work="$(mktemp -d "${TMPDIR:-/tmp}/tallowmere-packages.XXXXXX")"
# Left for inspection when a check fails.
trap 'status=$?; if ((status == 0)); then rm -rf "$work"; else echo "files kept in $work" >&2; fi' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
check() { printf "==> %s\n" "$*"; }

# The files (not folders) of a listing, sorted, against the expected ones.
expect_files() {
  local what="$1" listing="$2"
  shift 2
  local actual expected
  actual="$(grep -v '/$' <<<"$listing" | LC_ALL=C sort)"
  expected="$(printf '%s\n' "$@" | LC_ALL=C sort)"
  [[ "$actual" == "$expected" ]] ||
    fail "$what holds:"$'\n'"$actual"$'\n'"expected exactly:"$'\n'"$expected"
}

check "the README's apt-get lines install the packages of .ci/packages, which .ci/run installs"
# One package a line, sorted.
words() { tr -s ' \t' '\n' | grep -v '^$' | LC_ALL=C sort -u; }
readme_lines="$(grep '^apt-get install [^.]' README.md | cut -d' ' -f3-)"
listed="$(sed 's/#.*//' .ci/packages | grep -v '^[[:space:]]*$')"
[[ "$(head -n1 <<<"$readme_lines" | words)" == "$(head -n1 <<<"$listed" | words)" ]] ||
  fail "the README's first apt-get line is not the quick start's line of .ci/packages"
[[ -n "$readme_lines" && "$(words <<<"$readme_lines")" == "$(words <<<"$listed")" ]] ||
  fail "the README's apt-get lines and .ci/packages differ:"$'\n'"$(diff \
<(words <<<"$readme_lines") <(words <<<"$listed") || true)"

# The time the packages record, the same for both builds: the last commit's,
# unless the caller gives one.
if [[ -z "${SOURCE_DATE_EPOCH:-}" ]]; then
  SOURCE_DATE_EPOCH="$(git log -1 --format=%ct)"
fi
export SOURCE_DATE_EPOCH

# The sources as they are (committed or not, build folders left out), copied to
# FOLDER, and the packages of the presets after it built there.
build_packages_in() {
  local folder="$1"
  shift
  mkdir -p "$folder"
  git ls-files -z --cached --others --exclude-standard | tar -cf - --null -T - | tar -xf - -C "$folder"
  (
    cd "$folder"
    for preset in "$@"; do
      check "building the $preset packages in $folder"
      cmake --workflow --preset "$preset" >"$folder/$preset.log" 2>&1 ||
        fail "cmake --workflow --preset $preset failed in $folder (log: $folder/$preset.log)"
    done
  )
}
first="$work/first/tallowmere"
second="$work/the-second-build/somewhere/else/tallowmere"
build_packages_in "$first" package windows-package arm64-package
build_packages_in "$second" "${twice[@]}"
cd "$first"

build=build/package
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[[ "$version" =~ ^[0-9]+(\.[0-9]+)*$ ]] || fail "no project version in $build/CMakeCache.txt"
arch="$(dpkg --print-architecture)"
tarball="$build/tallowmere-$version-Linux.tar.gz"
deb="$build/tallowmere_${version}_$arch.deb"
zip="build/windows-package/tallowmere-$version-win64.zip"
arm_build=build/arm64-package
arm_tarball="$arm_build/tallowmere-$version-Linux-aarch64.tar.gz"
arm_deb="$arm_build/tallowmere_${version}_arm64.deb"
artefacts=("$tarball" "$deb" "$zip" "$arm_tarball" "$arm_deb")
for artefact in "${artefacts[@]}"; do
  [[ -f "$artefact" ]] || fail "$artefact was not made"
done

# The artefacts of each preset, as the list above names them.
artefacts_of() {
  case "$1" in
    package) echo "$tarball" "$deb" ;;
    windows-package) echo "$zip" ;;
    arm64-package) echo "$arm_tarball" "$arm_deb" ;;
  esac
}
built_twice=()
for preset in "${twice[@]}"; do
  read -ra preset_artefacts <<<"$(artefacts_of "$preset")"
  built_twice+=("${preset_artefacts[@]}")
done

check "both builds made the same packages, byte for byte (${twice[*]})"
for artefact in "${built_twice[@]}"; do
  one="$(sha256sum <"$first/$artefact" | cut -d' ' -f1)"
  two="$(sha256sum <"$second/$artefact" | cut -d' ' -f1)"
  [[ "$one" == "$two" ]] ||
    fail "$artefact differs between the builds in $first and $second ($one, $two)"
  printf '    %s  %s\n' "$one" "$artefact"
done

# The sample archive of the demo, and where each of its waves lies.
"$build/tools/fixture/make_archive" --manifest "$work/sample.manifest" demo "$work/sample.ras"
wave_count="$(wc -l <"$work/sample.manifest")"
((wave_count > 0)) || fail "the sample archive holds no wave"

# Every wave of the sample archive, byte for byte, and nothing else, in DIR.
expect_waves() {
  local dir="$1" n=0 offset length
  while read -r offset length; do
    n=$((n + 1))
    [[ -f "$dir/wave$n.wav" ]] || fail "$dir/wave$n.wav was not written"
    cmp -s <(tail -c "+$((offset + 1))" "$work/sample.ras" | head -c "$length") "$dir/wave$n.wav" ||
      fail "$dir/wave$n.wav differs from the bytes at $offset of the sample archive"
  done <"$work/sample.manifest"
  local written
  written="$(find "$dir" -mindepth 1 | wc -l)"
  ((written == n)) || fail "$dir holds $written files, expected the $n waves"
}

# Runs a POSIX binary from a fresh folder of its own, on the sample archive;
# any words after the folder are the emulator to run it under.
expect_extracts() {
  local binary="$1" folder="$2"
  shift 2
  mkdir -p "$folder"
  (cd "$folder" && "$@" "$binary" ../sample.ras waves >run.log) ||
    fail "$binary exited with status $? (output in $folder/run.log)"
  expect_waves "$folder/waves"
}

# A file compressed as gzip -9n makes it: maximum compression, neither the
# file's name nor its time in the header.
expect_gzip_9n() {
  local file="$1" header
  gzip -t "$file" || fail "$file is not gzip data"
  header="$(od -A n -t x1 -N 10 "$file" | tr -d ' \n')"
  # ID, deflate, no flags (no name), time 0, extra flags 2 (best compression)
  [[ "$header" == 1f8b08000000000002* ]] ||
    fail "$file was not compressed with gzip -9n (header $header)"
}

# The Debian-only checks of a .deb: control fields, dependencies, the copyright
# file, the changelog and lintian.
expect_deb() {
  local deb="$1" arch="$2"
  field() { dpkg-deb -f "$deb" "$1"; }
  [[ "$(field Package)" == tallowmere ]] || fail "Package: $(field Package)"
  [[ "$(field Version)" == "$version" ]] || fail "Version: $(field Version), expected $version"
  [[ "$(field Architecture)" == "$arch" ]] || fail "Architecture: $(field Architecture)"
  [[ "$(field Section)" == sound ]] || fail "Section: $(field Section)"
  local name_and_address='^[^<>]+ <[^<>@]+@[^<>@]+>$'
  [[ "$(field Maintainer)" =~ $name_and_address ]] || fail "Maintainer: $(field Maintainer)"
  [[ "$(field Description | wc -l)" -ge 2 ]] || fail "Description without a long text"
  # Computed by dpkg-shlibdeps from the binary: the C and C++ libraries,
  # versioned, named as the target's own packages.
  local depends dependencies library dependency found
  depends="$(field Depends)"
  IFS=',' read -ra dependencies <<<"$depends"
  for library in libc6 libstdc++6; do
    found=no
    for dependency in "${dependencies[@]}"; do
      [[ "${dependency# }" == "$library (>= "*")" ]] && found=yes
    done
    [[ "$found" == yes ]] || fail "Depends: $depends lacks a versioned $library"
  done
  [[ "$depends" != *cross* && "$depends" != *:* ]] ||
    fail "Depends: $depends names a cross package or an architecture"

  local unpacked="$work/deb-$arch"
  dpkg-deb -x "$deb" "$unpacked"
  local doc="$unpacked/usr/share/doc/tallowmere"
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$doc/copyright" || fail "$deb: copyright is not in the machine-readable format"
  grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$root/LICENSE")" "$doc/copyright" ||
    fail "$deb: copyright does not carry LICENSE's copyright line"
  # The licence's text, with the format's indentation taken off again.
  cmp -s <(sed -n '/^Permission/,$p' "$root/LICENSE") \
    <(sed -n '/^ Permission/,$p' "$doc/copyright" | sed 's/^ //; s/^\.$//') ||
    fail "$deb: copyright does not carry LICENSE's text"
  expect_gzip_9n "$doc/changelog.gz"
  zcat "$doc/changelog.gz" | head -n1 | grep -q "^tallowmere ($version) " ||
    fail "$deb: the changelog's entry is not for version $version"
  expect_gzip_9n "$unpacked/usr/share/man/man1/tallowmere.1.gz"

  check "lintian on $(basename "$deb")"
  local report
  report="$(lintian --allow-root "$deb" 2>&1)" || true
  [[ -z "$report" ]] || printf '%s\n' "$report" | sed 's/^/    /'
  ! grep -q '^[EW]: ' <<<"$report" || fail "lintian reports errors or warnings on $deb"
}

check "cmake --install puts the binary, the manual page, the README and the licence under the prefix"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
expect_files "the installed tree" "$(cd "$work/prefix" && find . -type f)" \
  ./bin/tallowmere ./share/man/man1/tallowmere.1.gz ./share/doc/tallowmere/README.md \
  ./share/doc/tallowmere/LICENSE
expect_extracts "$work/prefix/bin/tallowmere" "$work/run-installed"

check "the tarball $(basename "$tarball")"
top="tallowmere-$version-Linux"
tarball_files=(bin/tallowmere share/man/man1/tallowmere.1.gz share/doc/tallowmere/README.md
               share/doc/tallowmere/LICENSE)
deb_files=(./usr/bin/tallowmere ./usr/share/man/man1/tallowmere.1.gz
           ./usr/share/doc/tallowmere/README.md ./usr/share/doc/tallowmere/copyright
           ./usr/share/doc/tallowmere/changelog.gz)
expect_files "$tarball" "$(tar -tzf "$tarball")" "${tarball_files[@]/#/$top/}"
mkdir "$work/tarball"
tar -xzf "$tarball" -C "$work/tarball"
cmp -s "$root/LICENSE" "$work/tarball/$top/share/doc/tallowmere/LICENSE" ||
  fail "the tarball's LICENSE is not the project's"
expect_extracts "$work/tarball/$top/bin/tallowmere" "$work/run-tarball"

check "the .deb $(basename "$deb")"
expect_files "$deb" "$(dpkg-deb -c "$deb" | awk '{print $6}')" "${deb_files[@]}"
expect_deb "$deb" "$arch"
expect_extracts "$work/deb-$arch/usr/bin/tallowmere" "$work/run-deb"

check "the manual page passes groff with warnings as errors"
page="$work/man-page.1"
zcat "$work/deb-$arch/usr/share/man/man1/tallowmere.1.gz" >"$page"
grep -q "^\.TH TALLOWMERE 1 .* \"tallowmere $version\"" "$page" ||
  fail "the manual page does not carry version $version"
groff_errors="$(groff -man -ww -z "$page" 2>&1)" || fail "groff failed: $groff_errors"
[[ -z "$groff_errors" ]] || fail "groff warns about the manual page:"$'\n'"$groff_errors"

# The 64-bit ARM binaries run under QEMU's user-mode emulator, with the
# target's C and C++ libraries of the cross toolchain.
qemu=(qemu-aarch64-static -L /usr/aarch64-linux-gnu)
top="tallowmere-$version-Linux-aarch64"
check "the 64-bit ARM tarball $(basename "$arm_tarball")"
expect_files "$arm_tarball" "$(tar -tzf "$arm_tarball")" "${tarball_files[@]/#/$top/}"
mkdir "$work/arm-tarball"
tar -xzf "$arm_tarball" -C "$work/arm-tarball"
arm_binary="$work/arm-tarball/$top/bin/tallowmere"
file -b "$arm_binary" | grep -q 'ELF 64-bit LSB .*ARM aarch64.*dynamically linked' ||
  fail "the tarball's binary is not a dynamically linked ARM aarch64 ELF: $(file -b "$arm_binary")"
expect_extracts "$arm_binary" "$work/run-arm-tarball" "${qemu[@]}"

check "the 64-bit ARM .deb $(basename "$arm_deb")"
expect_files "$arm_deb" "$(dpkg-deb -c "$arm_deb" | awk '{print $6}')" "${deb_files[@]}"
expect_deb "$arm_deb" arm64
arm_binary="$work/deb-arm64/usr/bin/tallowmere"
file -b "$arm_binary" | grep -q 'ELF 64-bit LSB .*ARM aarch64.*dynamically linked.*stripped' ||
  fail "the .deb's binary is not a stripped ARM aarch64 ELF: $(file -b "$arm_binary")"
expect_extracts "$arm_binary" "$work/run-arm-deb" "${qemu[@]}"

check "the zip $(basename "$zip")"
top="tallowmere-$version-win64"
expect_files "$zip" "$(unzip -Z1 "$zip")" "$top/tallowmere.exe" "$top/README.txt" \
  "$top/LICENSE.txt"
unzip -q "$zip" -d "$work/zip"
readme="$work/zip/$top/README.txt"
cmp -s <(sed 's/$/\r/' README.md) "$readme" ||
  fail "README.txt is not the README with CR LF line ends"
cmp -s <(sed 's/$/\r/' "$root/LICENSE") "$work/zip/$top/LICENSE.txt" ||
  fail "LICENSE.txt is not the LICENSE with CR LF line ends"
exe="$work/zip/$top/tallowmere.exe"
python3 "$here/check_windows_exe.py" "$exe" "$version"

check "the zipped tallowmere.exe under Wine"
export WINEDEBUG=-all
mkdir "$work/run-wine"
(cd "$work/run-wine" && wine "$exe" ../sample.ras waves </dev/null >run.log 2>wine.log) ||
  fail "tallowmere.exe exited with status $? under Wine (output in $work/run-wine)"
expect_waves "$work/run-wine/waves"

check "all packages pass"
for artefact in "${artefacts[@]}"; do
  printf '%10d bytes  %s  %s\n' "$(stat -c %s "$artefact")" \
    "$(sha256sum <"$artefact" | cut -d' ' -f1)" "$artefact"
done

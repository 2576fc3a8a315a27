#!/usr/bin/env bash
# Builds the packages (the package and windows-package workflow presets) and
# checks each of them as a user would meet it:
#   - the tarball, the .deb and the zip hold exactly the files they should;
#   - the .deb's control fields, its dependencies computed by dpkg-shlibdeps;
#   - the manual page passes groff with warnings as errors;
#   - cmake --install, the unpacked tarball and the unpacked .deb each give a
#     tool that extracts a generated sample archive, run from another folder;
#   - the zip's README.txt is the README with CR LF line ends, its .exe is
#     stripped, static and carries its version resource and manifest, and it
#     extracts the same sample archive under Wine;
#   - the README's apt-get line installs what .ci/run installs.
# Needs what the README's apt-get line installs. Prints each artefact with its
# size at the end.
set -euo pipefail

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

check "the README's apt-get line and .ci/run install the same packages"
readme_packages="$(grep -m1 '^apt-get install ' README.md | cut -d' ' -f3- | tr ' ' '\n' |
  LC_ALL=C sort)"
ci_packages="$(sed -n '/^packages=(/,/^)/p' .ci/run | sed '1d;$d;s/#.*//' | tr -s ' ' '\n' |
  grep -v '^$' | LC_ALL=C sort)"
[[ -n "$readme_packages" && "$readme_packages" == "$ci_packages" ]] ||
  fail "README's apt-get line and .ci/run differ:"$'\n'"$(diff <(echo "$readme_packages") \
<(echo "$ci_packages") || true)"

check "building the POSIX packages"
cmake --workflow --preset package
check "building the Windows zip"
cmake --workflow --preset windows-package

build=build/package
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[[ "$version" =~ ^[0-9]+(\.[0-9]+)*$ ]] || fail "no project version in $build/CMakeCache.txt"
arch="$(dpkg --print-architecture)"
tarball="$build/tallowmere-$version-Linux.tar.gz"
deb="$build/tallowmere_${version}_$arch.deb"
zip="build/windows-package/tallowmere-$version-win64.zip"
for artefact in "$tarball" "$deb" "$zip"; do
  [[ -f "$artefact" ]] || fail "$artefact was not made"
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

# Runs a POSIX binary from a fresh folder of its own, on the sample archive.
expect_extracts() {
  local binary="$1" folder="$2"
  mkdir -p "$folder"
  (cd "$folder" && "$binary" ../sample.ras waves >run.log) ||
    fail "$binary exited with status $? (output in $folder/run.log)"
  expect_waves "$folder/waves"
}

check "cmake --install puts the binary, the manual page and the README under the prefix"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
expect_files "the installed tree" "$(cd "$work/prefix" && find . -type f)" \
  ./bin/tallowmere ./share/man/man1/tallowmere.1 ./share/doc/tallowmere/README.md
expect_extracts "$work/prefix/bin/tallowmere" "$work/run-installed"

check "the tarball $(basename "$tarball")"
top="tallowmere-$version-Linux"
expect_files "$tarball" "$(tar -tzf "$tarball")" \
  "$top/bin/tallowmere" "$top/share/man/man1/tallowmere.1" "$top/share/doc/tallowmere/README.md"
mkdir "$work/tarball"
tar -xzf "$tarball" -C "$work/tarball"
expect_extracts "$work/tarball/$top/bin/tallowmere" "$work/run-tarball"

check "the .deb $(basename "$deb")"
expect_files "$deb" "$(dpkg-deb -c "$deb" | awk '{print $6}')" \
  ./usr/bin/tallowmere ./usr/share/man/man1/tallowmere.1 ./usr/share/doc/tallowmere/README.md
field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == tallowmere ]] || fail "Package: $(field Package)"
[[ "$(field Version)" == "$version" ]] || fail "Version: $(field Version), expected $version"
[[ "$(field Architecture)" == "$arch" ]] || fail "Architecture: $(field Architecture)"
[[ "$(field Section)" == sound ]] || fail "Section: $(field Section)"
name_and_address='^[^<>]+ <[^<>@]+@[^<>@]+>$'
[[ "$(field Maintainer)" =~ $name_and_address ]] || fail "Maintainer: $(field Maintainer)"
[[ "$(field Description | wc -l)" -ge 2 ]] || fail "Description without a long text"
# Computed by dpkg-shlibdeps from the binary: the C and C++ libraries, versioned.
depends="$(field Depends)"
IFS=',' read -ra dependencies <<<"$depends"
for library in libc6 libstdc++6; do
  found=no
  for dependency in "${dependencies[@]}"; do
    [[ "${dependency# }" == "$library (>= "*")" ]] && found=yes
  done
  [[ "$found" == yes ]] || fail "Depends: $depends lacks a versioned $library"
done
dpkg-deb -x "$deb" "$work/deb"
expect_extracts "$work/deb/usr/bin/tallowmere" "$work/run-deb"

check "the manual page passes groff with warnings as errors"
page="$work/deb/usr/share/man/man1/tallowmere.1"
grep -q "^\.TH TALLOWMERE 1 .* \"tallowmere $version\"" "$page" ||
  fail "the manual page does not carry version $version"
groff_errors="$(groff -man -ww -z "$page" 2>&1)" || fail "groff failed: $groff_errors"
[[ -z "$groff_errors" ]] || fail "groff warns about the manual page:"$'\n'"$groff_errors"

check "the zip $(basename "$zip")"
top="tallowmere-$version-win64"
expect_files "$zip" "$(unzip -Z1 "$zip")" "$top/tallowmere.exe" "$top/README.txt"
unzip -q "$zip" -d "$work/zip"
readme="$work/zip/$top/README.txt"
cmp -s <(sed 's/$/\r/' README.md) "$readme" ||
  fail "README.txt is not the README with CR LF line ends"
exe="$work/zip/$top/tallowmere.exe"
python3 "$here/check_windows_exe.py" "$exe" "$version"

check "the zipped tallowmere.exe under Wine"
export WINEDEBUG=-all
mkdir "$work/run-wine"
(cd "$work/run-wine" && wine "$exe" ../sample.ras waves </dev/null >run.log 2>wine.log) ||
  fail "tallowmere.exe exited with status $? under Wine (output in $work/run-wine)"
expect_waves "$work/run-wine/waves"

check "all packages pass"
for artefact in "$tarball" "$deb" "$zip"; do
  printf '%10d bytes  %s\n' "$(stat -c %s "$artefact")" "$artefact"
done

#!/usr/bin/env bash
# The fuzz build as scripts/fuzz.sh makes it, but unoptimised and without AddressSanitizer, to be
# quick: with clang it configures only the engine and the fuzz targets and says so, builds them
# without a single warning (C++17, where C++20 library features fail), and each fuzz target runs
# over the seed corpus.
# Usage: check-fuzz-build.sh SOURCE-FOLDER
set -euo pipefail
source_dir=${1:?source folder}

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v clang++ >/dev/null || fail "clang++ is missing (scripts/setup.sh test installs it)"
work=$(mktemp -d "${TMPDIR:-/tmp}/bindorel-fuzz-build-XXXXXX")
trap 'rm -rf "$work"' EXIT
build="$work/build"

cmake -S "$source_dir" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DBINDOREL_BUILD_FUZZERS=ON \
  -DBINDOREL_WARNINGS_AS_ERRORS=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
  -DBINDOREL_SANITIZE=fuzzer-no-link >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "the fuzz build does not configure"; }
grep -q 'configuring only the engine (as C++17) and the fuzz targets' "$work/configure.log" ||
  { cat "$work/configure.log" >&2; fail "configure does not say what the fuzz build leaves out"; }
for folder in src/bindorel/batch src/bindorel/gui tests bench tools data man; do
  [ ! -e "$build/$folder" ] || fail "the fuzz build configures $folder"
done

cmake --build "$build" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "the fuzz build fails"; }

"$build/fuzz/make_fuzz_seeds" "$work/corpus" >/dev/null
seeds=$(find "$work/corpus" -type f | wc -l)
[ "$seeds" -ge 5 ] || fail "make_fuzz_seeds wrote $seeds seeds"
for target in analyze booklet; do
  "$build/fuzz/${target}_fuzzer" -runs=0 "$work/corpus" >"$work/$target.log" 2>&1 ||
    { cat "$work/$target.log" >&2; fail "${target}_fuzzer fails on the seed corpus"; }
  runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$work/$target.log")
  [ "${runs:-0}" -ge "$seeds" ] ||
    { cat "$work/$target.log" >&2; fail "${target}_fuzzer did not run the $seeds seeds"; }
done
echo "OK: the fuzz build configures, builds and runs its $seeds seeds"

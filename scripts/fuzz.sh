#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs one.
# Usage: scripts/fuzz.sh analyze|booklet SECONDS [extra libFuzzer options]
# Findings land in build/fuzz/artifacts/<target>/; the corpus grows in build/fuzz/corpus/<target>/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
target=${1:?analyze or booklet}
seconds=${2:?seconds to run}
shift 2
scripts/setup.sh build fuzz
build=build/fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DBINDOREL_BUILD_FUZZERS=ON \
  -DBINDOREL_SANITIZE="fuzzer-no-link,address,undefined" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${target}_fuzzer" make_fuzz_seeds
corpus="$build/corpus/$target"
artifacts="$build/artifacts/$target"
mkdir -p "$corpus" "$artifacts"
"$build/fuzz/make_fuzz_seeds" "$corpus"
# fontconfig loses a block once per process when generated text first looks for a font; libFuzzer would
# blame whichever input came first (the engine tests name the same library).
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan-fontconfig.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
exec "$build/fuzz/${target}_fuzzer" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
  -artifact_prefix="$artifacts/" -dict=fuzz/pdf.dict -max_len=16384 -print_final_stats=1 "$@"

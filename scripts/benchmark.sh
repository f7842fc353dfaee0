#!/usr/bin/env bash
# Builds the benchmark in Release (build/bench) and runs it; arguments go to the program,
# e.g. scripts/benchmark.sh --pages=100,1000 --repeats=5
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" build runtime
cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DBINDOREL_BUILD_BENCHMARKS=ON \
      -DBINDOREL_BUILD_GUI=OFF -DBINDOREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/bench" --target bindorel_benchmark -j"$(nproc)"
exec "$root/build/bench/bench/bindorel_benchmark" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds Bindorel with its tests and runs every test through CTest. Then the
# engine, command-line and window tests run again built with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the test of an analysis beside a job with ThreadSanitizer. The
# packaging tests run in the first pass only.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/setup.sh build runtime test
jobs=$(nproc)

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBINDOREL_BUILD_TESTS=ON
cmake --build build/test --parallel "$jobs"
ctest --test-dir build/test --output-on-failure --parallel "$jobs"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/test-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBINDOREL_BUILD_TESTS=ON \
  -DBINDOREL_SANITIZE=address,undefined
cmake --build build/test-asan --parallel "$jobs"
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/test-asan --output-on-failure --parallel "$jobs" --label-exclude packaging

echo "== ThreadSanitizer"
cmake -S . -B build/test-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBINDOREL_BUILD_TESTS=ON \
  -DBINDOREL_BUILD_GUI=OFF -DBINDOREL_SANITIZE=thread
cmake --build build/test-tsan --parallel "$jobs" --target concurrency_test
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build/test-tsan --output-on-failure --parallel "$jobs" --tests-regex 'AnalysisBesideJob'

#!/usr/bin/env bash
# Installs what is missing, builds Bindorel with its tests and runs every test through CTest.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/setup.sh build runtime test
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBINDOREL_BUILD_TESTS=ON
cmake --build build/test --parallel "$(nproc)"
ctest --test-dir build/test --output-on-failure --parallel "$(nproc)"

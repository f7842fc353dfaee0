#!/usr/bin/env bash
# Installs what is missing, builds Bindorel in Release and starts it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/setup.sh build runtime
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --parallel "$(nproc)" --target bindorel
exec build/release/bindorel "$@"

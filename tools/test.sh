#!/usr/bin/env bash
# Installs what is missing, builds everything with the address and undefined behaviour
# sanitizers and runs the whole test suite; then builds the fuzz targets with clang's libFuzzer
# and runs each over its seed corpus and a fixed number of inputs more.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
bash tools/fuzz.sh --runs 10000

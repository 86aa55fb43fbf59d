#!/usr/bin/env bash
# Installs what is missing, builds everything with the address and undefined behaviour
# sanitizers, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
# PELMORA_WERROR=ON (as CI sets it) makes every compiler warning an error.
cmake --preset asan -DPELMORA_WERROR="${PELMORA_WERROR:-OFF}" >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

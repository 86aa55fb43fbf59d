#!/usr/bin/env bash
# Kills whole games with SIGKILL many times (default 1000, or the first argument) on one save
# and checks after each kill that the save is consistent: money plus prices paid equals the money
# granted, the dragons per tier agree with the levels, no merge in flight is lost.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target pelmora_tests -j 6
PELMORA_GAME_KILLS="${1:-1000}" ./build/release/tests/pelmora_tests --gtest_filter='GameKillTest.*'

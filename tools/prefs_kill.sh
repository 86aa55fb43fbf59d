#!/usr/bin/env bash
# Kills a saving store with SIGKILL many times (default 1000, or the first argument) and checks
# after each kill that the file opens, no acknowledged save is lost and keys saved together agree.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target pelmora_tests -j 6
PELMORA_PREFS_KILLS="${1:-1000}" ./build/release/tests/pelmora_tests --gtest_filter='SqlitePrefsKillTest.*'

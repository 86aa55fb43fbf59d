#!/usr/bin/env bash
# Builds the release benchmarks and runs them; extra arguments go to the benchmark binary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target pelmora_bench
./build/release/bench/pelmora_bench "$@"

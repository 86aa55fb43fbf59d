#!/usr/bin/env bash
# Installs what is missing, builds the release binary and runs the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target pelmora
./build/release/pelmora "$@"

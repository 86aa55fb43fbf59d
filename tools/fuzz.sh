#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each for a while (default 60 seconds,
# or the first argument) from its seed corpus. New inputs go to build/fuzz/found/<target>; a
# crash leaves its input in the current folder. Not part of tools/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 6
seconds="${1:-60}"
for pair in base64:saved_text saved_value:saved_text balance:balance save_import:save_import data_set:scene script:script; do
  target="${pair%%:*}" seeds="fuzz/corpus/${pair##*:}"
  mkdir -p "build/fuzz/found/$target"
  echo "== $target"
  "build/fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 \
    "build/fuzz/found/$target" "$seeds"
done

#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (the `fuzz` preset) and runs each from its seed
# corpus in fuzz/corpus/.
#   bash tools/fuzz.sh [seconds]   fuzzes each target for that long (60 by default); new inputs
#                                  go to build/fuzz/found/<target>
#   bash tools/fuzz.sh --runs N    the test suite's check: each target runs its seeds, then N
#                                  inputs more from a fixed seed, into a scratch corpus emptied
#                                  first, so every run tries the same inputs
# A crash leaves its input in build/fuzz/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=""
seconds=60
if [ "${1:-}" = "--runs" ]; then
  runs="${2:?--runs needs a number}"
elif [ -n "${1:-}" ]; then
  seconds="$1"
fi
bash tools/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
pairs=(base64:saved_text saved_value:saved_text balance:balance save_import:save_import data_set:scene script:script)
targets=()
for pair in "${pairs[@]}"; do targets+=("${pair%%:*}_fuzz"); done
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target "${targets[@]}"
for pair in "${pairs[@]}"; do
  target="${pair%%:*}" seeds="fuzz/corpus/${pair##*:}"
  echo "== $target"
  if [ -n "$runs" ]; then
    out="build/fuzz/runs/$target"
    rm -rf "$out" && mkdir -p "$out"
    if ! "build/fuzz/fuzz/${target}_fuzz" -runs="$runs" -seed=1 -timeout=10 -rss_limit_mb=2048 \
         -artifact_prefix=build/fuzz/ -print_final_stats=1 "$out" "$seeds" >"$out.log" 2>&1; then
      tail -n 40 "$out.log"
      echo "fuzz: $target failed; the input is in build/fuzz/, the log in $out.log" >&2
      exit 1
    fi
    grep -E "^(Done|stat::number_of_executed_units)" "$out.log" || true
  else
    mkdir -p "build/fuzz/found/$target"
    "build/fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 \
      -artifact_prefix=build/fuzz/ "build/fuzz/found/$target" "$seeds"
  fi
done

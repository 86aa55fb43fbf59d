#!/usr/bin/env bash
# The browser build: installs what it needs from Debian's packages, builds the game to
# WebAssembly and puts the page in build/web/ (index.html, page.js, pelmora.js, pelmora.wasm,
# the web manifest, the service worker and the icons).
#   bash tools/web.sh          build
#   bash tools/web.sh serve    build, then serve build/web/ on 127.0.0.1:8080 (PELMORA_WEB_ADDRESS
#                              and PELMORA_WEB_PORT change them, e.g. 0.0.0.0 for a phone on the LAN)
#                              with tools/web_server.py, which marks the page cross-origin isolated
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/deps.sh web
# emscripten's JS optimiser finds Debian's acorn only through NODE_PATH.
NODE_PATH="$(dirname "$(dpkg -L node-acorn | grep -m1 '/acorn/package.json$' | xargs dirname)")"
export NODE_PATH

objects=build/web-obj
out=build/web
emcmake cmake -S . -B "$objects" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$objects" --target pelmora_web

# The icons, drawn by the same tool as the desktop's.
mkdir -p build/web-host "$out"
g++ -std=c++20 -O2 tools/make_icon.cpp $(pkg-config --cflags --libs stb) -o build/web-host/make_icon
build/web-host/make_icon "$out/icon-192.png" 192 >/dev/null
build/web-host/make_icon "$out/icon-512.png" 512 >/dev/null

cp web/index.html web/page.js web/manifest.webmanifest "$out/"
cp "$objects/pelmora.js" "$objects/pelmora.wasm" "$out/"
# The service worker's cache is named after the build, so a new build replaces the old cache.
build_id=$(cat "$out/index.html" "$out/page.js" "$out/pelmora.js" "$out/pelmora.wasm" | sha256sum | cut -c1-16)
sed "s/@BUILD@/$build_id/" web/sw.js > "$out/sw.js"
size=$(cat "$out/pelmora.wasm" | gzip -9 | wc -c)
echo "pelmora: the page is in $out/ (build $build_id; pelmora.wasm $((size / 1024)) KiB compressed)"

if [ "${1:-}" = serve ]; then
  address=${PELMORA_WEB_ADDRESS:-127.0.0.1}
  port=${PELMORA_WEB_PORT:-8080}
  echo "pelmora: serving http://$address:$port/ (Ctrl-C stops)"
  exec python3 tools/web_server.py "$out" "$port" "$address"
fi

#!/usr/bin/env bash
# Tests the browser build in a real browser: builds it (tools/web.sh), serves it on a free local
# port, and drives Debian's headless Chromium through the DevTools protocol with puppeteer-core
# from the npm registry (it downloads no browser). Writes build/web-test/phone.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/web.sh
bash tools/deps.sh browser
browser=${PELMORA_BROWSER:-$(command -v chromium-headless-shell || echo /usr/lib/chromium/chromium-headless-shell)}
mkdir -p build/web-test
cp web/test/package.json web/test/web_test.mjs web/test/late_game.json build/web-test/
(cd build/web-test && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --loglevel=error >/dev/null)
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 tools/web_server.py build/web "$port" 127.0.0.1 >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null && break
  sleep 0.1
done
node build/web-test/web_test.mjs "http://127.0.0.1:$port/" "$browser" build/web-test/phone.png

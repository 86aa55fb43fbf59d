#!/usr/bin/env bash
# Installs what the build needs on Debian 12, only when something is missing.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libsqlite3-dev nlohmann-json3-dev libgtest-dev libgmock-dev
          libbenchmark-dev
          # the window: SDL2 and OpenGL, stb (truetype, image write), the DejaVu font; Xvfb and
          # Mesa's software renderer for the screenshot tests
          libsdl2-dev libgl-dev libstb-dev fonts-dejavu-core xvfb xauth libgl1-mesa-dri
          # the fuzz targets, which the test suite builds and runs: clang and its libFuzzer runtime
          clang libclang-rt-dev)
# The browser build needs emscripten and Debian's acorn for its optimiser (`web`), its test
# headless Chromium and, unless the machine has its own, Node.js with npm (`browser`).
case "${1:-}" in
  web) packages=(emscripten node-acorn cmake ninja-build g++ pkg-config libstb-dev nlohmann-json3-dev fonts-dejavu-core
                 python3) ;;
  browser) packages=(chromium-headless-shell); command -v npm >/dev/null || packages+=(nodejs npm) ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs what the build needs on Debian 12, only when something is missing.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libsqlite3-dev nlohmann-json3-dev libgtest-dev libgmock-dev
          libbenchmark-dev
          # the window: SDL2 and OpenGL, stb (truetype, image write), the DejaVu font; Xvfb and
          # Mesa's software renderer for the screenshot tests
          libsdl2-dev libgl-dev libstb-dev fonts-dejavu-core xvfb xauth libgl1-mesa-dri)
# The fuzz targets need clang and its libFuzzer runtime: `bash tools/deps.sh fuzz`.
if [ "${1:-}" = fuzz ]; then packages+=(clang libclang-rt-dev); fi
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

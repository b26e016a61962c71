#!/usr/bin/env bash
# Builds the page: the program as a web app in one static folder.
#   1. installs the Debian packages the build needs (apt-get, through sudo
#      when not run as root; only missing ones),
#   2. configures with emscripten (emcmake) in BUILD_DIR (default build-web/),
#   3. builds BUILD_DIR/site/: index.html, quilmorant.js, quilmorant.wasm, the
#      icons, the web app manifest and the service worker.
# Serve that folder from any static web server, for instance
#   python3 -m http.server -d build-web/site 8000
# and open http://localhost:8000/ (a service worker and installing it as an
# app need http://localhost or https://).
#   tools/build-web.sh [BUILD_DIR] [cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/debian-packages.sh
install_debian_packages "${WEB_BUILD_PACKAGES[@]}"
build=${1:-build-web}
shift || true
echo "== Building the page in $build/"
emcmake cmake -S . -B "$build" -DQUILMORANT_WEB=ON -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
echo "== The page is in $build/site/; serve it with: python3 -m http.server -d $build/site 8000"

#!/usr/bin/env bash
# Measures the real binary on a private headless sway (run as nobody): first
# frame after exec, presents a second, processor time of the program and of
# sway, peak resident memory; at one frame a second and at full speed.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/debian-packages.sh
install_debian_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target quilmorant wayland_input_driver
python3 bench/wayland_bench.py build frames/data --seconds "${QUILMORANT_BENCH_SECONDS:-10}"

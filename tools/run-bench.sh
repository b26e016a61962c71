#!/usr/bin/env bash
# Measures how late the platform wakes from a sleep, what sleeping costs,
# and the peak memory after start-up.
# Builds bench/pause_bench and runs it on the platform the program would
# open ($WAYLAND_DISPLAY, else $DISPLAY), or, when there is none, on a private
# Xvfb. With --wayland, on a private headless sway instead.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target pause_bench -j"$(nproc)"
if [ "${1:-}" = "--wayland" ]; then
    cmake --build build --target wayland_input_driver -j"$(nproc)"
    exec python3 bench/wayland_bench.py build frames/data --pause
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" build/pause_bench
fi
exec build/pause_bench

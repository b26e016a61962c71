#!/usr/bin/env bash
# Whole-program figures on a private Xvfb: quilmorant at six paces (and two
# of them again with the server kept busy) beside gifsicle's gifview and
# ImageMagick's animate playing the same frames as a GIF. Installs what it
# needs with apt-get if missing; about two minutes.
#   tools/run-whole-program-bench.sh [--seconds S] [--baseline REV]
# --seconds: the length of each measured span (6 by default).
# --baseline: also builds quilmorant as it was at git revision REV (in
# build-baseline/) and measures it at one tick a second, for the processor
# time to compare with.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/debian-packages.sh
seconds=6 baseline=""
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds="$2"; shift 2 ;;
        --baseline) baseline="$2"; shift 2 ;;
        *) echo "usage: $0 [--seconds S] [--baseline REV]" >&2; exit 2 ;;
    esac
done
install_debian_packages "${BUILD_PACKAGES[@]}" libxtst-dev xvfb x11-xserver-utils python3 gifsicle imagemagick
echo "== Building quilmorant and the window probe in build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target quilmorant window_probe >/dev/null
extra=()
if [ -n "$baseline" ]; then
    # Older revisions were built on SDL2.
    install_debian_packages libsdl2-dev
    echo "== Building quilmorant at $baseline in build-baseline/"
    rm -rf build-baseline
    mkdir -p build-baseline/src
    git archive "$baseline" | tar -x -C build-baseline/src
    cmake -S build-baseline/src -B build-baseline/build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILMORANT_TESTS=OFF >/dev/null
    cmake --build build-baseline/build -j"$(nproc)" --target quilmorant >/dev/null
    extra=(--baseline build-baseline/build/quilmorant --baseline-name "$baseline")
fi
echo "== Measuring (spans of $seconds s)"
exec python3 bench/whole_program.py build frames/data --seconds "$seconds" "${extra[@]}"

#!/usr/bin/env bash
# The Windows program's figures under Wine on a private Xvfb with openbox:
# its size and imports, its first picture beside a bare Win32 window's, and
# its pace and processor time at one tick a second, 14.1 ms, 3 ms and full
# speed (bench/wine_bench.py). Installs what it needs with apt-get if
# missing, cross-builds in build-windows/; about three minutes.
#   tools/run-windows-bench.sh [--seconds S] [--starts N] [--starts-only] [--idle N]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/debian-packages.sh
install_debian_packages "${WINDOWS_BUILD_PACKAGES[@]}" "${WINE_TEST_PACKAGES[@]}"
echo "== Cross-building the program and the reference window in build-windows/"
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-windows -j"$(nproc)" --target quilmorant win32_reference >/dev/null
echo "== Measuring"
exec python3 bench/wine_bench.py build-windows frames/data "$@"

#!/usr/bin/env bash
# Cross-builds the Windows program on Debian with MinGW-w64, in build-windows/:
#   1. installs the Debian packages it needs (apt-get, through sudo when not
#      run as root; only the missing ones),
#   2. builds the helpers the build runs for this machine, then
#      quilmorant.exe for 64-bit Windows, everything linked in statically,
#   3. packs build-windows/quilmorant-VERSION-windows-x86_64.zip (the
#      program, LICENSE.txt and README.txt) and
#      build-windows/quilmorant-VERSION-setup.exe (an installer for one
#      user, with no administrator). Built from the same commit anywhere,
#      all three are the same bytes; SOURCE_DATE_EPOCH, when set, stands
#      for the commit's time.
# Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/debian-packages.sh
install_debian_packages "${WINDOWS_BUILD_PACKAGES[@]}"
echo "== Cross-building in build-windows/"
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DQUILMORANT_TESTS=OFF "$@" >/dev/null
cmake --build build-windows -j"$(nproc)"
ls build-windows/quilmorant.exe build-windows/quilmorant-*-windows-x86_64.zip build-windows/quilmorant-*-setup.exe

#!/usr/bin/env bash
# Builds the Debian package build-deb/quilmorant_VERSION_ARCH.deb with CPack,
# in a build of its own (no tests, so no test packages needed).
#   1. installs the Debian packages the build needs (apt-get, through sudo
#      when not run as root; only missing ones),
#   2. builds the program with Debian's hardening flags in build-deb/,
#   3. packs it: the stripped program, the desktop entry, the AppStream
#      metadata, the icons, the man page, the copyright and the changelog;
#      dpkg-shlibdeps fills in Depends from the libraries it links.
# Extra arguments go to cmake; whoever builds the package for others names
# themselves as its maintainer:
#   tools/build-deb.sh -DQUILMORANT_MAINTAINER="Jane Doe <jane@example.org>"
# Install it with: sudo apt-get install ./build-deb/quilmorant_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/debian-packages.sh
install_debian_packages "${BUILD_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}"
echo "== Building in build-deb/"
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILMORANT_TESTS=OFF "$@" >/dev/null
cmake --build build-deb -j"$(nproc)"
echo "== Packing"
rm -f build-deb/quilmorant_*.deb
(cd build-deb && cpack -G DEB >/dev/null)
ls build-deb/quilmorant_*.deb

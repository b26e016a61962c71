#!/usr/bin/env bash
# Builds the Debian package build-deb/quilmorant_VERSION_ARCH.deb with CPack,
# in a build of its own (no tests, so no test packages needed).
#   1. installs the Debian packages the build needs (apt-get, through sudo
#      when not run as root; only missing ones),
#   2. builds the program with Debian's hardening flags in build-deb/ (only
#      what goes in the package),
#   3. packs it: the stripped program, the desktop entry, the AppStream
#      metadata, the icons, the man page, the copyright and the changelog;
#      dpkg-shlibdeps fills in Depends from the libraries it links.
# Extra arguments go to cmake; whoever builds the package for others names
# themselves as its maintainer:
#   tools/build-deb.sh -DQUILMORANT_MAINTAINER="Jane Doe <jane@example.org>"
# Install it with: sudo apt-get install ./build-deb/quilmorant_*.deb
# The package is reproducible: every build of one commit gives the same bytes,
# from any folder, at any time (its files bear the last commit's time, or
# SOURCE_DATE_EPOCH when set).
set -euo pipefail
# As dpkg-buildpackage does: CPack gives the package's own members the modes
# of the files it writes them from.
umask 022
cd "$(dirname "$0")/.."
source tools/debian-packages.sh
install_debian_packages "${BUILD_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}"
echo "== Building in build-deb/"
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILMORANT_TESTS=OFF \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "$@" >/dev/null
cmake --build build-deb --target package_contents -j"$(nproc)"
echo "== Packing"
rm -f build-deb/quilmorant_*.deb
(cd build-deb && cpack -G DEB >/dev/null)
ls build-deb/quilmorant_*.deb

#!/usr/bin/env bash
# Builds Quilmorant and runs its whole test suite, in these steps:
#   1. installs the Debian packages the builds and the tests need (apt-get;
#      only the missing ones),
#   2. build/: the program as shipped; ctest runs the unit tests, the
#      byte-for-byte redraw of the frame records, the corrupt-record build
#      check, the end-to-end tests and a 60 s soak on private Xvfb servers,
#      the Wayland end-to-end tests on private headless sways, and the
#      Debian package built twice from two copies of the source and compared,
#   3. build-x11/ and build-wayland/: the program with one window system
#      alone; its unit tests and a few end-to-end cases of its platform,
#   4. build-sanitize/: everything with AddressSanitizer and
#      UndefinedBehaviorSanitizer; the unit tests, and the real binary under
#      Xvfb until Esc, must run without a report,
#   5. build-windows/: the Windows program, cross-built with MinGW-w64 as
#      tools/build-windows.sh builds it; ctest runs it under Wine on private
#      Xvfb servers with openbox, installs and removes it with its
#      installer, and builds it once more in another folder to compare the
#      bytes of the program, the zip and the installer,
#   6. build-web/: the page (tools/build-web.sh); ctest runs it in headless
#      Chromium as an unprivileged user, and builds it once more from a copy
#      of the sources in another folder to compare the bytes,
#   7. build-fuzz/: the record decoder and the XSETTINGS reader under
#      libFuzzer for QUILMORANT_FUZZ_SECONDS (default 60) seconds in all.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/debian-packages.sh
install_debian_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" clang-14 libclang-rt-14-dev \
  "${WINDOWS_BUILD_PACKAGES[@]}" "${WINE_TEST_PACKAGES[@]}" "${WEB_BUILD_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}"

echo "== Building in build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILMORANT_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)"
echo "== Running the tests"
ctest --test-dir build --output-on-failure -j2

# A build with one window system alone must stand on its own: it
# configures, builds, and passes its unit tests and a few end-to-end cases
# of its platform (the window, the start-up pace, keys, the exits).
echo "== Building with X11 alone in build-x11/ and with Wayland alone in build-wayland/"
for only in x11 wayland; do
    case $only in
        x11) options=(-DQUILMORANT_WAYLAND=OFF)
             cases='^e2e_(window_properties|start_up_pace|step_keys|esc_ends|double_click_ends|no_display)$' ;;
        wayland) options=(-DQUILMORANT_X11=OFF)
             cases='^wayland_(window|start_up_pace|step_keys|double_click_then_esc|choice_without_wayland)$' ;;
    esac
    cmake -S . -B "build-$only" -DCMAKE_BUILD_TYPE=Debug -DQUILMORANT_TESTS=ON "${options[@]}" >/dev/null
    cmake --build "build-$only" -j"$(nproc)"
    ctest --test-dir "build-$only" --output-on-failure -j2 -E '^(e2e_|soak|wayland_[a-z_0-9]+$|installed_files)'
    ctest --test-dir "build-$only" --output-on-failure -R "$cases"
done

echo "== Building with the sanitizers in build-sanitize/"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUILMORANT_SANITIZE=ON -DQUILMORANT_TESTS=ON >/dev/null
cmake --build build-sanitize -j"$(nproc)"
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
echo "== Running the unit tests and the real binary with the sanitizers"
ctest --test-dir build-sanitize --output-on-failure -j2 -E '^(e2e_|soak|wayland_[a-z_0-9]+$)'
ctest --test-dir build-sanitize --output-on-failure -R '^e2e_(esc_ends|mouse_drive)$'
ctest --test-dir build-sanitize --output-on-failure -R '^wayland_(mouse_drive|compositor_gone|weston_title_bar)$'
unset ASAN_OPTIONS UBSAN_OPTIONS

echo "== Cross-building the Windows program in build-windows/"
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DQUILMORANT_TESTS=ON >/dev/null
cmake --build build-windows -j"$(nproc)"
echo "== Running the Windows program under Wine"
ctest --test-dir build-windows --output-on-failure -j2
echo "== Building the page in build-web/"
tools/build-web.sh build-web
echo "== Running the page in headless Chromium, and building it again elsewhere"
ctest --test-dir build-web --output-on-failure -j2

tools/run-fuzz.sh "${QUILMORANT_FUZZ_SECONDS:-60}"
echo "== All test stages passed"

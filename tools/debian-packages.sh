# Sourced by the build scripts: installs the Debian packages named in
# "$@" that are not installed yet, and says which ones it installs.
install_debian_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && { echo "== Debian packages: all present (${*})"; return 0; }
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "== Installing Debian packages with apt-get: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# What building the program needs.
BUILD_PACKAGES=(cmake g++ make pkg-config libx11-dev libxext-dev libxrandr-dev)
# The Wayland window: the client library, wayland-scanner and the protocol
# files, xkbcommon for keys.
BUILD_PACKAGES+=(libwayland-dev wayland-protocols libxkbcommon-dev)
# What packing it as a .deb needs besides: dpkg-shlibdeps, and file for
# CPack's scan of what to strip and what to read dependencies from.
PACKAGING_PACKAGES=(dpkg-dev file)
# What the tests need besides: the frame and icon drawings' cairo,
# GoogleTest, an X server with input, screenshot and property tools, xrdb for
# the desktop's resources, openbox as a real window manager, and for the
# package test the packaging tools, lintian, the AppStream validator and the
# desktop entry validator.
TEST_PACKAGES=(libcairo2-dev libgtest-dev xvfb xauth xdotool x11-apps x11-utils x11-xserver-utils openbox python3
               "${PACKAGING_PACKAGES[@]}" lintian appstream desktop-file-utils)
# The Wayland end-to-end tests: a headless sway (and swaymsg), grim for
# screenshots, weston nested in sway for the title bar the program draws.
TEST_PACKAGES+=(sway grim weston)
# The Windows program, cross-built: the native compiler, CMake and git for
# the build's own helpers and the packed files' time, MinGW-w64 (its
# pkg-config too, which finds nothing of this machine's), NSIS and zip.
WINDOWS_BUILD_PACKAGES=(cmake make g++ git g++-mingw-w64-x86-64-posix mingw-w64-tools nsis zip)
# Its tests: Wine (64-bit; Debian's wine package brings the commands) on a
# private Xvfb with openbox, xdotool to type and point, xwd and xprop.
WINE_TEST_PACKAGES=(wine wine64 xvfb xauth openbox xdotool x11-apps x11-utils python3)
# The page (tools/build-web.sh): emscripten (Debian's, with its prebuilt
# libraries), acorn for its optimiser, and a native compiler for the build
# step that compiles the frame records in.
WEB_BUILD_PACKAGES=(cmake make g++ emscripten node-acorn)
# The page's tests and benchmark: Debian's Chromium, headless, driven over the
# DevTools protocol from Debian's Python.
WEB_TEST_PACKAGES=(chromium python3 python3-websocket)

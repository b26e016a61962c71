#!/usr/bin/env bash
# The page's figures in Debian's headless Chromium (bench/web_bench.py): the
# bytes it loads, when frame 0 is on screen, the processor time at one frame
# a second and at full speed beside a blank page and an animated PNG of the
# same frames, and the presents per refresh. Builds the page first
# (tools/build-web.sh); installs what it needs with apt-get if missing.
#   tools/run-web-bench.sh [--seconds S] [--loads N]
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/debian-packages.sh
install_debian_packages "${WEB_TEST_PACKAGES[@]}"
tools/build-web.sh build-web >/dev/null
echo "== Measuring"
exec /usr/bin/python3 bench/web_bench.py build-web/site frames/data "$@"

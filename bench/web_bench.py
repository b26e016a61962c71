#!/usr/bin/python3
"""The page's figures in headless Chromium, side by side in one run.

One browser (Debian's Chromium, headless, as nobody when run as root, from
tests/e2e/devtools.py) loads the page from a local server that compresses
what it sends, as a web host does:
  - the bytes the page loads, compressed as sent (Chromium's own count), and
    the whole folder compressed, service worker's copy included;
  - when frame 0 is on screen after navigation starts: the first picture put
    on the canvas, and the next animation frame, by which the frame holding
    it has gone to the screen; cold (no cache, no service worker) and from
    the service worker's cache;
  - the processor time of all of Chromium's processes, as a share of one
    core: a blank page, the page at start-up's pace (one frame a second), the
    page at full speed (the pointer at the picture's top-left corner), and
    an animated PNG of the 54 frames in an <img> at 60 frames a second, made
    here from the records;
  - presents at full speed: the loop's presents and the page's animation
    frames a second beside the screen's refreshes, and the most pictures put
    on the canvas within one refresh.

  web_bench.py SITE_DIR RECORDS_DIR [--seconds S] [--loads N]
"""

import argparse
import gzip
import http.server
import mimetypes
import os
import shutil
import statistics
import struct
import sys
import tempfile
import threading
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import devtools  # noqa: E402
from page_test import QuietServer  # noqa: E402

ARGS = argparse.ArgumentParser()
ARGS.add_argument("site")
ARGS.add_argument("records")
ARGS.add_argument("--seconds", type=float, default=20, help="each processor time span")
ARGS.add_argument("--loads", type=int, default=9, help="page loads timed, cold and warm each")
OPT = ARGS.parse_args()
SETTLE = 5  # seconds after a page is loaded before its processor time is measured


# ---- A server that compresses, as a web host does -------------------------------

class Compressing(http.server.SimpleHTTPRequestHandler):
    cache = {}

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as f:
            body = f.read()
        kind = mimetypes.guess_type(path)[0] or "application/octet-stream"
        self.send_response(200)
        self.send_header("Content-Type", kind)
        if "gzip" in self.headers.get("Accept-Encoding", ""):
            if path not in self.cache:
                self.cache[path] = gzip.compress(body, 9, mtime=0)
            body = self.cache[path]
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Server:
    def __init__(self, folder):
        mimetypes.add_type("application/manifest+json", ".webmanifest")
        handler = lambda *a, **k: Compressing(*a, directory=folder, **k)  # noqa: E731
        self.httpd = QuietServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


# ---- The animated PNG the browser's own player shows -------------------------------

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def animated_png(records, path, fps=60):
    """The 54 frames in slot order as a 1-bit grey APNG, each shown 1/fps s,
    looping for ever."""
    frames = []
    for holder in range(1, 55):
        with open(os.path.join(records, "Image%d.rec" % holder), "rb") as f:
            pixels = f.read()[8 + 62:]
        rows = [pixels[(349 - y) * 20:(349 - y) * 20 + 19] for y in range(350)]  # top first; 150 bits in 19 bytes
        frames.append(zlib.compress(b"".join(b"\0" + bytes(r[:18]) + bytes([r[18] & 0xFC]) for r in rows), 9))
    out = [b"\x89PNG\r\n\x1a\n", chunk(b"IHDR", struct.pack(">IIBBBBB", 150, 350, 1, 0, 0, 0, 0)),
           chunk(b"acTL", struct.pack(">II", len(frames), 0))]
    sequence = 0
    for i, data in enumerate(frames):
        out.append(chunk(b"fcTL", struct.pack(">IIIIIHHBB", sequence, 150, 350, 0, 0, 1, fps, 0, 0)))
        sequence += 1
        if i == 0:
            out.append(chunk(b"IDAT", data))
        else:
            out.append(chunk(b"fdAT", struct.pack(">I", sequence) + data))
            sequence += 1
    out.append(chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(b"".join(out))


# ---- Measuring ----------------------------------------------------------------------

def cpu_seconds(pids):
    total = 0
    tick = os.sysconf("SC_CLK_TCK")
    for pid in pids:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / tick
        except OSError:
            pass
    return total


def browser_pids(browser):
    """Chromium and every process under it."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except OSError:
                pass
    found, todo = [], [browser.process.pid]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def share_of_a_core(browser, seconds):
    """All of Chromium's processor time over `seconds`, as a share of one core."""
    pids = browser_pids(browser)
    start, at = cpu_seconds(pids), time.monotonic()
    time.sleep(seconds)
    pids = browser_pids(browser)
    return 100 * (cpu_seconds(pids) - start) / (time.monotonic() - at)


def navigate(b, url):
    b.events.clear()
    b.call("Page.navigate", url=url)
    b.wait_event("Page.loadEventFired", 20)


def wait_js(b, expression, seconds=10):
    deadline = time.monotonic() + seconds
    while True:
        value = b.evaluate(expression)
        if value:
            return value
        if time.monotonic() > deadline:
            raise devtools.DevToolsError("timed out waiting for " + expression)
        time.sleep(0.02)


# The first picture on the canvas, and the next animation frame: by then the
# frame that holds it has been composited and sent to the screen.
FIRST_FRAME_HOOK = """
(function() {
    var put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function() {
        put.apply(this, arguments);
        if (window.firstPut) return;
        window.firstPut = performance.now();
        requestAnimationFrame(function(t) { window.firstShown = performance.now(); });
    };
})();
"""

# Pictures put on the canvas per refresh: the page's own count of them,
# read at every refresh while `window.countingPuts` is set.
PUTS_PER_REFRESH_HOOK = """
(function() {
    window.refreshes = 0; window.putsIn = [];
    window.countRefreshes = function() {
        var last = quilmorant.counts().puts;
        requestAnimationFrame(function next() {
            var now = quilmorant.counts().puts;
            putsIn.push(now - last);
            last = now;
            ++refreshes;
            if (window.countingPuts) requestAnimationFrame(next);
        });
    };
})();
"""


def frame_zero_times(b, url, cold):
    """When frame 0 was put on the canvas and shown, ms after navigation
    started, over OPT.loads loads."""
    b.call("Network.setCacheDisabled", cacheDisabled=cold)
    b.call("Network.setBypassServiceWorker", bypass=cold)
    puts, shown = [], []
    for _ in range(OPT.loads):
        navigate(b, url)
        wait_js(b, "window.firstShown")
        puts.append(b.evaluate("window.firstPut"))
        shown.append(b.evaluate("window.firstShown"))
    return statistics.median(puts), statistics.median(shown), max(shown)


def main():
    scratch = tempfile.mkdtemp(prefix="quilmorant-web-bench-")
    os.chmod(scratch, 0o755)
    animation_dir = os.path.join(scratch, "animation")
    os.mkdir(animation_dir)
    os.chmod(animation_dir, 0o755)
    animated_png(OPT.records, os.path.join(animation_dir, "frames.png"))
    with open(os.path.join(animation_dir, "index.html"), "w") as f:
        f.write("<!doctype html><title>54 frames</title>"
                "<img src='frames.png' width='150' height='350' alt='' style='margin: 19px'>")
    page, animation = Server(OPT.site), Server(animation_dir)
    b = devtools.Browser()
    try:
        b.call("Page.enable")
        b.call("Runtime.enable")
        b.call("Network.enable")
        print("Chromium %s, headless, %s; %d cores; load average %s"
              % (b.call("Browser.getVersion", session=False)["product"],
                 "as nobody" if os.geteuid() == 0 else "as this user", os.cpu_count(),
                 " ".join("%.2f" % v for v in os.getloadavg())))

        # The bytes: a first load in a new profile, as a visitor's.
        sizes = {}
        navigate(b, page.url)
        wait_js(b, "window.quilmorant && quilmorant.counts().puts > 0")
        time.sleep(2)
        urls = {}
        for event in b.events:
            if event["method"] == "Network.responseReceived":
                urls[event["params"]["requestId"]] = event["params"]["response"]["url"]
            elif event["method"] == "Network.loadingFinished":
                sizes[event["params"]["requestId"]] = event["params"]["encodedDataLength"]
        loaded = {urls[r].rsplit("/", 1)[1] or "index.html": n for r, n in sizes.items() if r in urls}
        folder = {}
        for name in sorted(os.listdir(OPT.site)):
            with open(os.path.join(OPT.site, name), "rb") as f:
                folder[name] = len(gzip.compress(f.read(), 9, mtime=0))
        print()
        print("Bytes, gzip-compressed as sent (the page's first load, Chromium's count with headers):")
        for name, n in sorted(loaded.items(), key=lambda kv: -kv[1]):
            print("  %-24s %8d" % (name, n))
        print("  %-24s %8d  (%.1f KB; target under 150 KB)" % ("the page loads", sum(loaded.values()),
                                                                  sum(loaded.values()) / 1024))
        print("  %-24s %8d  (%.1f KB: every file, as the service worker keeps them)"
              % ("the whole folder", sum(folder.values()), sum(folder.values()) / 1024))

        # Frame 0.
        b.call("Page.addScriptToEvaluateOnNewDocument", source=FIRST_FRAME_HOOK)
        cold = frame_zero_times(b, page.url, cold=True)
        b.call("Network.setCacheDisabled", cacheDisabled=False)
        b.call("Network.setBypassServiceWorker", bypass=False)
        navigate(b, page.url)
        wait_js(b, "navigator.serviceWorker.controller !== null", 15)
        warm = frame_zero_times(b, page.url, cold=False)
        print()
        print("Frame 0 after navigation starts, median of %d loads (ms):" % OPT.loads)
        print("  %-44s %6s %6s %6s" % ("", "put", "shown", "worst"))
        print("  %-44s %6.1f %6.1f %6.1f  (target: shown within 150)" % (("cold: no cache, no service worker",) + cold))
        print("  %-44s %6.1f %6.1f %6.1f" % (("from the service worker's cache",) + warm))

        # Processor time.
        b.call("Page.addScriptToEvaluateOnNewDocument", source=PUTS_PER_REFRESH_HOOK)
        navigate(b, "about:blank")
        time.sleep(SETTLE)
        blank = share_of_a_core(b, OPT.seconds)

        navigate(b, page.url)
        wait_js(b, "window.quilmorant && quilmorant.counts().puts > 0")
        # Once the service worker has its copy, and what the load left to do
        # is done.
        wait_js(b, "navigator.serviceWorker.ready.then(function() { return true; })", 20)
        time.sleep(SETTLE)
        before = b.evaluate("quilmorant.counts()")
        slow = share_of_a_core(b, OPT.seconds)
        after = b.evaluate("quilmorant.counts()")
        slow_rate = (after["ticks"] - before["ticks"]) / OPT.seconds

        r = b.evaluate("(function(r) { return [r.x, r.y]; })(document.getElementById('area').getBoundingClientRect())")
        b.call("Input.dispatchMouseEvent", type="mouseMoved", x=r[0] + 2, y=r[1] + 2, buttons=0)
        wait_js(b, "quilmorant.counts().ticks > %d" % (after["ticks"] + 1000), 5)
        time.sleep(1)
        before, at = b.evaluate("quilmorant.counts()"), time.monotonic()
        fast = share_of_a_core(b, OPT.seconds)
        after, seconds = b.evaluate("quilmorant.counts()"), time.monotonic() - at
        ticks = (after["ticks"] - before["ticks"]) / seconds
        presents = (after["presents"] - before["presents"]) / seconds
        frames = (after["frames"] - before["frames"]) / seconds
        # Then a few seconds counting the refreshes and the pictures in each.
        b.evaluate("window.countingPuts = true; countRefreshes(); 0")
        time.sleep(3)
        b.evaluate("window.countingPuts = false; 0")
        refreshes = b.evaluate("refreshes")
        most = max(b.evaluate("putsIn") or [0])
        counted = sum(b.evaluate("putsIn") or [0])

        navigate(b, animation.url)
        time.sleep(SETTLE)
        player = share_of_a_core(b, OPT.seconds)
        navigate(b, "about:blank")
        time.sleep(SETTLE)
        blank_again = share_of_a_core(b, OPT.seconds)

        print()
        print("Processor time of all Chromium's processes, share of one core over %g s:" % OPT.seconds)
        print("  %-44s %6.2f %%  (%.2f %% at the start, %.2f %% at the end)"
              % ("a blank page", (blank + blank_again) / 2, blank, blank_again))
        blank = (blank + blank_again) / 2
        print("  %-44s %6.2f %%  (%.2f ticks a second; target: blank + 1 = %.2f %%)"
              % ("the page at one frame a second", slow, slow_rate, blank + 1))
        print("  %-44s %6.2f %%  (%.0f ticks a second)" % ("the page at full speed", fast, ticks))
        print("  %-44s %6.2f %%  (target: the page at full speed no more)"
              % ("the 54 frames as an animated PNG at 60 fps", player))
        print()
        print("Presents at full speed: %.1f a second by the loop, %.1f animation frames a second;"
              % (presents, frames))
        print("  over %d refreshes, %d pictures put on the canvas, at most %d in one refresh (target: 1)"
              % (refreshes, counted, most))
    finally:
        b.close()
        page.stop()
        animation.stop()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""The page in Debian's Chromium, headless, as an unprivileged user.

Each case serves the built folder from a local web server of its own, starts
a browser of its own (devtools.py), and drives the page over the DevTools
protocol: keys, mouse and touch as the browser's own input, the window's size
and device pixel ratio by emulation. Which frame slot is on screen is read
from pixel-exact screenshots, compared with the frame records as
window_test.py does; the page's own counts (the loop's ticks and presents,
its animation frames and timers) tell what runs and when.

  page_test.py --site DIR --records DIR --case NAME
"""

import argparse
import base64
import functools
import http.server
import json
import os
import shutil
import struct
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402
import window_test as wt  # noqa: E402
from window_test import CAPTION, Failure, check, wait_for  # noqa: E402
from case_runner import run_case  # noqa: E402

ENDED = "Quilmorant has ended. Reload the page to start it again."

# xdotool's key names, as window_test.py's cases use them: the DOM's `key`
# and `code`, the Windows key code Chromium wants, the text typed, Shift.
KEYS = {
    "Escape": ("Escape", "Escape", 27, "", False),
    "minus": ("-", "Minus", 189, "-", False),
    "plus": ("+", "Equal", 187, "+", True),
    "comma": (",", "Comma", 188, ",", False),
    "period": (".", "Period", 190, ".", False),
    "slash": ("/", "Slash", 191, "/", False),
    "asterisk": ("*", "Digit8", 56, "*", True),
    "space": (" ", "Space", 32, " ", False),
    "KP_Multiply": ("*", "NumpadMultiply", 106, "*", False),
    "KP_Divide": ("/", "NumpadDivide", 111, "/", False),
    "KP_Add": ("+", "NumpadAdd", 107, "+", False),
    "KP_Subtract": ("-", "NumpadSubtract", 109, "-", False),
    "a": ("a", "KeyA", 65, "a", False),
    "q": ("q", "KeyQ", 81, "q", False),
    "Return": ("Enter", "Enter", 13, "\r", False),
    "Tab": ("Tab", "Tab", 9, "", False),
    "Left": ("ArrowLeft", "ArrowLeft", 37, "", False),
    "F1": ("F1", "F1", 112, "", False),
}


class QuietServer(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        """A browser that drops a request it no longer needs (it navigated
        away) is no fault of the page's."""
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


class Server:
    """The folder on a local web server, as `python3 -m http.server` serves
    it, on a port of its own."""

    def __init__(self, site):
        handler = functools.partial(Quiet, directory=site)
        self.httpd = QuietServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        if self.httpd:
            self.httpd.shutdown()
            self.httpd.server_close()
            self.httpd = None


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Shot:
    """The canvas's pixels in a screenshot, at scale s; coordinates are the
    window's own at scale 1, each reading the top-left pixel of its block."""

    def __init__(self, png, scale):
        self.png, self.scale = png, scale
        self.width, self.height = png.width, png.height

    def rgb(self, x, y):
        return self.png.rgb(x * self.scale, y * self.scale)

    def visible_key(self):
        s, n = self.scale, self.png.channels
        white = bytes(1 if v == 255 else 0 for v in range(256))
        rows = self.png.rows
        return b"".join(rows[(y + 2) * s][2 * s * n:151 * s * n:s * n].translate(white) for y in range(350))

    def uneven_block(self):
        """The first pixel that differs from the top-left pixel of its
        block, or None when every block is one colour."""
        s = self.scale
        for y in range(self.height):
            row, top = self.png.rows[y], self.png.rows[y - y % s]
            for x in range(self.width):
                at, first = x * self.png.channels, (x - x % s) * self.png.channels
                if row[at:at + 3] != top[first:first + 3]:
                    return (x, y)
        return None

    def grey_in_picture(self):
        s = self.scale
        for y in range(2 * s, 352 * s):
            for x in range(2 * s, 151 * s):
                if self.png.rgb(x, y) not in ((0, 0, 0), (255, 255, 255)):
                    return (x, y)
        return None


class Session:
    """One browser on one served folder, with the page's API that
    window_test.py's helpers use: slot(), key(), move(), click(), focus()."""

    def __init__(self, args, window=(800, 600), scale=1, touch=False, before_load=None):
        self.args = args
        self.frames = wt.load_frames(args.records)
        self.server = Server(args.site)
        self.browser = None
        self.scale = scale
        self.buttons = 0
        try:
            self.browser = devtools.Browser(window=window)
            self.call("Page.enable")
            self.call("Runtime.enable")
            self.emulate(window, scale)
            if touch:
                self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
            if before_load:
                self.call("Page.addScriptToEvaluateOnNewDocument", source=before_load)
        except Exception:
            self.close()
            raise

    def call(self, method, **params):
        return self.browser.call(method, **params)

    def js(self, expression):
        return self.browser.evaluate(expression)

    def emulate(self, window, scale):
        self.window, self.scale = window, scale
        self.call("Emulation.setDeviceMetricsOverride", width=window[0], height=window[1], deviceScaleFactor=scale,
                  mobile=False)

    def start(self, url=None):
        """Opens the page and waits for its first picture on the canvas."""
        self.browser.events.clear()
        self.call("Page.navigate", url=url or self.server.url)
        self.browser.wait_event("Page.loadEventFired", 20)
        wait_for(lambda: self.js("window.quilmorant && quilmorant.counts().puts > 0"), 10,
                 "the first picture (status %r)" % self.status())
        self.place()
        return self

    def reload(self):
        self.browser.events.clear()
        self.call("Page.reload")
        self.browser.wait_event("Page.loadEventFired", 20)
        wait_for(lambda: self.js("window.quilmorant && quilmorant.counts().puts > 0"), 10,
                 "the first picture after reloading (status %r)" % self.status())
        self.place()

    def place(self):
        """Where the canvas is in the viewport, in CSS pixels."""
        r = json.loads(self.js("JSON.stringify(document.getElementById('area').getBoundingClientRect())"))
        self.origin = (r["x"], r["y"])
        self.size = (r["width"], r["height"])

    def status(self):
        return self.js("(function(s) { return s && !s.hidden ? s.textContent : null; })"
                       "(document.getElementById('status'))")

    def counts(self):
        return self.js("quilmorant.counts()")

    def screenshot(self):
        # Beyond the viewport only where the canvas is: capturing beyond it
        # lays the page out anew, and the pointer then leaves and enters.
        beyond = self.origin[1] + 352 > self.window[1] or self.origin[0] + 153 > self.window[0]
        png = self.browser.screenshot((self.origin[0], self.origin[1], 153, 352), beyond)
        return Shot(png, self.scale)

    def slot(self):
        return self.frames.get(self.screenshot().visible_key())

    def focus(self):
        pass  # the canvas has the keyboard from the start

    def key(self, *names):
        for name in names:
            key, code, vk, text, shift = KEYS[name]
            common = dict(key=key, code=code, windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk,
                          modifiers=8 if shift else 0, location=3 if code.startswith("Numpad") else 0)
            self.call("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown", text=text,
                      unmodifiedText=text, **common)
            self.call("Input.dispatchKeyEvent", type="keyUp", **common)

    def at(self, x, y):
        return self.origin[0] + x, self.origin[1] + y

    def move(self, x, y):
        """The mouse to (x, y) in the window's pixels, which may lie outside it."""
        vx, vy = self.at(x, y)
        # Chromium moves a held button's pointer (its capture too) only when
        # told which button is held.
        held = "left" if self.buttons & 1 else "right" if self.buttons & 2 else "middle" if self.buttons & 4 else "none"
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=vx, y=vy, button=held, buttons=self.buttons)

    def press(self, x, y, button="left", count=1):
        vx, vy = self.at(x, y)
        self.buttons |= {"left": 1, "right": 2, "middle": 4}[button]
        self.call("Input.dispatchMouseEvent", type="mousePressed", x=vx, y=vy, button=button, buttons=self.buttons,
                  clickCount=count)

    def release(self, x, y, button="left", count=1):
        vx, vy = self.at(x, y)
        self.buttons &= ~{"left": 1, "right": 2, "middle": 4}[button]
        self.call("Input.dispatchMouseEvent", type="mouseReleased", x=vx, y=vy, button=button, buttons=self.buttons,
                  clickCount=count)

    def click(self, x=75, y=100, count=1):
        for n in range(1, count + 1):
            self.press(x, y, count=n)
            self.release(x, y, count=n)
            if n < count:
                time.sleep(0.08)

    def touch(self, kind, x=None, y=None):
        points = [] if x is None else [dict(zip(("x", "y"), self.at(x, y)))]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def tap(self, x, y):
        self.touch("touchStart", x, y)
        self.touch("touchEnd")

    def ended(self, within):
        try:
            wait_for(lambda: self.status() == ENDED, within, "the page to say the program has ended")
            return True
        except Failure:
            return False

    def close(self):
        if self.browser:
            self.browser.close()
        self.server.stop()


def pace_taken(s):
    """Waits for the pace the pointer set: the pause under way when it moved
    keeps the pace it began with (up to a second at start-up's)."""
    first = s.counts()["ticks"]
    wait_for(lambda: s.counts()["ticks"] >= first + 2, 3, "the pointer's pace to take")


def ticks_per_second(s, seconds):
    """The loop's own tick rate over `seconds`, timed by the page's clock read
    with each count: the round trip to the page, which load stretches by a
    tenth of a second now and then, stays out of the span."""
    def count_and_time():
        return s.js("[quilmorant.counts().ticks, performance.now()]")
    first, start = count_and_time()
    time.sleep(seconds)
    last, end = count_and_time()
    return (last - first) / ((end - start) / 1000)


# ---- The cases ----------------------------------------------------------------

def case_title_and_caption(s):
    s.start()
    check(s.js("document.title") == CAPTION, "title %r" % s.js("document.title"))
    check(s.js("document.getElementById('caption').textContent") == CAPTION, "caption bar")
    caption = json.loads(s.js("JSON.stringify(document.getElementById('caption').getBoundingClientRect())"))
    check(caption["bottom"] <= s.origin[1] and caption["height"] > 0, "the caption bar above the canvas: %s" % caption)
    check(s.js("document.activeElement.id") == "area", "the canvas has the keyboard")
    # A press elsewhere on the page leaves it there.
    s.call("Input.dispatchMouseEvent", type="mousePressed", x=400, y=500, button="left", buttons=1, clickCount=1)
    s.call("Input.dispatchMouseEvent", type="mouseReleased", x=400, y=500, button="left", buttons=0, clickCount=1)
    check(s.js("document.activeElement.id") == "area", "a click beside the window took the keyboard")
    check(s.js("getComputedStyle(document.getElementById('area')).touchAction") == "none", "touch-action")
    wt.check_border(s.screenshot())


def case_canvas_size(s):
    """The canvas 153 x 352 CSS pixels and as many in its backing store at
    every window size, the border and a frame in it."""
    s.start()
    for window in [(1280, 800), (360, 640), (200, 300), (1024, 400)]:
        s.emulate(window, 1)
        time.sleep(0.2)
        s.place()
        size = s.js("(function(c) { return [c.width, c.height]; })(document.getElementById('area'))")
        print("window %dx%d: canvas %gx%g CSS pixels at (%g, %g), backing store %dx%d"
              % (window + s.size + s.origin + tuple(size)))
        check(s.size == (153, 352) and size == [153, 352], "window %s: canvas %s, backing %s" % (window, s.size, size))
        check(s.origin == (int(s.origin[0]), int(s.origin[1])), "the canvas on whole pixels: %s" % (s.origin,))
    s.emulate((360, 640), 1)
    s.place()
    wait_for(lambda: s.slot() is not None, 5, "a frame on screen")
    shot = s.screenshot()
    wt.check_border(shot)
    check(shot.uneven_block() is None and shot.grey_in_picture() is None, "crisp black and white")


def first_put_slot(s):
    """The slot of the first picture the page put on its canvas, kept by a
    hook on putImageData installed before the page's own script runs."""
    url = wait_for(lambda: s.js("window.firstPut || null"), 5, "the first put")
    png = devtools.Png(base64.b64decode(url.split(",", 1)[1]))
    return s.frames.get(Shot(png, 1).visible_key())


KEEP_FIRST_PUT = """
(function() {
    var put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function() {
        put.apply(this, arguments);
        if (!window.firstPut) window.firstPut = this.canvas.toDataURL();
    };
})();
"""


def case_start_up_pace(s):
    """Frame 0 first, then the first tick at once and one a second after it."""
    s.start()
    first = first_put_slot(s)
    check(first == 0, "the first picture on the canvas is slot %s, not frame 0" % first)
    ticked = wait_for(lambda: s.slot(), 5, "the first ticks")
    check(ticked in (1, 2), "the first tick's picture is slot %d" % ticked)
    wt.one_frame_a_second(s, ticked, time.monotonic())
    counts = s.counts()
    print("counts %s" % counts)
    # One tick, one present, one picture put and one animation frame a
    # second (frame 0 is start-up's, put at once, and the frame that shows it
    # is not the loop's), and no timer between ticks.
    check(counts["presents"] == counts["ticks"], "presents %d for ticks %d" % (counts["presents"], counts["ticks"]))
    check(counts["puts"] == counts["ticks"] + 1, "pictures put %d for ticks %d" % (counts["puts"], counts["ticks"]))
    check(counts["frames"] <= counts["ticks"] + 2, "animation frames %d for ticks %d" % (counts["frames"], counts["ticks"]))
    check(counts["timers"] <= counts["ticks"] + 1, "%d timers for %d ticks" % (counts["timers"], counts["ticks"]))


case_start_up_pace.before_load = KEEP_FIRST_PUT


def case_step_keys(s):
    s.start()
    at = wt.still_at(s)
    for key, delta in [("asterisk", 1), ("period", 1), ("KP_Multiply", 1), ("slash", -1), ("KP_Divide", -1),
                       ("slash", -1)]:
        s.key(key)
        at = wt.phase_plus(at, delta)
        wt.wait_for_slot(s, at)
    wt.stable_slot(s, 2.3)


def case_run_keys(s):
    s.start()
    at = wt.still_at(s)
    s.key("minus")
    got = wt.changes(s, 3, 8)
    check(got == [wt.phase_plus(at, -2), wt.phase_plus(at, -3), wt.phase_plus(at, -4)],
          "run backward from %d: %s" % (at, got))
    s.key("slash")
    at = wt.stable_slot(s, 2.3)
    for key in ("plus", "comma", "KP_Add"):
        s.key(key)
        got = wt.changes(s, 2, 8)
        check(got == [wt.phase_plus(at, 2), wt.phase_plus(at, 3)], "%s from %d: %s" % (key, at, got))
        s.key("period")
        at = wt.stable_slot(s, 2.3)


def case_lift_bounce(s):
    s.start()
    at = wt.still_at(s)
    phase = at % 18
    for lift in (1, 2, 1, 0):
        s.key("space")
        wt.wait_for_slot(s, 18 * lift + phase)
    wt.stable_slot(s, 2.3)


def case_keys_kept_from_the_browser(s):
    """The keys the program reads do nothing else: space scrolls no page
    (the window is smaller than the page here), and every character typed
    and Esc are cancelled; other keys stay the browser's, and letters do
    nothing to the animation."""
    s.start()
    s.js("""window.seen = [];
            window.addEventListener('keydown', function(e) { seen.push(['down', e.key, e.defaultPrevented]); });
            window.addEventListener('keypress', function(e) { seen.push(['press', e.key, e.defaultPrevented]); });""")
    at = wt.still_at(s)
    s.js("window.seen = []")
    s.key("space", "space", "space", "space")
    check(s.js("window.scrollY") == 0, "space scrolled the page to %s" % s.js("window.scrollY"))
    s.key("a", "q", "Return", "Tab", "Left", "F1")  # Tab does move the keyboard on, for a moment
    seen = s.js("seen")
    print("events and whether they were cancelled: %s" % seen)
    for kind, key, cancelled in seen:
        check(cancelled == (kind == "press"), "%s of %r cancelled: %s" % (kind, key, cancelled))
    check([k for kind, k, _ in seen if kind == "press"] == [" ", " ", " ", " ", "a", "q", "Enter"],
          "the keys typed: %s" % seen)
    check(wt.stable_slot(s, 1.5) == at, "four spaces and letters moved the animation from %d" % at)
    s.js("window.seen = []")
    s.key("slash", "KP_Subtract")
    check(all(cancelled == (kind == "press") for kind, _, cancelled in s.js("seen")), "%s" % s.js("seen"))


case_keys_kept_from_the_browser.window = (300, 250)


def case_pointer_pace(s):
    """The pointer over the picture sets the pace, in the area's units: at
    (75, 100), k = 7.2916 x 70 x 3.8281, about 1954 passes, 512 ticks a
    second; near the top-left corner as fast as ticks go."""
    s.start()
    wt.right_after_a_tick(s)
    s.move(75, 100)
    pace_taken(s)
    rate = ticks_per_second(s, 2)
    print("%.0f ticks a second with the pointer at (75, 100)" % rate)
    check(abs(rate - 1e6 / 1954) < 0.05 * 1e6 / 1954, "the pointer's pace: %.1f ticks a second" % rate)
    s.move(2, 2)
    pace_taken(s)
    fast = ticks_per_second(s, 1)
    counts, started = s.counts(), time.monotonic()
    time.sleep(2)
    later, seconds = s.counts(), time.monotonic() - started
    presents = (later["presents"] - counts["presents"]) / seconds
    frames = (later["frames"] - counts["frames"]) / seconds
    print("full speed: %.0f ticks, %.1f presents and %.1f animation frames a second" % (fast, presents, frames))
    check(fast > 200000, "full speed: %.0f ticks a second" % fast)
    check(presents <= 61 and frames <= 61, "more than one present a refresh: %.1f, %.1f" % (presents, frames))
    check(presents > 30, "the picture kept up only %.1f presents a second at full speed" % presents)


def case_mouse_drive(s):
    s.start()
    wt.mouse_drive(s, s.click, first_move=wt.FAST_FRAMES)


def case_pointer_outside_area(s):
    """The border is not the area's; a button pressed over the area keeps
    the pointer (its capture), so moves beyond the canvas count until the
    release, and none after it. The right button opens no context menu."""
    s.start()
    at = wt.still_at(s)
    s.move(75, 100)
    s.click(75, 100)  # mouse-drive on
    s.move(75, 110)
    at = wt.phase_plus(at, 1)
    wt.wait_for_slot(s, at)
    s.move(1, 300)  # on the border: not the area's
    s.move(152, 300)
    check(wt.stable_slot(s, 1.0) == at, "a move over the border stepped the animation")
    s.move(75, 105)  # up from the last move in the area
    at = wt.phase_plus(at, -1)
    wt.wait_for_slot(s, at)
    s.js("window.menus = []; window.addEventListener('contextmenu', function(e) { menus.push(e.defaultPrevented); }); 0")
    s.press(75, 105, "right")
    check(s.js("menus") == [True], "the right button's context menu: %s" % s.js("menus"))
    s.move(75, 420)
    at = wt.phase_plus(at, 1)
    wt.wait_for_slot(s, at)
    s.move(-30, -20)
    at = wt.phase_plus(at, -1)
    wt.wait_for_slot(s, at)
    s.release(-30, -20, "right")
    s.move(75, 430)  # beyond the canvas, nothing held: not the area's
    check(wt.stable_slot(s, 1.0) == at, "a move beyond the canvas with nothing held stepped the animation")


# Each screenshot the page is asked for delays its animation frames, and a
# refresh that holds far fewer ticks than the others may move a level of
# the blur: the page's blur is not judged steady across screenshots (the
# benchmark counts what it puts on the canvas instead).
def case_full_speed_blur(s):
    """Near the top-left corner a refresh shows the blur of a whole turn,
    and keeps showing it."""
    s.start()
    wt.check_full_speed_blur(s, steady=False)


def case_full_speed_blur_ratio_2(s):
    s.start()
    wt.check_full_speed_blur(s, steady=False)


case_full_speed_blur_ratio_2.scale = 2


def nothing_runs_after_the_end(s):
    """The page's timer and animation frame are gone, no count moves, and
    input reaches nothing."""
    before = s.counts()
    check(s.js("Page.timer === 0 && Page.frame === 0"), "a timer or an animation frame is still set")
    s.key("minus", "space", "Escape")
    s.move(40, 40)
    s.click(40, 40)
    time.sleep(1.5)
    after = s.counts()
    check(after == before, "something ran after the end: %s, then %s" % (before, after))
    check(s.js("document.getElementById('area').hidden"), "the canvas is still shown")
    check(s.status() == ENDED, "the page says %r" % s.status())


def timed_end(s, action, what):
    took = wt.time_the_end(s, action, what)
    print("%s ended the program in %.0f ms: %r" % (what, took, s.status()))
    nothing_runs_after_the_end(s)
    return took


def case_esc_ends(s):
    s.start()
    wt.esc_ends(s, timed_end)


def case_double_click_ends(s):
    s.start()
    wt.double_click_ends(s, timed_end, lambda: s.click(75, 100, count=2))


def case_device_pixel_ratio_2(s):
    """At ratio 2 the backing store is 306 x 704, every drawing pixel a crisp
    2 x 2 block, and the pointer at a point of the picture gives the pace it
    gives at ratio 1."""
    s.start()
    size = s.js("(function(c) { return [c.width, c.height]; })(document.getElementById('area'))")
    check(size == [306, 704], "backing store %s" % size)
    wait_for(lambda: s.slot() is not None, 5, "a frame on screen")
    shot = s.screenshot()
    check((shot.width, shot.height) == (306, 704), "screenshot %dx%d" % (shot.width, shot.height))
    check(shot.uneven_block() is None, "pixel %s differs from its 2 x 2 block" % (shot.uneven_block(),))
    check(shot.grey_in_picture() is None, "pixel %s is grey" % (shot.grey_in_picture(),))
    wt.check_border(shot)
    s.move(75, 100)
    pace_taken(s)
    rate = ticks_per_second(s, 2)
    print("ratio 2: backing store %s, %.0f ticks a second at (75, 100)" % (size, rate))
    check(abs(rate - 1e6 / 1954) < 0.05 * 1e6 / 1954, "the pointer's pace at ratio 2: %.1f ticks a second" % rate)


case_device_pixel_ratio_2.scale = 2


def case_ratio_changes(s):
    """A zoom or another screen: the backing store follows the ratio, whole
    numbers of it, and the picture stays crisp."""
    s.start()
    changes = [(2, [306, 704], 2), (3, [459, 1056], 3), (1.25, [153, 352], 1), (1, [153, 352], 1)]
    for n, (ratio, backing, scale) in enumerate(changes):
        # Emulation makes the page look at its ratio again only when the
        # window changes too, as it does on a move to another screen.
        s.emulate((810 - 10 * (n % 2), 600), ratio)
        wait_for(lambda: s.js("(function(c) { return [c.width, c.height]; })(document.getElementById('area'))")
                 == backing, 3, "a backing store of %s at ratio %g" % (backing, ratio))
        if ratio == scale:
            s.scale = scale
            wait_for(lambda: s.slot() is not None, 5, "a frame at ratio %g" % ratio)
            shot = s.screenshot()
            check(shot.uneven_block() is None and shot.grey_in_picture() is None, "crisp at ratio %g" % ratio)
            wt.check_border(shot)
        print("ratio %g: backing store %s" % (ratio, backing))


def case_touch(s):
    """Touch as the pointer: a tap enters (a move: the pace) and clicks
    (mouse-drive on); a drag steps the animation, also beyond the canvas; a
    double tap ends the program."""
    s.start()
    wt.right_after_a_tick(s)
    s.tap(75, 100)  # the pace, then mouse-drive on: the move that came with the tap had the mode off
    time.sleep(0.6)  # not a double tap
    s.touch("touchStart", 75, 105)  # the first move in the mode stops the animation
    at = wt.settled_slot(s)
    for y, delta in [(110, 1), (120, 1), (100, -1), (420, 1)]:
        s.touch("touchMove", 75, y)
        at = wt.phase_plus(at, delta)
        wt.wait_for_slot(s, at)
    s.touch("touchEnd")
    check(wt.stable_slot(s, 1.0) == at, "the animation moved on its own in mouse-drive mode")
    time.sleep(0.6)  # no double tap with the release above
    start = time.monotonic()
    s.tap(60, 200)
    s.tap(70, 208)  # a finger's second tap lands a little off
    check(s.ended(5), "a double tap did not end the program")
    print("a double tap ended the program in %.0f ms" % ((time.monotonic() - start) * 1000))
    nothing_runs_after_the_end(s)


case_touch.touch = True


def case_hidden_page(s):
    """A hidden page draws nothing and runs nothing; shown again, it goes on
    from then at its pace, without running what it missed."""
    s.start()
    s.move(2, 2)  # full speed: a burst would show in the tick count
    pace_taken(s)
    rate = ticks_per_second(s, 1)
    other = s.browser.call("Target.createTarget", session=False, url="about:blank")["targetId"]
    wait_for(lambda: s.js("document.visibilityState") == "hidden", 5, "the page to be hidden")
    time.sleep(0.3)
    hidden = s.counts()
    time.sleep(2)
    still = s.counts()
    check(still == hidden, "ran while hidden: %s, then %s" % (hidden, still))
    s.browser.call("Target.activateTarget", session=False, targetId=s.browser.target)
    s.browser.call("Target.closeTarget", session=False, targetId=other)
    wait_for(lambda: s.js("document.visibilityState") == "visible", 5, "the page to be shown")
    shown, at = s.counts(), time.monotonic()
    time.sleep(0.5)
    later, seconds = s.counts(), time.monotonic() - at
    ran = later["ticks"] - shown["ticks"]
    print("%.0f ticks a second before; none in 2 s hidden; %d in %.2f s shown again" % (rate, ran, seconds))
    # The loop's presents, not animation frames: the blur of full speed,
    # once settled, is the same at every refresh and asks for none.
    check(later["presents"] > shown["presents"], "presenting did not resume")
    check(ran < rate * (seconds + 0.3), "a burst on coming back: %d ticks in %.2f s at %.0f a second"
          % (ran, seconds, rate))


def case_offline_reload(s):
    """Once loaded, the page is kept by its service worker: it reloads and
    runs with the server gone, and it is installable as an app."""
    s.start()
    wait_for(lambda: s.js("navigator.serviceWorker.controller !== null"), 15, "the service worker to take the page")
    wait_for(lambda: s.js("caches.keys().then(function(k) { return k.length === 1 && k[0].startsWith('quilmorant-'); })"),
             10, "the page's cache")
    errors = s.call("Page.getInstallabilityErrors")["installabilityErrors"]
    check(errors == [], "not installable: %s" % errors)
    manifest = s.call("Page.getAppManifest")
    check(not manifest.get("errors"), "manifest errors: %s" % manifest.get("errors"))
    s.server.stop()
    s.reload()
    check(s.status() is None, "offline the page says %r" % s.status())
    check(s.js("document.title") == CAPTION, "title offline")
    at = wt.right_after_a_tick(s)
    print("offline after a reload: ticking, slot %d on screen" % at)


def failure_case(expected, script):
    def case(s):
        s.browser.events.clear()
        s.call("Page.navigate", url=s.server.url)
        s.browser.wait_event("Page.loadEventFired", 20)
        said = wait_for(s.status, 5, "a line on the page")
        print("the page says %r" % said)
        check(said == expected, "the page says %r" % said)
        check(s.js("document.getElementById('area').hidden"), "the empty canvas is still shown")
    case.before_load = script
    return case


case_no_webassembly = failure_case("Quilmorant cannot run here: this browser has no WebAssembly.",
                                   "delete window.WebAssembly;")
case_no_canvas = failure_case("Quilmorant cannot run here: this browser gives it no canvas to draw on.",
                              "HTMLCanvasElement.prototype.getContext = function() { return null; };")


def case_corrupt_record(s):
    """A fatal error stops the page with its reason in one line: a frame
    record in the module made bad (every record's bitmap length), so that
    start-up finds Image1's wrong."""
    with tempfile.TemporaryDirectory() as scratch:
        os.chmod(scratch, 0o755)
        site = os.path.join(scratch, "site")
        shutil.copytree(s.args.site, site)
        path = os.path.join(site, "quilmorant.wasm")
        with open(path, "rb") as f:
            module = f.read()
        header = b"lt\0\0" + struct.pack("<I", 7062)
        check(module.count(header) == 54, "the module holds %d record headers" % module.count(header))
        with open(path, "wb") as f:
            f.write(module.replace(header, b"lt\0\0" + struct.pack("<I", 7000)))
        s.server.stop()
        s.server = Server(site)
        s.call("Page.navigate", url=s.server.url)
        said = wait_for(s.status, 10, "a line on the page")
        print("the page says %r" % said)
        check(said == "Quilmorant stopped: Image1: bitmap length 7000, expected 7062", "the page says %r" % said)
        check(s.js("document.getElementById('area').hidden"), "the canvas is still shown")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--records", required=True)
    parser.add_argument("--case", required=True)
    args = parser.parse_args()

    def open_session(case):
        return Session(args, window=getattr(case, "window", (800, 600)), scale=getattr(case, "scale", 1),
                       touch=getattr(case, "touch", False), before_load=getattr(case, "before_load", None))

    def tell(s):
        if s.browser:
            print("Chromium said: %s" % s.browser.output()[-3000:])

    return run_case(globals(), args.case, open_session, (Failure, devtools.DevToolsError), tell)


if __name__ == "__main__":
    sys.exit(main())

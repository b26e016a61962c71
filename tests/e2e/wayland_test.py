#!/usr/bin/env python3
"""The real program on a real Wayland compositor.

Each case starts its own headless sway (as an unprivileged user, with a
runtime directory of its own, no Xwayland), one input driver that keeps one
virtual keyboard and one virtual pointer for the whole session, and the
real binary. Screenshots come from grim; the slot on screen is told from
the frame records, decoded by window_test.py's own decoder. The cases that
test behaviour which does not depend on the display server are
window_test.py's own, run on this session.

  wayland_test.py --binary B --records DIR --driver D --case NAME
"""

import argparse
import glob
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_test as wt  # noqa: E402
from window_test import CAPTION, FACE, WIDTH, HEIGHT, Failure, check, wait_for  # noqa: E402
from case_runner import run_case  # noqa: E402

NOBODY = 65534
LAYOUT = (1920, 1080)  # the headless output's mode
BTN_LEFT = 272

# Key names as window_test.py's cases use them: (evdev code, with Shift).
KEYS = {
    "Escape": (1, False), "minus": (12, False), "plus": (13, True), "equal": (13, False), "space": (57, False),
    "comma": (51, False), "period": (52, False), "slash": (53, False), "asterisk": (9, True),
    "KP_Multiply": (55, False), "KP_Divide": (98, False), "KP_Add": (78, False), "KP_Subtract": (74, False),
    "a": (30, False), "Return": (28, False),
}
SHIFT_MASK = 1


class Screenshot:
    """A binary PPM from grim: the window's client area at the output's scale."""

    def __init__(self, data, scale):
        parts = data.split(maxsplit=4)
        check(len(parts) == 5 and parts[0] == b"P6" and parts[3] == b"255", "grim gave no PPM image")
        self.width, self.height = int(parts[1]), int(parts[2])
        self.pixels = parts[4]
        self.scale = scale
        check(len(self.pixels) >= 3 * self.width * self.height, "the screenshot is cut short")

    def raw(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def rgb(self, x, y):
        return self.raw(x * self.scale, y * self.scale)

    def visible_key(self):
        """As window_test.visible_key, read straight from the rows: inside
        the drawing area a pixel is black or white, so its red byte tells."""
        k = self.scale
        white = bytes(1 if v == 255 else 0 for v in range(256))
        rows = []
        for y in range(350):
            start = 3 * ((y + 2) * k * self.width + 2 * k)
            rows.append(self.pixels[start:start + 3 * 149 * k:3 * k].translate(white))
        return b"".join(rows)


class Compositor:
    """A headless sway of its own, run as nobody."""

    def __init__(self, scale=1):
        self.dir = tempfile.mkdtemp(prefix="quilmorant-wl-")
        os.chmod(self.dir, 0o755)
        self.runtime = os.path.join(self.dir, "run")
        os.mkdir(self.runtime, 0o700)
        os.chown(self.runtime, NOBODY, NOBODY)
        config = os.path.join(self.dir, "config")
        with open(config, "w") as f:
            f.write("xwayland disable\n"
                    "output HEADLESS-1 mode %dx%d scale %d\n"
                    "default_border normal\ndefault_floating_border normal\n"
                    "focus_follows_mouse no\nseat * hide_cursor 1\n" % (LAYOUT[0], LAYOUT[1], scale))
        self.log = open(os.path.join(self.dir, "sway.log"), "w+")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.dir, "XDG_RUNTIME_DIR": self.runtime,
               "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
        self.process = subprocess.Popen(
            ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", "sway", "-c", config],
            env=env, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            self.socket = wait_for(self.socket_ready, 10, "sway's socket")
            self.ipc = wait_for(lambda: (glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock")) or [None])[0],
                                10, "sway's IPC socket")
        except Failure:
            self.close()
            raise
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.env.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket)

    def socket_ready(self):
        check(self.process.poll() is None, "sway ended (status %s): %s" % (self.process.returncode, self.tail()))
        names = [p for p in glob.glob(os.path.join(self.runtime, "wayland-*")) if not p.endswith(".lock")]
        return names[0] if names else None

    def tail(self):
        self.log.flush()
        self.log.seek(0)
        return repr(self.log.read()[-2000:])

    def msg(self, *words):
        run = subprocess.run(["swaymsg", "-s", self.ipc, "-r", *words], capture_output=True, text=True, timeout=10)
        check(run.returncode == 0, "swaymsg %s: %s" % (words, run.stderr))
        return json.loads(run.stdout)

    def kill(self):
        os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait()

    def close(self):
        if self.process.poll() is None:
            self.kill()
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class Session:
    """window_test.py's session, on Wayland: the same methods for its cases."""

    def __init__(self, args, scale=1):
        self.args = args
        self.began, self.notes, self.last_seen = time.monotonic(), [], "nothing"
        self.frames = wt.load_frames(args.records)
        self.program = None
        self.expect_shown = True
        self.scale = scale  # the output's
        self.window_scale = 1  # --scale
        self.sway = Compositor(scale)
        self.driver = subprocess.Popen([args.driver], env=self.sway.env, stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, text=True)
        check(self.driver.stdout.readline().strip() == "ready", "the input driver did not start: "
              + self.sway.tail())
        # Out of the way of the window, which sway centres: the pointer starts
        # in the middle, and sway hides it only after it has moved once.
        self.drive("move 0 0 %d %d" % (LAYOUT[0] // scale, LAYOUT[1] // scale))

    def start(self, *arguments, protocol_log=False, shown=True):
        """Starts the program and waits for its window; with `shown`, until it
        has the focus and a frame shows in it. With `protocol_log`
        the program logs the Wayland messages it sends and gets on stderr,
        which the session keeps in self.protocol as they come."""
        self.window_scale = int(arguments[arguments.index("--scale") + 1]) if "--scale" in arguments else 1
        self.started_at = time.monotonic()
        self.expect_shown = shown
        env = dict(self.sway.env, WAYLAND_DEBUG="client") if protocol_log else self.sway.env
        self.program = subprocess.Popen([self.args.binary, *arguments], env=env, stderr=subprocess.PIPE)
        self.note("started the program, pid %d" % self.program.pid)
        if protocol_log:
            self.protocol = []
            threading.Thread(target=lambda: self.protocol.extend(iter(self.program.stderr.readline, b"")),
                             daemon=True).start()
        self.view = wait_for(self.view_or_end, 10, "the window to appear with its title bar and the focus")
        if self.view == "ended":
            raise Failure("the program ended at start, status %s, stderr %r"
                          % (self.program.returncode, self.program.stderr.read().decode()))
        rect, inner = self.view["rect"], self.view["window_rect"]
        self.origin = (rect["x"] + inner["x"], rect["y"] + inner["y"])
        if shown:
            wait_for(lambda: self.slot() is not None, 10, "a frame in the window")
        return self

    def view_or_end(self):
        if self.program.poll() is not None:
            return "ended"
        return self.find_view(self.sway.msg("-t", "get_tree"))

    def find_view(self, node):
        # Mapped and placed, its title bar on (sway adds the decoration a
        # transaction after it first lists the window) and the keyboard's
        # focus given: keys sent before that go nowhere. This run's window,
        # not one an earlier run left for sway to take down.
        if (node.get("app_id") == "quilmorant" and node.get("pid") == self.program.pid
                and node.get("window_rect", {}).get("width")
                and node.get("deco_rect", {}).get("height") and (node.get("focused") or not self.expect_shown)):
            return node
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            found = self.find_view(child)
            if found:
                return found
        return None

    @property
    def env(self):
        return self.sway.env

    def stop(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        wait_for(lambda: self.find_view(self.sway.msg("-t", "get_tree")) is None, 5, "the window to go")

    def drive(self, line):
        self.note("input " + line)
        self.driver.stdin.write(line + "\n")
        self.driver.stdin.flush()
        answer = self.driver.stdout.readline().strip()
        check(answer == "ok", "the input driver answered %r to %r" % (answer, line))

    def focus(self):
        pass  # the compositor gives the new window the keyboard focus

    def key(self, *names):
        for name in names:
            code, shift = KEYS[name]
            if shift:
                self.drive("mods %d" % SHIFT_MASK)
            self.drive("key %d" % code)
            if shift:
                self.drive("mods 0")

    def move(self, x, y):
        """The pointer to (x, y) in window (surface) coordinates."""
        self.drive("move %f %f %d %d" % (self.origin[0] + x, self.origin[1] + y,
                                         LAYOUT[0] // self.scale, LAYOUT[1] // self.scale))

    def click(self, count=1, gap=0.08):
        for i in range(count):
            if i:
                time.sleep(gap)
            self.drive("click %d" % BTN_LEFT)

    def screenshot(self):
        geometry = "%d,%d %dx%d" % (self.origin[0], self.origin[1], WIDTH * self.window_scale,
                                    HEIGHT * self.window_scale)
        run = subprocess.run(["grim", "-t", "ppm", "-g", geometry, "-"], env=self.sway.env, capture_output=True,
                             timeout=10)
        check(run.returncode == 0, "grim: %r" % run.stderr)
        self.last_screenshot = run.stdout
        return Screenshot(run.stdout, self.scale * self.window_scale)

    # The same as on X11: the frame the screenshot shows, and the program's end.
    slot = wt.Session.slot
    ended = wt.Session.ended
    note = wt.Session.note
    print_notes = wt.Session.print_notes

    def server_log(self):
        return self.sway.tail()

    def close(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        if self.driver.poll() is None:
            self.driver.stdin.close()
            self.driver.kill()
            self.driver.wait()
        self.sway.close()


# ---- The cases ----------------------------------------------------------------

def check_client_area(shot):
    expected = {
        (0, 0): (128, 128, 128), (151, 0): (128, 128, 128), (152, 0): (255, 255, 255),
        (0, 351): (128, 128, 128), (152, 351): (255, 255, 255),
        (1, 1): (64, 64, 64), (150, 1): (64, 64, 64), (1, 351): (64, 64, 64),
        (151, 1): FACE, (151, 200): FACE, (151, 351): FACE,
        (4, 345): (0, 0, 0),  # the frames' dot at (2, 343)
    }
    for (x, y), colour in expected.items():
        check(shot.rgb(x, y) == colour, "pixel (%d, %d) is %s, expected %s" % (x, y, shot.rgb(x, y), colour))


def check_crisp(shot, k):
    """A k-times window: k times the pixels, each picture pixel a k x k block."""
    check((shot.width, shot.height) == (k * WIDTH, k * HEIGHT), "screenshot %dx%d" % (shot.width, shot.height))
    check_client_area(shot)
    for y in range(0, k * HEIGHT, k):
        for x in range(0, k * WIDTH, k):
            block = {shot.raw(x + i, y + j) for i in range(k) for j in range(k)}
            check(len(block) == 1, "the %d x %d block at (%d, %d) is blurred: %s" % (k, k, x, y, block))


def case_window(s):
    s.start()
    v = s.view
    check(v["name"] == CAPTION, "title %r" % v["name"])
    check(v["type"] == "floating_con", "a tiling compositor floats it: %s" % v["type"])
    check((v["window_rect"]["width"], v["window_rect"]["height"]) == (WIDTH, HEIGHT), "size %s" % v["window_rect"])
    check(v["border"] == "normal" and v["deco_rect"]["height"] > 0, "a title bar: %s %s" % (v["border"], v["deco_rect"]))
    check(v["focused"], "the window has the keyboard focus")
    wait_for(lambda: s.slot() is not None, 5, "a frame on screen")
    check_client_area(s.screenshot())


def case_start_up_pace(s):
    wt.case_start_up_pace(s)


def case_step_keys(s):
    wt.case_step_keys(s)


def case_lift_bounce(s):
    wt.case_lift_bounce(s)


def case_pointer_pace(s):
    """The pointer over the picture sets a fast pace (k about 2150: some 460
    ticks a second) from the next pause on."""
    s.start()
    wt.right_after_a_tick(s)
    s.move(*wt.FAST_FRAMES)
    wt.fast_at_once(s, "the pointer over the picture")


def case_full_speed_blur(s):
    s.start()
    wt.check_full_speed_blur(s)


def case_mouse_drive(s):
    s.start()
    wt.mouse_drive(s, lambda x, y: s.click())


def case_opens_under_pointer(s):
    """The window appears under the pointer: its coming over the pointer is a
    move there, and the animation runs at the pointer's pace at once. The
    window opens on a workspace not shown and is shown once the main loop
    runs: a move while the frames load is overwritten by start-up's own pace,
    and sway may well enter the window within that time."""
    s.start()
    origin = s.origin
    s.stop()
    s.move(*wt.FAST_FRAMES)  # sway places the next window where it placed this one
    s.sway.msg("assign [app_id=quilmorant] workspace 2")
    with tempfile.TemporaryDirectory() as scratch:
        wt.main_loop_runs(s, scratch)
    check(s.origin == origin, "sway placed the window at %s, not %s" % (s.origin, origin))
    s.sway.msg("workspace 2")
    wt.fast_at_once(s, "shown under the pointer")


def case_pointer_enters(s):
    """The pointer comes over the window from outside: a move where it
    enters. In mouse-drive mode, coming in from below is one step back."""
    s.start()
    wt.right_after_a_tick(s)  # loading is over: a move now sets the pace
    s.move(*wt.FAST_FRAMES)
    wt.fast_at_once(s, "came in from outside")
    wt.enter_from_below_steps_back(s)


def case_double_click_then_esc(s):
    s.start()
    wt.double_click_ends(s, wt.timed_exit, lambda: s.click(2))
    s.start()
    wt.esc_ends(s, wt.timed_exit)


def case_close_request_ends(s):
    """The compositor's close (xdg_toplevel.close), as sway's kill sends it."""
    s.start()
    took = wt.timed_exit(s, lambda: s.sway.msg("[app_id=quilmorant]", "kill"), "the compositor's close")
    check(took < 500, "the close took %.0f ms" % took)


def case_sigterm_ends(s):
    s.start()
    wt.timed_exit(s, lambda: s.program.send_signal(signal.SIGTERM), "SIGTERM")
    s.start()
    wt.timed_exit(s, lambda: s.program.send_signal(signal.SIGINT), "SIGINT")


REPEAT_DELAY, REPEAT_PERIOD = 0.6, 0.04  # sway's default: 25 a second after 600 ms


def repeats_by(elapsed):
    """The most repeats a key held `elapsed` seconds can have made: they start
    one delay after the program hears the press, which it cannot hear before
    the press is sent, and come no closer together than one period."""
    if elapsed < REPEAT_DELAY:
        return 0
    return int((elapsed - REPEAT_DELAY) / REPEAT_PERIOD + 1e-9) + 1


def case_key_repeat(s):
    """A held "*" steps on by itself at the seat's repeat rate (25 a second
    after 600 ms on sway), no sooner and no faster; one press steps once."""
    s.start()
    wt.right_after_a_tick(s)
    s.move(75, 100)  # a fast pace, so that each repeat's step shows at once
    wt.changes(s, 2, 10)
    s.key("KP_Multiply")
    at = wt.settled_slot(s)
    s.key("KP_Multiply")  # pressed and let go: one step and no more
    at = wt.phase_plus(at, 1)
    wt.wait_for_slot(s, at)
    wt.stable_slot(s, 1.0)
    pressed = time.monotonic()
    s.drive("keydown 55")  # the keypad's "*", held
    # The press and four repeats.
    seen = wt.run_forward(s, at, pressed, lambda seconds: 1 + repeats_by(seconds), 5)
    s.drive("keyup 55")
    print("held * from %d (seconds after the press, slot): %s" % (at, seen))
    wt.settled_slot(s)  # let go: the repeats stop
    wt.stable_slot(s, 1.0)


def case_devices_come_and_go(s):
    """The seat loses its keyboard and pointer and gets new ones: the window
    takes the input it can all along."""
    s.start(protocol_log=True)
    at = wt.still_at(s)
    s.drive("unplug")
    check(s.program.poll() is None, "the program ended when the devices went")
    wt.stable_slot(s, 1.2)
    before = len(s.protocol)
    s.drive("plug")
    # Keys sent before the program has the new keyboard go nowhere. (The
    # seat keeps its pointer capability throughout: sway's cursor stays.)
    wait_for(lambda: any(b"wl_keyboard@" in line and b".enter(" in line for line in s.protocol[before:]), 10,
             "the new keyboard to enter the window")
    s.key("asterisk")
    at = wt.phase_plus(at, 1)
    wt.wait_for_slot(s, at)
    s.move(75, 100)
    s.click()  # mouse-drive on, through the new pointer
    s.move(75, 101)  # still: a move in the mode steps forward at the next tick
    at = wt.phase_plus(at, 1)
    wt.wait_for_slot(s, at)
    s.move(75, 103)
    wt.wait_for_slot(s, wt.phase_plus(at, 1))


def case_compositor_gone(s):
    s.start()
    wait_for(lambda: s.slot() is not None, 5, "a frame")
    start = time.monotonic()
    s.sway.kill()
    check(s.ended(5), "the program did not end when the compositor went")
    took = (time.monotonic() - start) * 1000
    err = s.program.stderr.read().decode()
    print("ended %.0f ms after the compositor, status %d, %r" % (took, s.program.returncode, err))
    check(s.program.returncode == 1, "status %d" % s.program.returncode)
    check(err == "quilmorant: lost the connection to the display\n", "stderr %r" % err)
    check(took < 500, "took %.0f ms" % took)


def case_scale_2(s):
    """A 2x output: a 306 x 704 buffer, each picture pixel a crisp 2 x 2 block."""
    s.start()
    check((s.view["window_rect"]["width"], s.view["window_rect"]["height"]) == (WIDTH, HEIGHT),
          "the window's size in the layout: %s" % s.view["window_rect"])
    wait_for(lambda: s.slot() is not None, 5, "a frame on screen")
    check_crisp(s.screenshot(), 2)
    at = wt.still_at(s)
    s.key("space")
    at = 18 + at % 18
    wt.wait_for_slot(s, at)
    s.move(75, 100)
    s.click()  # mouse-drive: the units are the same at this scale
    s.move(75, 101)  # still: a move in the mode steps forward at the next tick
    at = wt.phase_plus(at, 1)
    wt.wait_for_slot(s, at)
    s.move(75, 103)
    wt.wait_for_slot(s, wt.phase_plus(at, 1))


def case_scale_option(s):
    """--scale 2 on a 1x output: a 306 x 704 window, each picture pixel a
    2 x 2 block; the pointer in the same units, so a point of the picture
    steps the same way."""
    s.start("--scale", "2")
    check((s.view["window_rect"]["width"], s.view["window_rect"]["height"]) == (2 * WIDTH, 2 * HEIGHT),
          "the window's size: %s" % s.view["window_rect"])
    wait_for(lambda: s.slot() is not None, 5, "a frame on screen")
    check_crisp(s.screenshot(), 2)
    wt.right_after_a_tick(s)
    s.move(150, 200)
    s.click()  # mouse-drive on
    s.move(150, 202)
    # The run stops at the next tick, which the start-up pace may keep a
    # second away.
    at = wt.settled_slot(s, quiet=1.2)
    for y, delta in [(206, 1), (210, 1), (204, -1)]:
        s.move(150, y)
        at = wt.phase_plus(at, delta)
        wt.wait_for_slot(s, at)


def case_choice_without_wayland(s):
    """No compositor at WAYLAND_DISPLAY and no X server: one line names both."""
    env = dict(s.sway.env, WAYLAND_DISPLAY="no-such-compositor")
    env.pop("DISPLAY", None)
    run = subprocess.run([s.args.binary], env=env, capture_output=True, text=True, timeout=10)
    print("status %d: %s" % (run.returncode, run.stderr.strip()))
    check(run.returncode == 1, "status %d" % run.returncode)
    lines = run.stderr.splitlines()
    check(len(lines) == 1 and lines[0].startswith("quilmorant: cannot open the display: Wayland "
                                                  "(WAYLAND_DISPLAY=no-such-compositor): wl_display_connect"),
          "stderr %r" % run.stderr)
    if s.args.with_x11:
        check("; X11 (DISPLAY=): DISPLAY is not set" in lines[0], "stderr %r" % run.stderr)
    else:
        check("X11" not in lines[0], "a build without X11 named it: %r" % run.stderr)


def focused_named(node, name):
    """Whether the window whose title begins with `name` has sway's focus."""
    if node.get("focused") and (node.get("name") or "").startswith(name):
        return True
    return any(focused_named(child, name) for child in node.get("nodes", []) + node.get("floating_nodes", []))


BAR_NAVY = (0, 0, 128)


def find_client_area(shot):
    """The top-left corner of the program's client area in a screenshot of
    the whole output, or None: the left end of its border's top row, grey,
    over the darker inner line. (Its right end may lie under weston's
    cursor.)"""
    grey, dark = b"\x80\x80\x80", b"\x40\x40\x40"
    at = shot.pixels.find(grey * 40)
    while at >= 0:
        x, y = at % (3 * shot.width) // 3, at // (3 * shot.width)
        below = 3 * ((y + 1) * shot.width + x)
        if at % 3 == 0 and shot.pixels[below:below + 3 * 40] == grey + dark * 39:
            return x, y
        at = shot.pixels.find(grey * 40, at + 1)
    return None


def title_bar_above(shot, x, y):
    """The title bar the program drew above its client area at (x, y): its
    height and the columns, from the bar's left edge, where the caption
    shows."""
    colour = shot.raw(x, y - 1)
    height = 0
    while height < y and shot.raw(x, y - 1 - height) == colour:
        height += 1
    text = [cx for cx in range(WIDTH) if any(shot.raw(x + cx, y - 1 - row) != colour for row in range(height))]
    return height, text


def case_weston_title_bar(s):
    """weston offers no xdg-decoration: the program draws the title bar, the
    caption on a plain bar with no buttons, and a press on it moves the
    window. weston runs nested in the headless sway, whose seat (and so the
    input driver's keyboard and pointer) reaches it, with its own runtime
    directory and socket."""
    runtime = os.path.join(s.sway.dir, "weston-run")
    os.mkdir(runtime, 0o700)
    os.chown(runtime, NOBODY, NOBODY)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": s.sway.dir, "XDG_RUNTIME_DIR": runtime,
           "WAYLAND_DISPLAY": s.sway.socket}
    log = open(os.path.join(s.sway.dir, "weston.log"), "w+")
    weston = subprocess.Popen(
        ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", "weston",
         "--backend=wayland-backend.so", "--use-pixman", "--width=400", "--height=500", "--socket=weston-e2e",
         "--idle-time=0"], env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    try:
        wait_for(lambda: os.path.exists(os.path.join(runtime, "weston-e2e")) or weston.poll() is not None, 10,
                 "weston's socket")
        check(weston.poll() is None, "weston ended: %r" % open(log.name).read()[-2000:])
        program_env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        program_env.update(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY="weston-e2e", WAYLAND_DEBUG="client")
        s.program = subprocess.Popen([s.args.binary], env=program_env, stderr=subprocess.PIPE, text=True)
        lines = []
        # The protocol log: the window mapped with its title bar, its first
        # frame presented, and the keyboard's focus on it.
        wait_for(lambda: s.program.poll() is not None or (lines.append(s.program.stderr.readline()) or
                 any("wl_keyboard" in l and ".enter(" in l for l in lines)), 10, "the keyboard's focus")
        check(s.program.poll() is None, "the program ended: %s" % "".join(lines[-20:]))
        log_text = "".join(lines)
        check("zxdg_decoration_manager_v1" not in log_text, "weston offered xdg-decoration after all")
        check("set_title(\"%s\")" % CAPTION in log_text, "no title set")
        check("get_subsurface" in log_text, "no title bar surface")
        # Keep the log flowing, and at hand.
        threading.Thread(target=lambda: lines.extend(iter(s.program.stderr.readline, "")), daemon=True).start()

        # The bar, from pixels: the caption from its left margin across most
        # of it ("Qu" alone would be some 16 pixels), in one run of glyphs
        # (no button beside it), nothing at its right end.
        def bar_and_area():
            """A screenshot of the output and the client area's corner in it,
            once the bar above shows the window has the focus."""
            s.last_screenshot = subprocess.run(["grim", "-t", "ppm", "-"], env=s.sway.env, capture_output=True,
                                               timeout=10).stdout
            shot = Screenshot(s.last_screenshot, 1)
            at = find_client_area(shot)
            return (shot, at) if at and shot.raw(at[0], at[1] - 1) == BAR_NAVY else None
        shot, (x, y) = wait_for(bar_and_area, 5, "the window in weston with the focus")
        height, text = title_bar_above(shot, x, y)
        print("title bar %d pixels high, caption in columns %d to %d of %d" % (height, text[0], text[-1], WIDTH))
        check(height >= 12, "a bar %d pixels high" % height)
        check(2 <= text[0] <= 6, "the caption starts at column %d" % text[0])
        check(text[-1] - text[0] >= 100, "the caption spans only columns %d to %d" % (text[0], text[-1]))
        check(text[-1] <= WIDTH - 3, "something is drawn at the bar's right end: column %d" % text[-1])
        gap = max(b - a for a, b in zip(text, text[1:]))
        check(gap <= 10, "a gap of %d columns in the caption: something stands apart from it" % gap)

        # A press on the bar and a drag move the window with the pointer, once
        # the program has asked weston for the move: the pointer goes on
        # moving, a pixel to and fro, until the window follows it.
        press = (x + 76, y - height // 2)
        s.drive("move %d %d %d %d" % (press + LAYOUT))
        s.drive("down %d" % BTN_LEFT)
        to_and_fro = [0]

        def dragged():
            to_and_fro[0] ^= 1
            s.drive("move %d %d %d %d" % (press[0] + 40 + to_and_fro[0], press[1] + 32, LAYOUT[0], LAYOUT[1]))
            got = bar_and_area()
            return got and got[1] == (x + 40 + to_and_fro[0], y + 32)
        wait_for(dragged, 5, "the window to follow the pointer that pressed its title bar")
        s.drive("move %d %d %d %d" % (press[0] + 40, press[1] + 32, LAYOUT[0], LAYOUT[1]))
        s.drive("up %d" % BTN_LEFT)
        last = [None]

        def at_the_drags_end():
            got = bar_and_area()
            last[0] = got and got[1]
            return last[0] == (x + 40, y + 32)
        try:
            wait_for(at_the_drags_end, 5, "the dragged window")
        except Failure:
            raise Failure("dragged by (40, 32) from %s, the window went to %s" % ((x, y), last[0]))
        check(s.program.poll() is None, "the drag ended the program")

        # Keys reach weston only through its window's focus on sway.
        wait_for(lambda: focused_named(s.sway.msg("-t", "get_tree"), "Weston Compositor"), 10,
                 "sway to give weston's window the focus")
        heard = len(lines)
        s.key("space")  # taken: the program goes on
        wait_for(lambda: any("wl_keyboard" in l and ".key(" in l and ", 57, 0)" in l for l in lines[heard:]), 10,
                 "the program to get the space's release")
        time.sleep(0.3)
        check(s.program.poll() is None, "a space ended the program")
        start = time.monotonic()
        s.key("Escape")
        check(s.ended(5), "Esc did not end the program")
        print("Esc ended the program in %.0f ms, status %d" % ((time.monotonic() - start) * 1000,
                                                              s.program.returncode))
        check(s.program.returncode == 0, "status %d" % s.program.returncode)
    finally:
        if weston.poll() is None:
            os.killpg(weston.pid, signal.SIGKILL)
            weston.wait()
        log.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--records", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--case", required=True)
    parser.add_argument("--without-x11", dest="with_x11", action="store_false",
                        help="the program was built without its X11 platform")
    args = parser.parse_args()

    def tell(s):
        if s.program and s.program.poll() is not None and s.program.stderr:
            err = s.program.stderr.read()
            err = err.decode() if isinstance(err, bytes) else err
            if err:
                print("program stderr: %r" % err)
        print("sway said: %s" % s.server_log())
        s.print_notes()
        if getattr(s, "last_screenshot", None):
            path = os.path.join(tempfile.gettempdir(), "quilmorant-wayland-%s.ppm" % args.case)
            with open(path, "wb") as f:
                f.write(s.last_screenshot)
            print("the last screenshot: %s" % path)

    return run_case(globals(), args.case, lambda case: Session(args, scale=2 if args.case == "scale_2" else 1),
                    Failure, tell)


if __name__ == "__main__":
    sys.exit(main())

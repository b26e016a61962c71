#!/usr/bin/env python3
"""The real program in a real X server.

Each case starts its own Xvfb (of the screen depth and size the case asks
for, with a window manager where it asks for one), runs the real binary in
it, types and points with xdotool, takes screenshots with xwd and tells which
frame slot is on screen by comparing the drawing area's pixels with the
decoded frame records, at the window's scale. Waits are for conditions with a
deadline; where the behaviour allows, cases compare slots rather than times.

  window_test.py --binary B --records DIR --close-helper H [--xsettings-manager M] --case NAME
"""

import argparse
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time

from case_runner import run_case

CAPTION = "Quilmorant In 3Lifts SpaceBar+-/*mouse,. ESC"
WIDTH, HEIGHT = 153, 352
FACE = (212, 208, 200)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# ---- The frames, decoded independently of the program's own decoder --------

def visible_key(pixel_at):
    """The drawing area's visible pixels (inner 149 x 350) as bytes, 1 white."""
    return bytes(pixel_at(x, y) for y in range(350) for x in range(149))


def load_frames(records):
    frames = {}
    for holder in range(1, 55):
        with open(os.path.join(records, "Image%d.rec" % holder), "rb") as f:
            data = f.read()
        pixels = data[8 + 62:]

        def white(x, y, pixels=pixels):
            row = pixels[(349 - y) * 20:]
            return (row[x // 8] >> (7 - x % 8)) & 1

        frames[visible_key(white)] = holder - 1
    check(len(frames) == 54, "the visible parts of the 54 frames are not all different")
    return frames


def white_counts(records, lift):
    """For each visible pixel of the drawing area (350 rows of 149), in how
    many of the 18 phases of `lift` it is white."""
    counts = [[0] * 149 for _ in range(350)]
    for holder in range(18 * lift + 1, 18 * lift + 19):
        with open(os.path.join(records, "Image%d.rec" % holder), "rb") as f:
            pixels = f.read()[8 + 62:]
        for y in range(350):
            row, counted = pixels[(349 - y) * 20:], counts[y]
            for x in range(149):
                counted[x] += (row[x // 8] >> (7 - x % 8)) & 1
    return counts


# ---- The X server, the program and its window -------------------------------

def server(screen="640x480x24", window_manager=False):
    """The X server a case runs on: the screen's size and depth, and whether
    openbox manages its windows. Cases without this get the default."""
    def mark(case):
        case.server = dict(screen=screen, window_manager=window_manager)
        return case
    return mark


class Session:
    def __init__(self, args, screen="640x480x24", window_manager=False):
        self.args = args
        self.frames = load_frames(args.records)
        self.began, self.notes, self.last_seen = time.monotonic(), [], "nothing"
        self.program = None
        self.window = None
        self.window_manager = None
        self.scale = 1
        self.xvfb_log = tempfile.TemporaryFile()
        self.wm_log = tempfile.TemporaryFile()
        read_fd, write_fd = os.pipe()
        # -noreset: without it the server resets whenever its last client
        # leaves, and the xdotool polls that look for the window come and go
        # while the program is still connecting.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=self.xvfb_log)
        os.close(write_fd)
        try:
            number = b""
            with os.fdopen(read_fd, "rb") as r:
                while not number.endswith(b"\n"):
                    chunk = r.read(1)
                    check(chunk, "Xvfb did not start: %s" % self.server_log())
                    number += chunk
            self.env = dict(os.environ, DISPLAY=":" + number.decode().strip())
            self.env.pop("WAYLAND_DISPLAY", None)
            wait_for(self.server_answers, 5, "Xvfb on %s to answer" % self.env["DISPLAY"])
            # Xvfb starts the pointer in the middle of the screen, where the
            # window opens: entering it would be a move that sets the pace.
            subprocess.run(["xdotool", "mousemove", "0", "0"], env=self.env, check=True)
            if window_manager:
                self.start_window_manager()
        except Failure:
            self.close()
            raise

    def server_answers(self):
        check(self.xvfb.poll() is None, "Xvfb ended (status %s): %s" % (self.xvfb.returncode, self.server_log()))
        return subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env,
                              capture_output=True).returncode == 0

    def server_log(self):
        self.xvfb_log.seek(0)
        said = "%r" % self.xvfb_log.read().decode(errors="replace")[-2000:]
        if self.window_manager:
            self.wm_log.seek(0)
            said += "; openbox said %r" % self.wm_log.read().decode(errors="replace")[-2000:]
        return said

    def start_window_manager(self):
        """openbox with its stock configuration (Alt+F4 closes), whatever
        the user's own may be, once it runs its event loop: a window mapped
        before that may never be managed (it stays unmapped), also after the
        check window on the root and the work area, which come late in its
        start-up; seen about one start in fifty, with xlogo too."""
        self.window_manager = subprocess.Popen(["openbox", "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml"], env=self.env,
                                               stdout=subprocess.DEVNULL, stderr=self.wm_log)

        def managing():
            check(self.window_manager.poll() is None, "openbox ended (status %s)" % self.window_manager.returncode)
            out = subprocess.run(["xprop", "-root", "_NET_WORKAREA"], env=self.env,
                                 capture_output=True, text=True).stdout
            return "=" in out
        wait_for(managing, 10, "openbox to manage the screen")
        # A request only the loop answers: to the second desktop and back,
        # asked again every half second (one that comes in the middle of
        # openbox's start-up can go unanswered; asking twice does no harm).
        for desktop in (1, 0):
            asked = [0.0]

            def shows_desktop():
                if self.x("xprop", "-root", "_NET_CURRENT_DESKTOP").split("=")[-1].strip() == str(desktop):
                    return True
                if time.monotonic() - asked[0] > 0.5:
                    self.xdotool("set_desktop", desktop)
                    asked[0] = time.monotonic()
                return False
            wait_for(shows_desktop, 10, "openbox to show desktop %d" % desktop)

    def merge_resources(self, text):
        """What a desktop session does at log-in: resources into the root
        window's RESOURCE_MANAGER, which stays there (the server runs with
        -noreset)."""
        subprocess.run(["xrdb", "-nocpp", "-merge"], input=text, env=self.env, text=True, check=True)
        merged = self.x("xrdb", "-query")
        check(all(line in merged for line in text.strip().splitlines()), "xrdb -query: %r" % merged)

    def start(self, *arguments, scale=1, shown=True):
        """Starts the program with `arguments` and waits for its window, which
        the case expects at `scale`; with `shown`, until it is shown too. A program that could not reach the
        server is started once more, saying so: the server was seen to
        answer, so that is a fault of the server's, not the program's; a
        second refusal fails the case."""
        self.scale = scale
        self.origin = None
        for attempt in (1, 2):
            self.started_at = time.monotonic()
            self.program = subprocess.Popen([self.args.binary, *arguments], env=self.env, stderr=subprocess.PIPE)
            self.note("started the program, pid %d" % self.program.pid)
            self.window = wait_for(self.window_or_end, 10, "the window to appear")
            if self.window != "ended":
                if shown:
                    self.wait_until_shown()
                return self
            err = self.program.stderr.read().decode()
            check(attempt == 1 and "cannot open the display" in err,
                  "the program ended at start, status %d, stderr %r" % (self.program.returncode, err))
            print("the program could not reach the server (%r); Xvfb %s; starting it again"
                  % (err.strip(), "answers" if self.server_answers() else "does not answer"))

    def window_or_end(self):
        if self.program.poll() is not None:
            return "ended"
        return self.find_window()

    def find_window(self):
        # This run's window: one from an earlier start on the same server may
        # outlive its program until the server has seen the connection close.
        out = subprocess.run(["xdotool", "search", "--all", "--pid", str(self.program.pid),
                              "--name", "^Quilmorant In 3Lifts"], env=self.env,
                             capture_output=True, text=True).stdout.split()
        return out[0] if out else None

    def wait_until_shown(self):
        """Waits until the window can take the focus and the input a case
        sends: mapped, under a window manager also managed by it (framed,
        in the normal state, given the focus, which openbox does last), and
        a frame in it. The window exists and has its name well before."""
        try:
            wait_for(lambda: self.client_geometry()["map state"] == "IsViewable", 10, "the window to be viewable")
            if self.window_manager:
                wait_for(self.managed, 10, "openbox to manage the window")
        except Failure as failure:
            raise Failure("%s; %s" % (failure, self.window_state()))
        wait_for(lambda: self.slot() is not None, 10, "a frame in the window")

    def window_state(self):
        """What the server and the window manager say of the window, for a failure's report."""
        said = ["the program %s" % ("runs" if self.program.poll() is None else "ended, status %d"
                                    % self.program.returncode)]
        if self.window_manager:
            said.append("openbox %s" % ("runs" if self.window_manager.poll() is None else "ended, status %d"
                                        % self.window_manager.returncode))
        for command in (["xwininfo", "-id", self.window], ["xprop", "-id", self.window],
                        ["xprop", "-root", "_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST", "_NET_SUPPORTING_WM_CHECK"],
                        ["xwininfo", "-root", "-tree"]):
            run = subprocess.run(command, env=self.env, capture_output=True, text=True)
            said.append("%s: %r" % (" ".join(command), (run.stdout + run.stderr)[-1500:]))
        return "; ".join(said)

    def managed(self):
        out = self.x("xprop", "-id", self.window, "WM_STATE", "_NET_FRAME_EXTENTS")
        active = self.x("xprop", "-root", "_NET_ACTIVE_WINDOW").split()[-1]
        return ("window state: Normal" in out and "_NET_FRAME_EXTENTS(CARDINAL) =" in out
                and active.startswith("0x") and int(active, 16) == int(self.window))

    def x(self, *command):
        run = subprocess.run(list(command), env=self.env, capture_output=True, text=True)
        check(run.returncode == 0, "%s ended with status %d: %r" % (" ".join(command), run.returncode, run.stderr))
        return run.stdout

    def xdotool(self, *words):
        self.note("xdotool " + " ".join(str(w) for w in words))
        self.x("xdotool", *[str(w) for w in words])

    def focus(self):
        self.xdotool("windowfocus", "--sync", self.window)

    def key(self, *names):
        for name in names:
            self.xdotool("key", name)

    def click(self):
        self.xdotool("click", 1)

    def move(self, x, y):
        """Moves the pointer to (x, y) in window pixels, which may lie outside it."""
        if self.origin is None:
            geometry = self.client_geometry()
            self.origin = (geometry["x"], geometry["y"])
        self.xdotool("mousemove", self.origin[0] + x, self.origin[1] + y)

    def client_geometry(self):
        """The client window's size and its place on the screen, also when a
        window manager has put it in a frame of its own."""
        info = self.x("xwininfo", "-id", self.window)
        fields = dict(line.strip().split(": ", 1) for line in info.splitlines() if ": " in line)
        return {"x": int(fields["Absolute upper-left X"]), "y": int(fields["Absolute upper-left Y"]),
                "width": int(fields["Width"]), "height": int(fields["Height"]),
                "map state": fields["Map State"]}

    def screenshot(self):
        data = subprocess.run(["xwd", "-id", self.window, "-silent"], env=self.env, capture_output=True).stdout
        return Screenshot(data, self.scale)

    def slot(self):
        asked = time.monotonic()
        slot = self.frames.get(self.screenshot().visible_key())
        seen = "slot %s" % slot
        if seen != self.last_seen:
            self.note("%s on the screen, its screenshot asked for at %.3f" % (seen, asked - self.began))
            self.last_seen = seen
        return slot

    def note(self, what):
        """Keeps the latest of what the case did and saw, and when, for the
        report of a failure."""
        self.notes.append("%8.3f %s" % (time.monotonic() - self.began, what))
        del self.notes[:-60]

    def print_notes(self):
        if self.notes:
            print("the last of what the case did and saw, seconds from the session's start:\n"
                  + "\n".join(self.notes))

    def ended(self, within):
        try:
            self.program.wait(timeout=within)
            return True
        except subprocess.TimeoutExpired:
            return False

    def stop(self):
        """Ends the program, if it still runs, for another start on the same server."""
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait()

    def close(self):
        self.stop()
        if self.window_manager and self.window_manager.poll() is None:
            self.window_manager.terminate()
            self.window_manager.wait()
        if self.xvfb.poll() is None:
            self.xvfb.terminate()
            self.xvfb.wait()
        self.xvfb_log.close()
        self.wm_log.close()


class Screenshot:
    """An XWD image of a window drawn at `scale`: its header, then a colour
    map, then the pixels, 32 or 16 bits each. Coordinates are those of the
    window at scale 1; each reads the top-left pixel of its block."""

    def __init__(self, data, scale=1):
        check(len(data) >= 100, "xwd gave no image")
        fields = struct.unpack(">25I", data[:100])
        header_size, _, _, _, self.width, self.height = fields[:6]
        byte_order, bits_per_pixel, self.bytes_per_line = fields[7], fields[11], fields[12]
        masks, colours = fields[14:17], fields[19]
        check(bits_per_pixel in (16, 32), "expected a 32- or 16-bit screenshot, got %d bits" % bits_per_pixel)
        self.pixels = data[header_size + 12 * colours:]
        self.row_format = ("<" if byte_order == 0 else ">") + "%d%s" % (self.width, "I" if bits_per_pixel == 32 else "H")
        self.lsb_first, self.bytes_per_pixel = byte_order == 0, bits_per_pixel // 8
        self.shifts = [(m, (m & -m).bit_length() - 1) for m in masks]
        self.colour_bits = masks[0] | masks[1] | masks[2]  # what a white pixel has set
        self.scale = scale
        self.rows = {}
        check(len(self.pixels) >= self.bytes_per_line * self.height, "the screenshot is cut short")

    def row(self, y):
        """Row y of the screenshot's own pixels, as the colour bits of each."""
        if y not in self.rows:
            values = struct.unpack_from(self.row_format, self.pixels, y * self.bytes_per_line)
            self.rows[y] = [v & self.colour_bits for v in values]
        return self.rows[y]

    def rgb(self, x, y):
        """The colour of window pixel (x, y), each channel 0..255."""
        value = self.row(y * self.scale)[x * self.scale]
        return tuple(((value & m) >> s) * 255 // (m >> s) for m, s in self.shifts)

    def visible_key(self):
        """As visible_key of the records: 1 where a pixel has every colour
        bit set. Read a byte of the pixels at a time, for each byte the
        pixels' colour bits in it, so that a screenshot takes a few
        milliseconds to tell apart also on a busy machine."""
        s, size = self.scale, self.bytes_per_pixel
        white = None
        for at, bits in enumerate(self.colour_bits.to_bytes(size, "little" if self.lsb_first else "big")):
            if bits == 0:
                continue
            table = bytes(1 if v & bits == bits else 0 for v in range(256))
            picked = b"".join(self.pixels[start + at:start + size * 149 * s:size * s]
                              for start in (((y + 2) * s) * self.bytes_per_line + 2 * s * size for y in range(350)))
            these = int.from_bytes(picked.translate(table), "big")
            white = these if white is None else white & these
        return white.to_bytes(350 * 149, "big")

    def uneven_block(self):
        """The first pixel that differs from the top-left pixel of its
        scale x scale block, or None when every block is one colour."""
        s = self.scale
        for y in range(self.height):
            row, top = self.row(y), self.row(y - y % s)
            for x in range(self.width):
                if row[x] != top[x - x % s]:
                    return (x, y)
        return None

    def grey_in_picture(self):
        """The first pixel of the picture's visible part that is neither
        black nor white, or None."""
        s, white = self.scale, self.colour_bits
        for y in range(2 * s, 352 * s):
            row = self.row(y)
            for x in range(2 * s, 151 * s):
                if row[x] not in (0, white):
                    return (x, y)
        return None


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value is not None and value is not False:  # slot 0 is an answer
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out after %.1f s waiting for %s" % (seconds, what))
        time.sleep(0.02)


def wait_for_slot(s, slot, seconds=5):
    seen = [None]

    def shown():
        seen.append(s.slot())
        return seen[-1] == slot
    try:
        wait_for(shown, seconds, "slot %d" % slot)
    except Failure as failure:
        raise Failure("%s (last seen %s)" % (failure, seen[-1]))


def stable_slot(s, seconds):
    """The slot shown, checked to stay the same for `seconds`."""
    first = wait_for(lambda: s.slot(), 5, "a frame")
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        now = s.slot()
        check(now == first, "expected slot %d to stay, saw %s" % (first, now))
        time.sleep(0.05)
    return first


def settled_slot(s, quiet=0.4, seconds=5):
    """Waits until the slot has stayed the same for `quiet` seconds."""
    deadline = time.monotonic() + seconds
    while True:
        first, since = s.slot(), time.monotonic()
        while first is not None and s.slot() == first:
            if time.monotonic() - since >= quiet:
                return first
        check(time.monotonic() < deadline, "the animation did not come to rest")


def changes(s, count, seconds):
    """The next `count` slots the screen changes to, in order."""
    seen = [wait_for(lambda: s.slot(), 5, "a frame")]
    deadline = time.monotonic() + seconds
    while len(seen) <= count:
        check(time.monotonic() < deadline, "saw only %s in %.0f s" % (seen, seconds))
        now = s.slot()
        if now is not None and now != seen[-1]:
            seen.append(now)
    return seen[1:]


def run_forward(s, at, sent, most, phases, seconds=10):
    """Watches the animation run forward from slot `at` after input that
    went out at `sent` (a monotonic time) until it has gone `phases` phases
    on; returns what it saw, (seconds after `sent`, slot). A screenshot shows
    the picture of some moment before it comes back, so each is checked
    against most(seconds from `sent` until it came back), the most phases
    the program can have gone on by then: a slow screenshot loosens what it
    can tell, never the rule."""
    gone, last, seen = 0, at, []
    while gone < phases:
        check(time.monotonic() - sent < seconds, "from %d: only %s in %d s" % (at, seen, seconds))
        now = s.slot()
        back = time.monotonic() - sent
        if now is None or now == last:
            continue
        check(now // 18 == at // 18, "the lift changed: %d, then %d" % (last, now))
        gone += (now - last) % 18
        last = now
        seen.append((round(back, 3), now))
        check(gone <= most(back), "from %d, %d phases on %.3f s after the input: %s" % (at, gone, back, seen))
    return seen


def phase_plus(slot, delta):
    return slot // 18 * 18 + (slot % 18 + delta) % 18


def right_after_a_tick(s):
    """Waits for the screen to change and returns the new slot: a key pressed
    now lands in the pump of the pause that has just begun. When the tick
    came is kept in s.tick_seen: after the first and before the second."""
    after = time.monotonic()
    first = wait_for(lambda: s.slot(), 5, "a frame")
    deadline = time.monotonic() + 5
    while True:
        asked = time.monotonic()
        now = s.slot()
        if now not in (None, first):
            s.tick_seen = (after, time.monotonic())
            return now
        if now == first:
            after = asked
        check(time.monotonic() < deadline, "timed out after 5.0 s waiting for a tick (last seen %s)" % now)


def still_at(s):
    """Stops start-up running with one step forward; returns the slot it stays at."""
    s.focus()
    at = right_after_a_tick(s)
    s.key("asterisk")
    stepped = phase_plus(at, 1)
    # A pause at the start-up pace lasts a second; when the key went out
    # so long after the tick that the next one may have come before it
    # (the program may run a tick up to a quarter of a second late), that
    # tick went forward too.
    if time.monotonic() - s.tick_seen[0] > 0.5:
        print("the * went out %.2f s after the tick" % (time.monotonic() - s.tick_seen[0]))
        wait_for_slot(s, stepped)
        stepped = settled_slot(s, quiet=1.2)
        check(stepped in (phase_plus(at, 1), phase_plus(at, 2)), "* from running at %d stopped at %d" % (at, stepped))
    wait_for_slot(s, stepped)
    return stable_slot(s, 2.3)


# ---- The cases ----------------------------------------------------------------

def case_window_properties(s):
    s.start()
    props = s.x("xprop", "-id", s.window, "WM_NAME", "_NET_WM_NAME", "_MOTIF_WM_HINTS", "WM_NORMAL_HINTS")
    check('WM_NAME(STRING) = "%s"' % CAPTION in props, "caption: " + props)
    check('_NET_WM_NAME(UTF8_STRING) = "%s"' % CAPTION in props, "UTF-8 caption: " + props)
    check("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x4, 0xa, 0x0, 0x0" in props, "motif hints: " + props)
    check("minimum size: 153 by 352" in props and "maximum size: 153 by 352" in props, "size hints: " + props)
    check("user specified location" not in props and "program specified location" not in props,
          "the first position is left to the window manager: " + props)
    more = s.x("xprop", "-id", s.window, "WM_CLASS", "WM_PROTOCOLS", "_NET_WM_PID")
    check('WM_CLASS(STRING) = "quilmorant", "quilmorant"' in more, "window class: " + more)
    check("WM_DELETE_WINDOW" in more, "the close request is taken: " + more)
    check("_NET_WM_PID(CARDINAL) = %d" % s.program.pid in more, "pid: " + more)
    # The icon: each size's width and height, then its pixels.
    icon = s.x("xprop", "-id", s.window, "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON").split("=", 1)[1]
    icon = [int(v) for v in icon.replace(",", " ").split()]
    sizes, at = [], 0
    while at + 2 <= len(icon):
        sizes.append((icon[at], icon[at + 1]))
        at += 2 + icon[at] * icon[at + 1]
    check(at == len(icon) and sizes == [(n, n) for n in (16, 24, 32, 48, 64)], "icon sizes %s" % sizes)
    info = s.x("xwininfo", "-id", s.window)
    check("Width: 153" in info and "Height: 352" in info, "client area: " + info)

    wait_for(lambda: s.slot() is not None, 5, "a frame on screen")
    check_border(s.screenshot())


def check_border(shot, within=0):
    """The sunken border, the face beside the picture and one of the frames'
    dots; `within` is how far a channel may be off on a screen with fewer
    colours."""
    expected = {
        (0, 0): (128, 128, 128), (151, 0): (128, 128, 128), (152, 0): (255, 255, 255),
        (0, 351): (128, 128, 128), (152, 351): (255, 255, 255),
        (1, 1): (64, 64, 64), (150, 1): (64, 64, 64), (1, 351): (64, 64, 64),
        (151, 1): FACE, (151, 200): FACE, (151, 351): FACE,
        (4, 345): (0, 0, 0),  # the frames' dot at (2, 343)
    }
    for (x, y), colour in expected.items():
        got = shot.rgb(x, y)
        check(all(abs(a - b) <= within for a, b in zip(got, colour)),
              "pixel (%d, %d) is %s, expected %s" % (x, y, got, colour))


def case_start_up_pace(s):
    """From start-up the animation runs forward through lift 0 at one frame a
    second."""
    s.start()
    cpu_start = process_cpu(s.program.pid)
    first, first_back = wait_for(lambda: s.slot(), 5, "the first ticks"), time.monotonic()
    # A tick comes no sooner than a pause after the one before, and the
    # first one right after loading.
    check(first <= 1 + int(first_back - s.started_at),
          "slot %d on the screen %.2f s after the start" % (first, first_back - s.started_at))
    one_frame_a_second(s, first, first_back)
    print("processor %.3f s over %.1f s" % (process_cpu(s.program.pid) - cpu_start, time.monotonic() - first_back))


def one_frame_a_second(s, first, first_back):
    """Watches the animation step forward from `first`, seen on the screen at
    `first_back`, and checks that it steps once a second. A change of the
    picture is only known to lie between two screenshots, and the case
    watches until the mean gap between changes is known to 0.2 s: slow
    screenshots only make it watch longer. The changes must then fit one
    schedule of a change a second, none before its place on it and none more
    than 0.4 s after. Load makes a tick late, never early, and the loop keeps
    its schedule after a late tick, so the gap after one is short: a gap's
    own length is no measure, its place on the schedule is. Returns the
    slots seen after `first`."""
    seen, spans, last, after, mean = [], [], first, first_back, (0.0, float("inf"))
    while len(spans) < 4 or mean[1] - mean[0] > 0.2:  # three gaps at least
        check(len(seen) < 16, "too slow screenshots to time the frames: changes within %s" % spans)
        check(time.monotonic() - first_back < 30, "saw only %s" % ([first] + seen))
        asked = time.monotonic()
        now = s.slot()
        if now is None:
            continue
        if now != last:
            check(now == phase_plus(last, 1), "start-up order: %s" % ([first] + seen + [now]))
            seen.append(now)
            spans.append((after, time.monotonic()))
            if len(spans) > 1:
                gaps = len(spans) - 1
                mean = ((spans[-1][0] - spans[0][1]) / gaps, (spans[-1][1] - spans[0][0]) / gaps)
        last, after = now, asked
    gaps = [(b[0] - a[1], b[1] - a[0]) for a, b in zip(spans, spans[1:])]
    print("slots %s, gaps between frames %s s, the mean %.3f..%.3f s"
          % ([first] + seen, ["%.3f..%.3f" % g for g in gaps], mean[0], mean[1]))
    check(fits_one_a_second(spans, 0.4), "not one frame a second: %s, the mean %s" % (gaps, mean))
    return seen


def fits_one_a_second(spans, late):
    """Whether changes known to lie in `spans` (after, seen) can each lie on
    or up to `late` seconds after its place on one schedule of a change a
    second: some origin o with o + i <= change i <= o + i + late."""
    earliest_origin = max(after - i for i, (after, _) in enumerate(spans)) - late
    latest_origin = min(seen - i for i, (_, seen) in enumerate(spans))
    return earliest_origin <= latest_origin


def process_cpu(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def case_step_keys(s):
    s.start()
    at = still_at(s)
    for key, delta in [("asterisk", 1), ("period", 1), ("KP_Multiply", 1), ("slash", -1), ("KP_Divide", -1),
                       ("slash", -1)]:
        s.key(key)
        at = phase_plus(at, delta)
        wait_for_slot(s, at)
    stable_slot(s, 2.3)


def case_run_keys(s):
    s.start()
    at = still_at(s)
    s.key("minus")
    got = changes(s, 3, 8)
    check(got == [phase_plus(at, -2), phase_plus(at, -3), phase_plus(at, -4)], "run backward from %d: %s" % (at, got))
    at = got[-1]
    s.key("plus")
    got = changes(s, 2, 8)
    check(got[0] in (phase_plus(at, 2), phase_plus(at, 1)), "run forward from %d: %s" % (at, got))
    check(got[1] == phase_plus(got[0], 1), "run forward: %s" % got)
    s.key("slash")
    at = stable_slot(s, 2.3)
    for key in ("comma", "KP_Add"):
        s.key(key)
        got = changes(s, 2, 8)
        check(got == [phase_plus(at, 2), phase_plus(at, 3)], "%s from %d: %s" % (key, at, got))
        s.key("period")
        at = stable_slot(s, 2.3)


def case_lift_bounce(s):
    s.start()
    at = still_at(s)
    phase = at % 18
    for lift in (1, 2, 1, 0):
        s.key("space")
        wait_for_slot(s, 18 * lift + phase)
    stable_slot(s, 2.3)


def case_other_keys_do_nothing(s):
    s.start()
    at = still_at(s)
    s.xdotool("type", "--delay", "30", "aZq019=x")
    s.key("Return", "Tab", "BackSpace", "F1", "Left")
    check(stable_slot(s, 2.3) == at, "keys outside the table moved the animation")
    s.key("asterisk")
    wait_for_slot(s, phase_plus(at, 1))


def mouse_drive(s, click, first_move=(75, 100)):
    """Mouse-drive mode on the running program: moves step it, the second
    click gives forward running back. `click(x, y)` is one click with the
    pointer at (x, y), the harness's way; `first_move` is the pointer's first
    point, which sets the pace."""
    right_after_a_tick(s)  # loading is over: what start-up sets stays set
    s.move(*first_move)  # the pace from the pointer: fast, after this pause
    changes(s, 2, 10)
    s.key("plus")
    click(75, 100)  # mouse-drive on; still running
    s.move(75, 101)  # the first move only stops the run
    settled_slot(s)
    at = stable_slot(s, 1.0)
    for x, y, delta in [(75, 102, 1), (75, 103, 1), (75, 101, -1), (90, 101, 1)]:
        s.move(x, y)
        at = phase_plus(at, delta)
        wait_for_slot(s, at)
    sent = time.monotonic()
    click(x, y)  # mouse-drive off: forward running comes back, at 80 ms a frame
    print("forward running after the click from %d (seconds, slot): %s"
          % (at, run_forward(s, at, sent, resumed_run_phases, 5)))


def case_mouse_drive(s):
    s.start()
    s.focus()
    mouse_drive(s, lambda x, y: s.click())


def resumed_run_phases(seconds):
    """The most phases a run that comes back with the second click can have
    gone `seconds` after it: one a tick at 80 ms a tick, the first tick right
    away and two phases, should the "+" still have been waiting at the first
    click."""
    return 2 + int(seconds / 0.08)


def case_pointer_outside_area(s):
    s.start()
    at = still_at(s)
    s.move(75, 100)
    s.xdotool("click", 1)  # mouse-drive on
    s.move(75, 110)
    at = phase_plus(at, 1)
    wait_for_slot(s, at)
    s.move(1, 300)  # on the border: not the area's
    s.move(152, 300)
    check(stable_slot(s, 1.0) == at, "a move over the border stepped the animation")
    s.move(75, 105)  # up from the last move in the area
    at = phase_plus(at, -1)
    wait_for_slot(s, at)
    # A button pressed over the area keeps the pointer: moves outside count.
    s.xdotool("mousedown", 3)
    s.move(75, 420)
    at = phase_plus(at, 1)
    wait_for_slot(s, at)
    s.move(-30, -20)
    at = phase_plus(at, -1)
    wait_for_slot(s, at)
    s.xdotool("mouseup", 3)
    s.move(75, 430)  # outside, no button: the window hears nothing
    check(stable_slot(s, 1.0) == at, "a move outside the window with no button stepped the animation")


# A fast pace that still shows frames: k about 2150 here, some 460 ticks a
# second, under 9 a refresh at 60 Hz (from 9 on a refresh shows their blur).
FAST_FRAMES = (75, 110)


def fast_at_once(s, what):
    """Six ticks within two seconds: the pointer's pace, not start-up's one a
    second, and no later than the end of the pause that was running. Each
    tick goes one phase on, so the phases between two screenshots are the
    fewest ticks between them, however long the screenshots take: one that
    is back within the two seconds and shows six phases on is enough."""
    started = time.monotonic()
    at = last = wait_for(lambda: s.slot(), 5, "a frame")
    gone, seen = 0, []
    while gone < 6:
        now = s.slot()
        back = time.monotonic() - started
        if now is None or now == last:
            check(back < 2.0, "%s: %d phases on from %d in 2 s: %s" % (what, gone, at, seen))
            continue
        check(now // 18 == at // 18, "%s: the lift changed: %d, then %d" % (what, last, now))
        gone += (now - last) % 18
        last = now
        seen.append(("%.3f" % back, now))
        check(back < 2.0, "%s: %d phases on from %d in 2 s: %s" % (what, gone, at, seen))
    print("%s: from %d (seconds, slot) %s" % (what, at, seen))


def enter_from_below_steps_back(s):
    """In mouse-drive mode, the pointer goes out below the window and comes
    back in above the last point of the area it was seen at: one step back.
    The crossing and the motion that made it are one move, not a step back
    and a step forward."""
    s.click()  # mouse-drive on
    s.move(75, 200)  # the first move only stops the run
    at = settled_slot(s)
    s.move(75, 430)  # out below: the window hears nothing
    check(stable_slot(s, 1.0) == at, "a move outside the window stepped the animation")
    s.move(75, 150)
    at = phase_plus(at, -1)
    wait_for_slot(s, at)
    check(stable_slot(s, 1.0) == at, "coming in from below stepped on past one step back")


def main_loop_runs(s, scratch):
    """Starts the program with a counter file in `scratch` and waits for its
    first tick: start-up has loaded the frames, so what a handler writes from
    now on stays."""
    path = os.path.join(scratch, "counters")
    s.env["QUILMORANT_COUNTERS"] = path
    try:
        s.start(shown=False)  # the case may hold the window back
    finally:
        del s.env["QUILMORANT_COUNTERS"]

    def ticked():
        try:
            return read_counters(path)[0] >= 1
        except (OSError, Failure):  # not made yet, or made and not yet sized
            return False
    wait_for(ticked, 5, "the main loop's first tick")


@server(window_manager=True)
def case_opens_under_pointer(s):
    """The window appears under the pointer: its coming over the pointer is a
    move there, and the animation runs at the pointer's pace at once. openbox
    is held until the main loop runs: a move while the frames load is
    overwritten by start-up's own pace, and a quick window manager maps the
    window within that time."""
    s.start()
    geometry = wait_for(lambda: (lambda g: g if g["map state"] == "IsViewable" else None)(s.client_geometry()), 5,
                        "the window to be viewable")
    s.stop()
    # openbox places the next window where it placed this one.
    s.xdotool("mousemove", geometry["x"] + FAST_FRAMES[0], geometry["y"] + FAST_FRAMES[1])
    s.window_manager.send_signal(signal.SIGSTOP)
    try:
        with tempfile.TemporaryDirectory() as scratch:
            main_loop_runs(s, scratch)
            check(s.client_geometry()["map state"] != "IsViewable", "the window was mapped without openbox")
    finally:
        s.window_manager.send_signal(signal.SIGCONT)
    wait_for(lambda: s.client_geometry()["map state"] == "IsViewable", 5, "openbox to map the window")
    check(s.client_geometry()["x"] == geometry["x"], "openbox placed the window elsewhere")
    fast_at_once(s, "opened under the pointer")


def case_pointer_enters(s):
    """The pointer comes over the window without moving: another window
    above it goes. That is a move at the point of entry: the pace follows."""
    s.start()
    right_after_a_tick(s)  # loading is over: a move now sets the pace
    geometry = s.client_geometry()
    cover = subprocess.Popen(["xlogo", "-geometry", "300x420+%d+%d" % (geometry["x"] - 50, geometry["y"] - 30)],
                             env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "xlogo"], env=s.env,
                                        capture_output=True).returncode == 0, 5, "the covering window")
        s.move(*FAST_FRAMES)  # over the cover: the window hears nothing
    finally:
        cover.kill()
        cover.wait()
    fast_at_once(s, "the cover went")
    enter_from_below_steps_back(s)


def time_the_end(s, action, what):
    """The milliseconds from `action`, in the middle of a pause, to the
    program's end."""
    wait_for(lambda: s.slot() is not None, 5, "a frame")
    time.sleep(0.3)  # into the middle of a one-second pause
    start = time.monotonic()
    action()
    check(s.ended(5), "%s did not end the program" % what)
    return (time.monotonic() - start) * 1000


def timed_exit(s, action, what):
    """time_the_end, for a program that exits cleanly: status 0, nothing on
    stderr."""
    took = time_the_end(s, action, what)
    err = s.program.stderr.read().decode()
    print("%s ended the program in %.0f ms, status %d" % (what, took, s.program.returncode))
    check(s.program.returncode == 0, "status %d, stderr %r" % (s.program.returncode, err))
    check(err == "", "stderr: %r" % err)
    return took


def esc_ends(s, timed_end):
    """Esc ends the program well within a pause of start-up's pace.
    `timed_end(s, action, what)` is the harness's time_the_end with its own
    checks of the end."""
    took = timed_end(s, lambda: s.key("Escape"), "Esc")
    check(took < 500, "Esc took %.0f ms at the start-up pace" % took)


def double_click_ends(s, timed_end, double_click):
    """`double_click()` over the picture ends the program."""
    s.move(75, 100)
    timed_end(s, double_click, "a double-click")


def xdotool_double_click(s):
    s.xdotool("click", "--repeat", 2, "--delay", 80, 1)


def case_esc_ends(s):
    s.start()
    s.focus()
    esc_ends(s, timed_exit)


def case_double_click_ends(s):
    s.start()
    double_click_ends(s, timed_exit, lambda: xdotool_double_click(s))


def case_close_request_ends(s):
    s.start()
    took = timed_exit(s, lambda: s.x(s.args.close_helper, s.window), "a close request")
    check(took < 500, "the close request took %.0f ms" % took)


def case_sigterm_ends(s):
    s.start()
    timed_exit(s, lambda: s.program.send_signal(signal.SIGTERM), "SIGTERM")


def case_sigint_ends(s):
    s.start()
    timed_exit(s, lambda: s.program.send_signal(signal.SIGINT), "SIGINT")


def case_display_lost(s):
    s.start()
    wait_for(lambda: s.slot() is not None, 5, "a frame")
    display_goes(s)


def picture_levels(shot, within=0):
    """The visible picture's grey levels, 350 rows of 149, each its red
    channel, or None for a pixel whose channels differ by more than
    `within` (not a grey)."""
    levels = []
    for y in range(350):
        row = []
        for x in range(149):
            r, g, b = shot.rgb(x + 2, y + 2)
            row.append(r if max(r, g, b) - min(r, g, b) <= within else None)
        levels.append(row)
    return levels


def has_grey(shot):
    return any(level not in (None, 0, 255) for row in picture_levels(shot) for level in row)


# How far a level of the full-speed blur may be from a whole turn's average:
# a present holds a pixel's level while the share of its ticks stays less
# than one level from it, and a refresh's ticks (some 16,000, never under
# 2,300) share out over the 18 phases unevenly by up to 4.5 ticks' worth,
# under half a level.
BLUR_WITHIN = 1.5


def off_the_blur(levels, exact, within=0):
    """The first pixel BLUR_WITHIN (and `within`) or more away from the
    exact blur, as (x, y, level), or None."""
    for y in range(350):
        for x in range(149):
            if levels[y][x] is None or abs(levels[y][x] - exact[y][x]) >= BLUR_WITHIN + within:
                return (x, y, levels[y][x])
    return None


def check_full_speed_blur(s, refreshes=10, within=0, steady=True):
    """Near the top-left corner the animation runs as fast as it can, some
    16,000 ticks a refresh: every present shows the average of a whole
    turn's frames, each pixel near 255 x (the phases white there) / 18:
    black where the drawing stands still, grey where its parts move. Once
    the picture is that blur, it stays so in each of `refreshes`
    screenshots, a refresh or more apart. `within`: how far a channel may be
    off on a screen with fewer colours. `steady`: the blur also stays the
    same from screenshot to screenshot (where taking them leaves the
    program's refreshes even)."""
    right_after_a_tick(s)  # loading is over: a move now sets the pace
    size = getattr(s, "window_scale", s.scale)  # of a picture pixel, in the pointer's coordinates
    s.move(3 * size, 3 * size)
    white = white_counts(s.args.records, 0)
    exact = [[255.0 * j / 18 for j in row] for row in white]
    # The pause under way when the pointer came ends first, up to a second.
    wait_for(lambda: off_the_blur(picture_levels(s.screenshot(), within), exact, within) is None, 5,
             "the blur of full speed")
    shots = []
    for _ in range(refreshes):
        time.sleep(1 / 60)
        shot = s.screenshot()
        uneven = shot.uneven_block() if hasattr(shot, "uneven_block") else None
        check(uneven is None, "pixel %s differs from the rest of its block" % (uneven,))
        shots.append(picture_levels(shot, within))
    for i, levels in enumerate(shots):
        off = off_the_blur(levels, exact, within)
        if off is not None:
            x, y, level = off
            raise Failure("screenshot %d, pixel (%d, %d): %s, expected %.2f (white in %d of 18 phases)"
                          % (i, x, y, level, exact[y][x], white[y][x]))
    changed = sum(1 for before, after in zip(shots, shots[1:]) for y in range(350) for x in range(149)
                  if after[y][x] != before[y][x])
    grey = sum(1 for row in white for j in row if 0 < j < 18)
    black = sum(1 for row in white for j in row if j == 0)
    print("%d screenshots at full speed: %d grey pixels where the parts move, %d black where the drawing stands "
          "still; %d pixels changed from one screenshot to the next" % (refreshes, grey, black, changed))
    check(grey > 1000 and black > 500, "too little of the picture moves or stands still: %d, %d" % (grey, black))
    # Steady: a level held while its share stays within one level does not
    # flicker from refresh to refresh; only a refresh that holds far fewer
    # ticks than the others (a late wake) can move one a level.
    if steady:
        check(changed <= grey // 100, "the blur flickers: %d pixels changed over %d screenshots" % (changed, refreshes))


def case_full_speed_blur(s):
    s.start()
    s.focus()
    check_full_speed_blur(s)


@server(screen="1024x768x16")
def case_full_speed_blur_16_bit_scale_2(s):
    """The blur on a 16-bit screen, in RGB 565's nearest colours, each pixel
    a 2 x 2 block."""
    s.start("--scale", "2", scale=2)
    s.focus()
    check_full_speed_blur(s, within=9)


def case_display_lost_at_full_speed(s):
    """The server goes while the program is presenting thousands of frames a
    second, so a write, not a read, meets the closed connection."""
    s.start()
    right_after_a_tick(s)
    s.move(2, 2)
    wait_for(lambda: has_grey(s.screenshot()), 3, "the blur of full speed")
    display_goes(s)


def display_goes(s):
    start = time.monotonic()
    s.xvfb.kill()
    check(s.ended(3), "the program did not end when its display went away")
    took = time.monotonic() - start
    err = s.program.stderr.read().decode()
    print("ended %.0f ms after the display went, status %d: %s" % (took * 1000, s.program.returncode, err.strip()))
    check(s.program.returncode != 0, "status 0 after losing the display")
    check("quilmorant: lost the connection to the display" in err, "stderr: %r" % err)
    check(took < 1.0, "took %.2f s" % took)


def case_no_display(s):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    run = subprocess.run([s.args.binary], env=env, capture_output=True, text=True, timeout=10)
    print("status %d: %s" % (run.returncode, run.stderr.strip()))
    check(run.returncode == 1, "status %d" % run.returncode)
    check(run.stderr.startswith("quilmorant: cannot open the display"), "stderr: %r" % run.stderr)


# The counter file (view/counter_file.h): a header, then the tick and present
# counts, 64 bits each in the machine's byte order.
COUNTER_HEADER = b"quilmorant loop\n"


def counter_file_bytes(ticks, presents):
    return COUNTER_HEADER + struct.pack("=QQ", ticks, presents)


def read_counters(path):
    """The loop's tick and present counts from the program's counter file."""
    with open(path, "rb") as f:
        data = f.read()
    check(len(data) == 32, "the counter file holds %d bytes, not 32" % len(data))
    check(data[:16] == COUNTER_HEADER, "the counter file starts %r" % data[:16])
    return struct.unpack("=QQ", data[16:])


def case_counter_file(s):
    """QUILMORANT_COUNTERS: the loop's counts, readable while it runs; a
    counter file left from an earlier run is counted in from zero."""
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "counters")
        with open(path, "wb") as f:
            f.write(counter_file_bytes(10 ** 9, 10 ** 9))
        s.env["QUILMORANT_COUNTERS"] = path
        s.start()
        ticks, presents = read_counters(path)
        # A tick comes no sooner than a pause after the one before, and the
        # first one right after loading.
        took = time.monotonic() - s.started_at
        check(0 <= ticks <= 1 + int(took), "%d ticks counted %.2f s after the start" % (ticks, took))
        # A tick, timed as closely as the file can be read: the ones after it
        # fall due a second apart, each read must find the count they give.
        before = time.monotonic()
        while True:
            check(time.monotonic() - before < 3, "no tick for 3 s at one a second")
            asked = time.monotonic()
            counted, _ = read_counters(path)
            if counted != ticks:
                break
            before = asked
        tick = (before, time.monotonic())
        # Between two ticks, well after the last one's present at the next
        # refresh.
        time.sleep(0.3)
        reads = []
        for pause in (0, 2):
            time.sleep(pause)
            asked = time.monotonic()
            reads.append((read_counters(path), asked, time.monotonic()))
        (ticks, presents), (later, later_presents) = reads[0][0], reads[1][0]
        print("one tick a second: %d ticks, %d presents, 2 s later %d and %d"
              % (ticks, presents, later, later_presents))
        for (got, _), asked, back in reads:
            fewest, most = int((asked - tick[1]) // 1.0), int((back - tick[0]) // 1.0)
            check(fewest <= got - counted <= most, "%d ticks %.3f..%.3f s after a tick at one a second"
                  % (got - counted, asked - tick[1], back - tick[0]))
        check(presents == ticks and later_presents == later, "each tick at one a second presents once")

        s.move(2, 2)  # the picture's top-left corner: full speed
        wait_for(lambda: read_counters(path)[0] > later + 1000, 5, "full speed")
        ticks, presents = read_counters(path)
        start = time.monotonic()
        time.sleep(1)
        later, later_presents = read_counters(path)
        seconds = time.monotonic() - start
        print("full speed: %.0f ticks and %.1f presents a second" % ((later - ticks) / seconds,
                                                                       (later_presents - presents) / seconds))
        check((later - ticks) / seconds > 100000, "full speed counts %d ticks in %.2f s" % (later - ticks, seconds))
        # The server's refresh rate, 60 Hz where it states none, with a
        # present of slack at each end.
        check(later_presents - presents <= 61 * seconds + 2,
              "%d presents in %.2f s" % (later_presents - presents, seconds))


def case_counter_file_refused(s):
    """A counter file that cannot be made, or a file at its path that is not
    one, ends the program before its window opens, naming the file; a file
    that is there is left as it was."""
    with tempfile.TemporaryDirectory() as scratch:
        other = os.path.join(scratch, "notes")
        contents = b"sixteen bytes..\n"
        with open(other, "wb") as f:
            f.write(contents)
        for path, reason in (("/nonexistent-directory/counters", "No such file or directory"),
                             (other, "a file of 16 bytes")):
            env = dict(s.env, QUILMORANT_COUNTERS=path)
            run = subprocess.run([s.args.binary], env=env, capture_output=True, text=True, timeout=10)
            print("status %d: %s" % (run.returncode, run.stderr.strip()))
            check(run.returncode == 1, "status %d" % run.returncode)
            check(run.stderr.startswith("quilmorant: ") and '"%s"' % path in run.stderr and reason in run.stderr,
                  "stderr: %r" % run.stderr)
            check(run.stderr.count("\n") == 1, "more than one line: %r" % run.stderr)
        with open(other, "rb") as f:
            check(f.read() == contents, "the other file was written to")


# ---- The scale, other screens, a window manager -------------------------------

def check_drawn_at(s, scale, within=0):
    """The window `scale` times its size, every pixel of it in whole
    scale x scale blocks, the picture only black and white and one of the
    frames, and the border in place."""
    geometry = s.client_geometry()
    check((geometry["width"], geometry["height"]) == (WIDTH * scale, HEIGHT * scale),
          "client area %dx%d at scale %d" % (geometry["width"], geometry["height"], scale))
    wait_for(lambda: s.slot() is not None, 5, "a frame on screen")
    shot = s.screenshot()
    check((shot.width, shot.height) == (WIDTH * scale, HEIGHT * scale), "screenshot %dx%d" % (shot.width, shot.height))
    uneven = shot.uneven_block()
    check(uneven is None, "pixel %s differs from the rest of its %dx%d block" % (uneven, scale, scale))
    grey = shot.grey_in_picture()
    check(grey is None, "pixel %s of the picture is neither black nor white" % (grey,))
    check(s.frames.get(shot.visible_key()) is not None, "the picture is none of the frames")
    check_border(shot, within)


def ticks_per_second(s, seconds):
    """How fast the animation runs forward, counted from the phases it
    passes through between screenshots over `seconds` of close ones. A gap
    long enough to hide a whole turn of the cam is left out of the count:
    on a busy machine it takes longer to gather them."""
    last, last_at = wait_for(lambda: s.slot(), 5, "a frame"), time.monotonic()
    ticks, counted, deadline = 0, 0.0, time.monotonic() + 10 * seconds
    while counted < seconds:
        check(time.monotonic() < deadline, "too few close screenshots: %.2f s of %.2f s counted in %.0f s"
              % (counted, seconds, 10 * seconds))
        now, at = s.slot(), time.monotonic()
        if now is None:
            continue
        check(now // 18 == last // 18, "the lift changed while running: %d, then %d" % (last, now))
        if at - last_at < 0.15:  # well under 18 ticks at the slowest pointer pace
            ticks += (now - last) % 18
            counted += at - last_at
        last, last_at = now, at
    return ticks / counted


def pace_at_picture_point(s, x, y):
    """The frame rate with the pointer over picture point (x, y)."""
    right_after_a_tick(s)  # loading is over: a move now sets the pace
    s.move(x * s.scale, y * s.scale)
    changes(s, 3, 10)
    return ticks_per_second(s, 2.0)


@server(screen="1024x768x24")
def case_scale_from_desktop(s):
    """Xft.dpi 192 makes the window twice its size, and the pointer's units
    follow: the same picture point sets the same pace as at scale 1 (asked
    for on the command line, which wins over the desktop's)."""
    s.merge_resources("Xft.dpi:\t192\n")
    rates = {}
    for arguments, scale in ((["--scale", "1"], 1), ([], 2)):
        s.start(*arguments, scale=scale)
        check_drawn_at(s, scale)
        # X x 70 x Y is about 12.7 ms here: dozens of ticks a second.
        rates[scale] = pace_at_picture_point(s, 140, 340)
        s.stop()
    print("ticks per second with the pointer at picture point (140, 340): %.1f at scale 1, %.1f at scale 2"
          % (rates[1], rates[2]))
    check(0.7 < rates[2] / rates[1] < 1.4, "the same point gave different paces: %s" % rates)


@server(screen="1280x1100x24")
def case_scale_from_xsettings(s):
    """A settings manager's Gdk/WindowScalingFactor comes before its Xft/DPI
    and GDK_SCALE, its Xft/DPI before GDK_SCALE, in either byte order; the
    Xft.dpi resource comes before them all."""
    s.env["GDK_SCALE"] = "4"
    per_scale = 96 * 1024
    for byte_order, settings, resources, scale in (
            ("lsb", ["Gdk/WindowScalingFactor=2", "Xft/DPI=%d" % (3 * per_scale)], None, 2),
            ("msb", ["Xft/DPI=%d" % (3 * per_scale)], None, 3),
            ("msb", ["Gdk/WindowScalingFactor=2"], "Xft.dpi:\t96\n", 1)):
        if resources:
            s.merge_resources(resources)
        manager = subprocess.Popen([s.args.xsettings_manager, byte_order, *settings], env=s.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            if manager.stdout.readline() != "ready\n":
                manager.kill()
                raise Failure("the settings manager did not start: %r" % manager.stderr.read())
            s.start(scale=scale)
            check_drawn_at(s, scale)
            s.stop()
        finally:
            manager.kill()
            manager.wait()


@server(screen="1024x768x24")
def case_scale_option(s):
    s.start("--scale", "2", scale=2)
    check_drawn_at(s, 2)
    at = still_at(s)
    s.key("asterisk")
    wait_for_slot(s, phase_plus(at, 1))


@server(screen="640x480x16")
def case_depth_16(s):
    """A 16-bit screen shows the frames exactly; the greys and the face are
    the nearest RGB 565 colours."""
    s.start()
    check_drawn_at(s, 1, within=8)
    first = right_after_a_tick(s)
    right_after_a_tick(s)
    check(s.slot() in (phase_plus(first, 1), phase_plus(first, 2)), "start-up did not run forward from %d" % first)


def refuses_the_visual(s, depth, visual_class):
    """The server's default visual is one the program cannot draw on: it
    ends at once with status 1 and a message that names it."""
    info = s.x("xdpyinfo")
    visual_id = info.split("default visual id:", 1)[1].split()[0]
    described = info.split("visual id:    %s" % visual_id, 1)[1].split("visual id:", 1)[0]
    check("class:    %s" % visual_class in described and "depth:    %d planes" % depth in described,
          "the default visual %s is not %s of depth %d: %s" % (visual_id, visual_class, depth, described))
    run = subprocess.run([s.args.binary], env=s.env, capture_output=True, text=True, timeout=10)
    print("status %d: %s" % (run.returncode, run.stderr.strip()))
    check(run.returncode == 1, "status %d" % run.returncode)
    for part in ("visual %s" % visual_id, "depth %d" % depth, visual_class):
        check(part in run.stderr, "%r not in stderr %r" % (part, run.stderr))


@server(screen="640x480x8")
def case_visual_depth_8(s):
    refuses_the_visual(s, 8, "PseudoColor")


@server(screen="640x480x30")
def case_visual_depth_30(s):
    refuses_the_visual(s, 30, "TrueColor")


@server(window_manager=True)
def case_wm_window(s):
    """Under openbox: mapped in a frame with a title bar, and a resize
    asked of the window manager leaves it at its one size."""
    s.start()
    wait_for(lambda: s.client_geometry()["map state"] == "IsViewable", 5, "the window to be viewable")
    extents = wait_for(lambda: frame_extents(s), 5, "openbox to frame the window")
    check(extents[2] > 0, "no title bar: _NET_FRAME_EXTENTS %s" % (extents,))
    check_drawn_at(s, 1)
    s.xdotool("windowsize", s.window, 400, 500)
    # openbox takes the requests in turn: once it has moved the window, it
    # has done what it would with the resize before it.
    x = s.client_geometry()["x"]
    s.xdotool("windowmove", s.window, x + 20, 40)
    geometry = wait_for(lambda: (lambda g: g if g["x"] != x else None)(s.client_geometry()), 5,
                        "openbox to move the window")
    check((geometry["width"], geometry["height"]) == (WIDTH, HEIGHT),
          "resized to %dx%d" % (geometry["width"], geometry["height"]))
    check(s.program.poll() is None, "the program ended")


def frame_extents(s):
    out = s.x("xprop", "-id", s.window, "_NET_FRAME_EXTENTS")
    if "=" not in out:
        return None
    return tuple(int(v) for v in out.split("=", 1)[1].split(","))


@server(window_manager=True)
def case_wm_keys_and_click(s):
    s.start()
    at = still_at(s)
    for key, delta in [("asterisk", 1), ("period", 1), ("slash", -1)]:
        s.key(key)
        at = phase_plus(at, delta)
        wait_for_slot(s, at)
    s.move(75, 100)
    s.xdotool("click", 1)  # mouse-drive on
    s.move(75, 110)
    wait_for_slot(s, phase_plus(at, 1))


@server(window_manager=True)
def case_wm_esc_ends(s):
    s.start()
    s.focus()
    timed_exit(s, lambda: s.key("Escape"), "Esc under openbox")


@server(window_manager=True)
def case_wm_close_ends(s):
    """openbox's own close, Alt+F4 in its stock key bindings, on the focused window."""
    s.start()
    s.focus()
    timed_exit(s, lambda: s.key("alt+F4"), "openbox's close")


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise Failure("no VmRSS for %d" % pid)


def case_soak(s, seconds=60):
    """A minute of random real input: keys from the table and others, moves
    over the area and its border, single clicks spaced too far apart to make
    a double-click. No Esc. Then it must still run, show a frame, and leave on
    Esc; its memory must not creep."""
    import random
    seed = int(os.environ.get("QUILMORANT_SEED", random.randrange(1 << 30)))
    rng = random.Random(seed)
    print("seed %d" % seed)
    s.start()
    s.focus()
    right_after_a_tick(s)
    keys = ["minus", "plus", "comma", "slash", "asterisk", "period", "space",
            "KP_Add", "KP_Subtract", "KP_Multiply", "KP_Divide", "a", "z", "5", "Return", "equal"]
    start = time.monotonic()
    last_click = 0.0
    rss_at_10 = None
    events = 0
    while time.monotonic() - start < seconds:
        check(s.program.poll() is None, "the program ended during the soak (status %s)" % s.program.returncode)
        r = rng.random()
        if r < 0.45:
            s.key(rng.choice(keys))
        elif r < 0.93:
            s.move(rng.randrange(0, 153), rng.randrange(0, 352))
        elif time.monotonic() - last_click > 1.0:
            s.xdotool("click", 1)
            last_click = time.monotonic()
        events += 1
        if rss_at_10 is None and time.monotonic() - start >= 10:
            rss_at_10 = resident_kib(s.program.pid)
    rss_at_end = resident_kib(s.program.pid)
    print("%d input events in %d s; resident %d KiB at 10 s, %d KiB at the end"
          % (events, seconds, rss_at_10, rss_at_end))
    check(rss_at_end - rss_at_10 < 1024, "resident memory grew by %d KiB" % (rss_at_end - rss_at_10))
    s.move(150, 350)  # the slowest pace, or mouse-drive mode's: a frame, not the blur of full speed
    wait_for(lambda: s.slot(), 3, "a valid frame after the soak")
    timed_exit(s, lambda: s.key("Escape"), "Esc after the soak")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--records", required=True)
    parser.add_argument("--close-helper", required=True)
    parser.add_argument("--xsettings-manager")
    parser.add_argument("--case", required=True)
    args = parser.parse_args()

    def tell(s):
        if s.program and s.program.poll() is not None and s.program.stderr:
            err = s.program.stderr.read().decode()
            if err:  # not already in the failure
                print("program stderr: %r" % err)
        print("Xvfb said: %s" % s.server_log())
        s.print_notes()

    return run_case(globals(), args.case, lambda case: Session(args, **getattr(case, "server", {})), Failure, tell)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The Windows program under Wine, on a private Xvfb with openbox.

Each case starts its own Xvfb and openbox (Wine gives no input focus
without a window manager), and a persistent wineserver on the one Wine
prefix all cases share (--prefix; made by --case prefix, which the others
wait for). The X window Wine makes for the program's client area is where
the screenshots come from; the slot on screen is told from the frame records
by window_test.py's own decoder, and the cases that test behaviour the
window system does not change are window_test.py's own, run on this session.
What X cannot see (the caption as the system holds it, the styles, the
density) a small Windows program, win32_probe.exe, reads from inside.

  wine_test.py --program EXE --probe EXE --prefix DIR --records DIR [--installer EXE] --case NAME
"""

import argparse
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_test as wt  # noqa: E402
from window_test import CAPTION, WIDTH, HEIGHT, Failure, check, wait_for  # noqa: E402
from case_runner import run_case  # noqa: E402

WINE = "/usr/lib/wine/wine64"          # the loader itself: Debian's wrapper only adds a hint about 32-bit Wine
WINESERVER = "/usr/lib/wine/wineserver64"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quilmorant"

# The window's styles as the program sets them: WS_CAPTION (a caption bar and
# a fixed border) with WS_VISIBLE and WS_CLIPSIBLINGS, which the system adds;
# no WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX or WS_MAXIMIZEBOX.
WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX = 0xC00000, 0x80000, 0x40000, 0x20000, 0x10000
CS_DBLCLKS = 0x8


def wine_environment(env, prefix):
    return dict(env, WINEPREFIX=prefix, WINEDEBUG="-all", WINELOADER=WINE,
                # No menu entries on the host for Start-menu shortcuts; no
                # offer to fetch Mono or Gecko for a prefix that has neither.
                WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d")


class WineSession(wt.Session):
    """window_test.py's session, with the program under Wine: the same
    methods for its cases."""

    def __init__(self, args, screen="1024x768x24", dpi=96, double_click_ms=500):
        # Set first: close() reads them, also when the X session fails to start.
        self.logs = tempfile.mkdtemp(prefix="wine-test-")
        self.server = None
        super().__init__(args, screen=screen, window_manager=True)
        try:
            self.env = wine_environment(self.env, args.prefix)
            self.start_wineserver()
            if dpi is not None:
                # The desktop's density and double-click time, as a user
                # sets them in the Control Panel; each case sets its own,
                # since the prefix is shared.
                self.first_program("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                                   "REG_DWORD", "/d", str(dpi), "/f")
                self.wine("reg", "add", r"HKCU\Control Panel\Mouse", "/v", "DoubleClickSpeed", "/t", "REG_SZ",
                          "/d", str(double_click_ms), "/f")
        except BaseException:
            self.close()
            raise

    def start_wineserver(self):
        """One server for the session, in the foreground so that it is this
        session's child. Its output goes nowhere: a persistent server keeps
        open whatever pipe it inherits."""
        self.server = subprocess.Popen([WINESERVER, "--foreground", "--persistent"], env=self.env,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)

    def first_program(self, *command):
        """The first Windows program of a new server, which starts Wine's
        services beside it. Seen once in many runs on a busy machine: Wine
        did not find the program then ("ShellExecuteEx failed: Internal
        error"). That is Wine's start, not the program under test: it is
        run once more, saying so; a second failure fails the case."""
        status, out, err = self.run(*command)
        if status != 0:
            print("Wine's first program of the session failed (%r); running it again" % (out + err).strip())
            time.sleep(1)
            self.wine(*command)

    def stop_wineserver(self):
        if self.server and self.server.poll() is None:
            subprocess.run([WINESERVER, "--kill"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            try:
                self.server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()

    def run(self, *command, timeout=60):
        """Runs a Windows program to its end: its status, output and error
        output. They go through files, not pipes: the services and the
        desktop that the first program of a server starts live on, and would
        hold a pipe open."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            status = subprocess.run([WINE, *command], env=self.env, stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=err, timeout=timeout).returncode
            out.seek(0)
            err.seek(0)
            return status, out.read().decode(errors="replace"), err.read().decode(errors="replace")

    def wine(self, *command, check_status=True, timeout=60):
        """Runs a Windows program to its end, which must succeed; its output."""
        status, out, err = self.run(*command, timeout=timeout)
        check(not check_status or status == 0,
              "%s: status %d, %r %r" % (" ".join(command), status, out, err[-500:]))
        return out

    def probe(self):
        """What the system holds of the program's window, from win32_probe."""
        out = self.wine(self.args.probe, "window")
        return dict(line.split(" ", 1) for line in out.replace("\r", "").splitlines() if " " in line)

    def start(self, *arguments, scale=1, program=None):
        """Starts the program under Wine and waits for its window. Its output
        goes to files, read once it has ended: see start_wineserver."""
        self.scale = scale
        self.origin = None
        self.started_at = time.monotonic()
        self.stderr_path = os.path.join(self.logs, "stderr-%d" % len(os.listdir(self.logs)))
        with open(self.stderr_path, "wb") as err:
            self.program = subprocess.Popen([WINE, program or self.args.program, *arguments], env=self.env,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        self.program.stderr = open(self.stderr_path, "rb")  # what window_test's cases read
        self.window = wait_for(self.window_or_end, 30, "the window to appear")
        check(self.window != "ended", "the program ended at start, status %s, stderr %r"
              % (self.program.returncode, self.program.stderr.read()))
        # Shown and managed: openbox has framed it (focus before that is
        # refused) and mapped it; and what it showed first, how long after.
        wait_for(lambda: wt.frame_extents(self) and self.client_geometry()["map state"] == "IsViewable", 10,
                 "openbox to frame and map the window")
        shown_at = time.monotonic()
        # Wine puts a window's picture on the X window a little after it maps it.
        self.first_picture = (wait_for(lambda: self.slot(), 5, "a frame"), time.monotonic() - shown_at)
        return self

    def close(self):
        self.stop()
        self.stop_wineserver()
        if self.program and self.program.stderr:
            self.program.stderr.close()
        shutil.rmtree(self.logs, ignore_errors=True)
        super().close()


def session(dpi=96, double_click_ms=500):
    def mark(case):
        case.session = dict(dpi=dpi, double_click_ms=double_click_ms)
        return case
    return mark


# ---- The cases ----------------------------------------------------------------

def case_window(s):
    """Caption, client area, styles, icon and focus, from X and from inside."""
    s.start()
    props = s.x("xprop", "-id", s.window, "WM_NAME", "_NET_WM_NAME", "_MOTIF_WM_HINTS", "WM_NORMAL_HINTS")
    check('_NET_WM_NAME(UTF8_STRING) = "%s"' % CAPTION in props, "caption: " + props)
    # Wine's hints from the styles: a title and a border (decorations 0xa),
    # and one size.
    check("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, " in props and ", 0xa, 0x0, 0x0" in props, "motif hints: " + props)
    check("minimum size: 153 by 352" in props and "maximum size: 153 by 352" in props, "size hints: " + props)
    geometry = s.client_geometry()
    check((geometry["width"], geometry["height"]) == (WIDTH, HEIGHT), "client area %s" % geometry)

    inside = s.probe()
    print("from inside: %s" % inside)
    check(inside["caption_utf16"].split() == ["%04x" % ord(c) for c in CAPTION], "caption in UTF-16: %r" % inside)
    style = int(inside["style"], 16)
    check(style & WS_CAPTION == WS_CAPTION, "no caption bar: style %#x" % style)
    for name, bit in (("system menu", WS_SYSMENU), ("sizing border", WS_THICKFRAME),
                      ("minimise box", WS_MINIMIZEBOX), ("maximise box", WS_MAXIMIZEBOX)):
        check(style & bit == 0, "the window has a %s: style %#x" % (name, style))
    check(int(inside["class_style"], 16) & CS_DBLCLKS, "the class takes no double-clicks: %r" % inside)
    check(inside["client"] == "153x352" and inside["dpi"] == "96", "client area and density: %r" % inside)
    check(inside["dpi_awareness"] == "2", "not aware of each monitor's density: %r" % inside)
    check(inside["foreground"] == "1", "the window does not have the focus at start: %r" % inside)

    # The icon: the drawings of desktop/icons, in the sizes Wine hands on.
    icon = s.x("xprop", "-id", s.window, "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON").split("=", 1)[1]
    values, at, sizes = [int(v) for v in icon.replace(",", " ").split()], 0, []
    while at + 2 <= len(values):
        size = values[at]
        with open(os.path.join(s.args.icons, "window-%d.argb" % size), "rb") as f:
            drawn = list(struct.unpack(">%dI" % (size * size), f.read()))
        check(values[at + 2:at + 2 + size * size] == drawn, "the %d px icon is not the drawing" % size)
        sizes.append(size)
        at += 2 + size * size
    check(sorted(sizes) == [16, 32], "icon sizes %s" % sizes)

    wait_for(lambda: s.slot() is not None, 5, "a frame on screen")
    wt.check_border(s.screenshot())
    # Asked to take another size, it keeps its own.
    s.xdotool("windowsize", s.window, 400, 500)
    time.sleep(0.5)
    geometry = s.client_geometry()
    check((geometry["width"], geometry["height"]) == (WIDTH, HEIGHT), "resized to %s" % geometry)


def case_start_up_pace(s):
    """A frame as the window appears, frame 0 or, a refresh later, slot 1
    (the first tick runs as soon as the frames have loaded); then one frame
    a second."""
    wt.case_start_up_pace(s)
    slot, after = s.first_picture
    print("slot %s on screen %.2f s after the window appeared" % (slot, after))
    check(slot in (0, 1) or after > 0.9, "the window first showed slot %s" % slot)


def case_step_keys(s):
    wt.case_step_keys(s)


def case_run_keys(s):
    wt.case_run_keys(s)


def case_lift_bounce(s):
    wt.case_lift_bounce(s)


def expected_rate(x, y):
    """Ticks a second with the pointer over window pixel (x, y) at scale 1:
    a pause of floor(X x 70 x Y) + 1 microseconds, X and Y in the area's
    units."""
    units_x, units_y = (x - 2) * 14.88279 / 149, (y - 2) * 29.84375 / 764
    return 1e6 / (int(units_x * 70 * units_y) + 1)


def case_pointer_pace(s):
    """The pointer coming over the picture from outside the window sets the
    pace: entering is a move."""
    s.start()
    wt.right_after_a_tick(s)  # loading is over: a move now sets the pace
    s.move(140, 340)
    wt.changes(s, 3, 3)
    rate = wt.ticks_per_second(s, 2.0)
    print("%.1f ticks a second at (140, 340), %.1f expected" % (rate, expected_rate(140, 340)))
    check(0.75 < rate / expected_rate(140, 340) < 1.33, "pace %.1f at (140, 340)" % rate)


def case_pointer_enters(s):
    """The pointer comes over the window without moving, as another window
    above it goes: a move at the point of entry."""
    wt.case_pointer_enters(s)


def case_mouse_drive(s):
    wt.case_mouse_drive(s)


def case_pointer_outside_area(s):
    """The border is not the area's; a button held keeps the moves coming
    from beyond the window (the program captures the pointer)."""
    s.start()
    # Away from the screen's edge, for moves above and left of the window.
    s.xdotool("windowmove", s.window, 200, 150)
    wait_for(lambda: s.client_geometry()["x"] >= 150, 5, "openbox to move the window")
    s.start = lambda: None  # window_test's case starts the program itself
    s.origin = None
    wt.case_pointer_outside_area(s)


@session(double_click_ms=250)
def case_double_click(s):
    """Two clicks further apart than the system's double-click time (set to
    250 ms) are two clicks; closer, a double-click, which ends the program."""
    s.start()
    at = wt.still_at(s)
    s.move(75, 100)
    s.xdotool("click", "--repeat", 2, "--delay", 400, 1)  # mouse-drive on, and off again
    s.move(75, 110)  # mode off: this sets the pace, it does not step
    check(wt.stable_slot(s, 1.0) == at, "two slow clicks left mouse-drive mode on")
    wt.double_click_ends(s, wt.timed_exit, lambda: wt.xdotool_double_click(s))


def case_esc_ends(s):
    wt.case_esc_ends(s)


def case_close_ends(s):
    """WM_CLOSE, as the taskbar sends it, and Alt+F4, through openbox's
    close: the exit sequence."""
    s.start()
    took = wt.timed_exit(s, lambda: s.wine(s.args.probe, "close"), "WM_CLOSE")
    print("WM_CLOSE took %.0f ms, the probe's start included" % took)
    s.start()
    s.focus()
    wt.timed_exit(s, lambda: s.key("alt+F4"), "Alt+F4")


def case_session_end_ends(s):
    """A log-off or shutdown ends it with status 0."""
    s.start()
    wait_for(lambda: s.slot() is not None, 5, "a frame")
    s.wine("wineboot", "--end-session", check_status=False)
    check(s.ended(10), "the end of the session did not end the program")
    check(s.program.returncode == 0, "status %d after the session ended" % s.program.returncode)


@session(dpi=192)
def case_dpi_192(s):
    """A 192 dpi desktop: the window twice its size, crisp, the pointer's
    pace the same at the same picture point; --scale wins over it."""
    rates = {}
    for arguments, scale in ((["--scale", "1"], 1), ([], 2)):
        s.start(*arguments, scale=scale)
        wt.check_drawn_at(s, scale)
        inside = s.probe()
        check(inside["dpi"] == "192" and inside["client"] == "%dx%d" % (WIDTH * scale, HEIGHT * scale),
              "from inside at scale %d: %r" % (scale, inside))
        rates[scale] = wt.pace_at_picture_point(s, 140, 340)
        s.stop()
    print("ticks a second at picture point (140, 340): %.1f at scale 1, %.1f at scale 2" % (rates[1], rates[2]))
    check(0.75 < rates[2] / rates[1] < 1.33, "the same point gave different paces: %s" % rates)


# Moves to monitors of other densities, as WM_DPICHANGED tells them (Wine
# sends none itself: the probe does): the arguments the program starts
# with, at which scale, then each density sent and the scale it must take.
DPI_MOVES = (
    ([], 1, ((192, 2), (96, 1), (144, 2))),  # 1.5 rounds up
    (["--scale", "1"], 1, ((192, 1),)),
)


def case_dpi_changed(s):
    """Each move: the client area the drawing's size at the new scale, at
    the same place, crisp, and the animation going on from where it was at
    one phase a second; then the pointer's pace the same at the same picture
    point as at scale 1."""
    for arguments, start_scale, moves in DPI_MOVES:
        s.start(*arguments, scale=start_scale)
        for dpi, scale in moves:
            before, at, sent = s.client_geometry(), wait_for(lambda: s.slot(), 5, "a frame"), time.monotonic()
            s.wine(s.args.probe, "dpi", str(dpi))
            s.scale, s.origin = scale, None
            # Where it was, plus a phase for each tick since (the probe's
            # start under Wine takes a while).
            now, ticks = wait_for(lambda: s.slot(), 5, "a frame"), int(time.monotonic() - sent) + 1
            check(now in [wt.phase_plus(at, n) for n in range(ticks + 1)],
                  "slot %d before the move, %d after it, %d ticks at most between" % (at, now, ticks))
            after = s.client_geometry()
            check((after["x"], after["y"]) == (before["x"], before["y"]),
                  "moved from (%d, %d) to (%d, %d) at %d dpi" % (before["x"], before["y"], after["x"], after["y"], dpi))
            wt.check_drawn_at(s, scale)
            inside = s.probe()
            check(inside["client"] == "%dx%d" % (WIDTH * scale, HEIGHT * scale),
                  "from inside at %d dpi: %r" % (dpi, inside))
            first = wait_for(lambda: s.slot(), 5, "a frame")
            wt.one_frame_a_second(s, first, time.monotonic())
        rate = wt.pace_at_picture_point(s, 140, 340)
        print("%s: %.1f ticks a second at picture point (140, 340) at scale %d, %.1f expected"
              % (" ".join(arguments) or "no arguments", rate, scale, expected_rate(140, 340)))
        check(0.75 < rate / expected_rate(140, 340) < 1.33, "pace %.1f at picture point (140, 340)" % rate)
        s.stop()


def case_scale_option(s):
    s.start("--scale", "2", scale=2)
    wt.check_drawn_at(s, 2)
    at = wt.still_at(s)
    s.key("asterisk")
    wt.wait_for_slot(s, wt.phase_plus(at, 1))


def case_failure_named(s):
    """A failed call stops the program with status 1 and a message on stderr
    that names the call and gives the system's own reason for the error."""
    path = r"C:\no-such-folder\counters"
    s.env["QUILMORANT_COUNTERS"] = path
    status, _, err = s.run(s.args.program)
    print("status %d: %s" % (status, err.strip()))
    check(status == 1, "status %d" % status)
    lead = 'quilmorant: CreateFileW on the counter file "%s" failed: ' % path
    check(err.startswith(lead) and err.endswith(" (error 3)\n"), "stderr %r" % err)
    reason = err[len(lead):-len(" (error 3)\n")]
    system = s.wine(s.args.probe, "message", "3").strip()
    check(reason == system, "reason %r, where the system says %r" % (reason, system))


def case_command_line(s):
    """--version and --help on the standard output, the Windows program's own
    words on the display; a wrong argument: the usage on the standard error,
    status 2."""
    status, out, err = s.run(s.args.program, "--version")
    check((status, out, err) == (0, "quilmorant 1.0.0\n", ""), "--version: %r" % ((status, out, err),))
    status, out, err = s.run(s.args.program, "--help")
    check(status == 0 and out.startswith("usage: quilmorant") and "scale of the monitor" in out
          and "WAYLAND_DISPLAY" not in out, "--help: %r" % ((status, out, err),))
    status, out, err = s.run(s.args.program, "--scale", "9")
    check(status == 2 and out == "" and err.startswith("quilmorant: --scale takes a whole number 1..8"),
          "--scale 9: %r" % ((status, out, err),))


def case_failure_without_stderr(s):
    """Started with no standard error (as from its icon), the program says
    why it stopped in a message box, and ends with status 1 once it is
    closed."""
    path = r"C:\no-such-folder\counters"
    s.env["QUILMORANT_COUNTERS"] = path
    program = subprocess.Popen([WINE, s.args.program], env=s.env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=lambda: os.close(2))
    try:
        wait_for(lambda: subprocess.run(["xdotool", "search", "--name", "^Quilmorant$"], env=s.env,
                                        capture_output=True).returncode == 0, 30, "the message box")
        text = s.wine(s.args.probe, "box").replace("\r", "")
        print("the message box says %r" % text)
        check(text.startswith('quilmorant: CreateFileW on the counter file "%s" failed: ' % path)
              and text.rstrip().endswith("(error 3)"), "the message box says %r" % text)
        check(program.wait(timeout=10) == 1, "status %s after the box was closed" % program.returncode)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def case_counter_file(s):
    """The loop's counts, readable while it runs: one tick and one present a
    second at start; at full speed many ticks, and a present at most once a
    refresh of the screen, at the rate the system states: a 30 Hz mode given
    to Xvfb, which Wine reads through RandR, well below the 60 Hz the
    program would take without one. (Wine's timers wake a millisecond or
    more late, more on a busy machine, so there are fewer.)"""
    s.x("xrandr", "--newmode", "test30", "19.20", "800", "840", "968", "1056", "600", "601", "605", "606")
    s.x("xrandr", "--addmode", "screen", "test30")
    s.x("xrandr", "--output", "screen", "--mode", "test30")
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "counters")
        s.env["QUILMORANT_COUNTERS"] = "Z:" + path.replace("/", "\\")
        s.start()
        wait_for(lambda: os.path.exists(path) and wt.read_counters(path)[0] >= 1, 10, "the first tick")
        time.sleep(0.3)
        ticks, presents = wt.read_counters(path)
        time.sleep(2)
        later, later_presents = wt.read_counters(path)
        print("one tick a second: %d ticks, %d presents, 2 s later %d and %d" % (ticks, presents, later,
                                                                                  later_presents))
        check(later - ticks == 2 and later_presents - presents == 2, "not one tick and present a second")
        s.move(2, 2)
        time.sleep(0.5)
        ticks, presents = wt.read_counters(path)
        start = time.monotonic()
        time.sleep(2)
        later, later_presents = wt.read_counters(path)
        seconds = time.monotonic() - start
        rate = (later_presents - presents) / seconds
        print("full speed: %.0f ticks and %.1f presents a second" % ((later - ticks) / seconds, rate))
        check((later - ticks) / seconds > 100000, "full speed counts %d ticks in %.2f s" % (later - ticks, seconds))
        check(later_presents - presents <= 30 * seconds + 2, "%.1f presents a second at 30 Hz" % rate)
        check(rate > 15, "%.1f presents a second at 30 Hz" % rate)


def user_folder(s):
    users = [d for d in glob.glob(os.path.join(s.args.prefix, "drive_c", "users", "*"))
             if os.path.basename(d) != "Public"]
    check(len(users) == 1, "users in the prefix: %s" % users)
    return users[0]


def tree(top):
    found = set()
    for folder, dirs, files in os.walk(top):
        found.update(os.path.relpath(os.path.join(folder, n), top) for n in dirs + files)
    return found


def registry_keys(s):
    """The user's registry keys, as the stopped server wrote them out; less
    the list of apps itself, which a first installer makes and the
    uninstaller takes away again only when it is empty."""
    apps = "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall]"
    with open(os.path.join(s.args.prefix, "user.reg"), encoding="utf-8", errors="replace") as f:
        return {line.split("]", 1)[0] + "]" for line in f if line.startswith("[")} - {apps}


def case_installer(s):
    """Installed silently per user: the program, the licence, the read-me
    and an uninstaller in the user's programs, a Start-menu entry, an entry
    in the list of apps; the installed program runs; the uninstaller takes
    all of it away (its own copy in the temporary folder at the next start,
    as Windows deletes it)."""
    home = user_folder(s)
    s.stop_wineserver()  # which writes the registry out
    s.start_wineserver()
    before, keys_before = tree(home), registry_keys(s)
    s.wine(s.args.installer, "/S", timeout=120)
    folder = os.path.join(home, "AppData", "Local", "Programs", "Quilmorant")
    installed = sorted(os.listdir(folder))
    check(installed == ["LICENSE.txt", "README.txt", "quilmorant.exe", "uninstall.exe"], "installed %s" % installed)
    with open(os.path.join(folder, "quilmorant.exe"), "rb") as a, open(s.args.program, "rb") as b:
        check(a.read() == b.read(), "the installed program is not the one built")
    shortcut = os.path.join(home, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs",
                            "Quilmorant.lnk")
    check(os.path.exists(shortcut), "no Start-menu entry")
    listed = s.wine("reg", "query", UNINSTALL_KEY)
    check("DisplayName    REG_SZ    Quilmorant" in listed and "uninstall.exe" in listed, "apps list: %r" % listed)

    s.start(program=r"C:\users\%s\AppData\Local\Programs\Quilmorant\quilmorant.exe" % os.path.basename(home))
    s.focus()
    wt.timed_exit(s, lambda: s.key("Escape"), "Esc in the installed program")

    s.wine(os.path.join(folder, "uninstall.exe"), "/S")
    wait_for(lambda: not os.path.exists(folder), 60, "the uninstaller to remove the program")
    check(s.run("reg", "query", UNINSTALL_KEY)[0] != 0, "the apps list keeps the entry")
    # The next start of Windows deletes what the uninstaller marked so.
    s.stop_wineserver()
    s.start_wineserver()
    s.wine("wineboot")
    s.stop_wineserver()
    after, keys_after = tree(home), registry_keys(s)
    check(after == before, "left behind: %s; taken away: %s" % (sorted(after - before), sorted(before - after)))
    check(keys_after == keys_before, "registry keys left behind: %s; taken away: %s"
          % (sorted(keys_after - keys_before), sorted(keys_before - keys_after)))


def case_prefix(args):
    """The Wine prefix the other cases share: made once (about 7 s and
    700 MB), on a private Xvfb, and left ready."""
    if os.path.exists(os.path.join(args.prefix, "system.reg")):
        print("prefix %s is there" % args.prefix)
        return
    shutil.rmtree(args.prefix, ignore_errors=True)
    os.makedirs(args.prefix)
    s = WineSession(args, screen="640x480x24", dpi=None)
    try:
        start = time.monotonic()
        s.wine("wineboot", "--init", timeout=300)
        print("made the prefix in %.1f s" % (time.monotonic() - start))
    finally:
        s.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--records", required=True)
    parser.add_argument("--icons", required=True)
    parser.add_argument("--installer")
    parser.add_argument("--case", required=True)
    args = parser.parse_args()
    args.prefix = os.path.abspath(args.prefix)
    if args.case == "prefix":
        try:
            case_prefix(args)
        except Failure as failure:
            print("FAILED: %s" % failure)
            return 1
        return 0

    def tell(s):
        if s.program and s.program.poll() is not None:
            s.program.stderr.seek(0)
            err = s.program.stderr.read().decode(errors="replace")
            if err:
                print("program stderr: %r" % err)
        print("Xvfb said: %s" % s.server_log())

    return run_case(globals(), args.case, lambda case: WineSession(args, **getattr(case, "session", {})), Failure,
                    tell)


if __name__ == "__main__":
    sys.exit(main())

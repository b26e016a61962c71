#!/usr/bin/env python3
"""Whole-program figures for quilmorant beside two GIF players, on one Xvfb.

Starts its own Xvfb and gives it a 60 Hz display mode, so that the server
reports a refresh rate as a monitor would. Seven starts of each program,
taken in turn, time the first frame from the exec. Then, for each program
and pace, bench/window_probe starts the program, lists the libraries it has
mapped, sets the pace as a user would (the pointer
over the picture, or a click and a move for mouse-drive mode and a typed +)
and then measures a span: the loop's own tick and present counts (read from
the counter file the program keeps under QUILMORANT_COUNTERS), the images it
put on screen as the server saw them, and the processor time of the program
and of the server. The peers play the same 18 frames of lift 0 as an animated
GIF: gifsicle's gifview and ImageMagick's animate, at one frame a second and
as fast as each goes. Two more quilmorant runs repeat 14.1 ms and full speed
while a second client keeps the server busy grabbing the whole screen.

  whole_program.py BUILD_DIR RECORDS_DIR [--seconds S] [--baseline BINARY [--baseline-name NAME]]

--baseline adds a run of another quilmorant build (one without a counter
file) at one tick a second, for the processor time to compare with.
"""

import argparse
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ARGS = argparse.ArgumentParser()
ARGS.add_argument("build")
ARGS.add_argument("records")
ARGS.add_argument("--seconds", type=float, default=6)
ARGS.add_argument("--baseline")
ARGS.add_argument("--baseline-name", default="baseline")
OPT = ARGS.parse_args()

PROBE = os.path.join(OPT.build, "window_probe")
BINARY = os.path.join(OPT.build, "quilmorant")
RECORD = lambda n: os.path.join(OPT.records, "Image%d.rec" % n)
QUILMORANT = "Quilmorant In 3Lifts"
# Libraries that the target says must not be in the program.
UNWANTED = re.compile(r"SDL|^lib(GL|GLX|GLdispatch|EGL|GLES\w*|OpenGL|gbm|drm|vulkan)\.so|asound|pulse|jack|pipewire"
                      r"|sndio|openal", re.IGNORECASE)
STARTS = 7  # starts of each program, taken in turn, for the first frame
# A 800 x 600 mode at 60.32 Hz (VESA's 40 MHz timing).
MODE = ["40.00", "800", "840", "968", "1056", "600", "601", "605", "628"]


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def pause_us(inner_x, inner_y):
    """The pause the program takes with the pointer at inner pixel (x, y):
    the drawing area's units rounded to single precision, k = X * 70 * Y kept
    in double and rounded once, then floor(k) + 1 microseconds."""
    x = f32(inner_x * 14.88279 / 149)
    y = f32(inner_y * 29.84375 / 764)
    k = f32(x * 70.0 * y)
    return max(int(k) + 1, 1), k


class Server:
    def __init__(self):
        read_fd, write_fd = os.pipe()
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=self.log)
        os.close(write_fd)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_fd, 16)
            if not chunk:
                sys.exit("Xvfb did not start")
            number += chunk
        os.close(read_fd)
        os.environ["DISPLAY"] = ":" + number.decode().strip()
        xrandr = lambda *a: subprocess.run(["xrandr"] + list(a), check=True, capture_output=True, text=True).stdout
        xrandr("--newmode", "bench60", *MODE)
        xrandr("--addmode", "screen", "bench60")
        xrandr("--output", "screen", "--mode", "bench60")
        current = re.search(r"([0-9.]+)\*", xrandr())
        self.refresh_hz = float(current.group(1)) if current else float("nan")

    def stop(self):
        self.process.terminate()
        self.process.wait()


def probe(server, name, command, pointer=None, drive=False, busy=False, counters=False, seconds=None):
    args = [PROBE, "--name", name, "--first", RECORD(1), "--second", RECORD(2),
            "--at", "2,2" if name == QUILMORANT else "0,0", "--seconds", str(OPT.seconds if seconds is None else seconds),
            "--server-pid", str(server.process.pid)]
    env = dict(os.environ)
    if pointer:
        # Inner pixels to window pixels: the inner area starts 2 px in.
        args += ["--pointer", "%d,%d" % (pointer[0] + 2, pointer[1] + 2)]
    if drive:
        args += ["--drive"]
    if busy:
        args += ["--busy-server"]
    scratch = None
    if counters:
        scratch = tempfile.TemporaryDirectory()
        path = os.path.join(scratch.name, "counters")
        env["QUILMORANT_COUNTERS"] = path
        args += ["--counters", path]
    try:
        out = subprocess.run(args + ["--"] + command, capture_output=True, text=True, env=env)
    finally:
        if scratch:
            scratch.cleanup()
    if out.returncode != 0:
        server.log.seek(0)
        sys.exit("window_probe failed on %s: %s\nXvfb %s; its log: %s"
                 % (command[0], out.stderr.strip(),
                    "running" if server.process.poll() is None else "ended with %s" % server.process.returncode,
                    server.log.read().decode(errors="replace")[-2000:]))
    fields = dict(field.split("=", 1) for field in out.stdout.split())
    r = {k: (v if k == "libraries" else float(v)) for k, v in fields.items()}
    r["libraries"] = [lib for lib in fields["libraries"].split(",") if lib]
    return r


def gifs(scratch):
    frames = []
    for phase in range(18):
        path = os.path.join(scratch, "p%02d.bmp" % phase)
        with open(RECORD(phase + 1), "rb") as f, open(path, "wb") as out:
            out.write(f.read()[8:])
        frames.append(path)
    slow, fast = os.path.join(scratch, "slow.gif"), os.path.join(scratch, "fast.gif")
    subprocess.run(["convert", "-delay", "100", "-loop", "0"] + frames + [slow], check=True)
    subprocess.run(["convert", "-delay", "0", "-loop", "0"] + frames + [fast], check=True)
    return slow, fast


def ldd_unwanted(program):
    path = shutil.which(program) or program
    out = subprocess.run(["ldd", path], capture_output=True, text=True).stdout
    names = [line.split()[0] for line in out.splitlines() if line.strip()]
    return len(names), [n for n in names if UNWANTED.search(n)]


def cpu_pct(r, key):
    return 100 * r[key] / r["seconds"]


def main():
    started = time.monotonic()
    load_before = open("/proc/loadavg").read().split()[0]
    server = Server()
    refresh = server.refresh_hz
    # Each pace: name, how it is set (pointer at an inner pixel, or mouse-drive),
    # its pause in microseconds, and whether the server is kept busy.
    paces = []
    for label, pointer, drive, busy in [
            ("1 s", None, False, False),
            ("80 ms", (74, 150), True, False),
            ("14.1 ms", (148, 349), False, False),
            ("3 ms", (74, 150), False, False),
            ("0.44 ms", (27, 60), False, False),
            ("full speed", (0, 0), False, False),
            ("14.1 ms, server busy", (148, 349), False, True),
            ("full speed, server busy", (0, 0), False, True)]:
        if drive:
            pause, k = 80001, 80000.0
        elif pointer is None:
            pause, k = 1000001, 1000000.0
        else:
            pause, k = pause_us(*pointer)
        paces.append((label, pointer, drive, busy, pause, k))

    # At one frame a second a span of a few seconds holds only a few frames,
    # and a few milliseconds of processor time, which vary by a third from
    # one span to the next.
    slow_span = max(2 * OPT.seconds, 20)
    runs = []
    starts = {"quilmorant": [], "gifview": [], "animate": []}
    try:
        measure(server, paces, slow_span, runs, starts)
    finally:
        server.stop()
    report(refresh, slow_span, runs, starts, started, load_before)


def measure(server, paces, slow_span, runs, starts):
    with tempfile.TemporaryDirectory() as scratch:
        slow, fast = gifs(scratch)
        for _ in range(STARTS):
            starts["quilmorant"].append(probe(server, QUILMORANT, [BINARY], seconds=0))
            starts["gifview"].append(probe(server, "gifview:", ["gifview", "-a", "--min-delay", "0", fast], seconds=0))
            starts["animate"].append(probe(server, "ImageMagick:", ["animate", "-delay", "0", fast], seconds=0))
        for label, pointer, drive, busy, pause, k in paces:
            r = probe(server, QUILMORANT, [BINARY], pointer=pointer, drive=drive, busy=busy, counters=True,
                      seconds=slow_span if pause >= 1000000 else None)
            runs.append(("quilmorant", label, busy, pause, k, r))
        if OPT.baseline:
            runs.append(("baseline", "1 s", False, 1000001, 1000000.0,
                         probe(server, QUILMORANT, [OPT.baseline], seconds=slow_span)))
        for program, label, command in [
                ("gifview", "1 frame/s", ["gifview", "-a", slow]),
                ("gifview", "full speed", ["gifview", "-a", "--min-delay", "0", fast]),
                ("animate", "1 frame/s", ["animate", "-delay", "100", slow]),
                ("animate", "full speed", ["animate", "-delay", "0", fast])]:
            name = "gifview:" if program == "gifview" else "ImageMagick:"
            runs.append((program, label, False, None, None,
                         probe(server, name, command, seconds=slow_span if label == "1 frame/s" else None)))


def report(refresh, slow_span, runs, starts, started, load_before):
    print("Xvfb at 800x600, 24 bits, display mode %s Hz (xrandr); spans of %g s, %g s at one frame a second; %s."
          % (refresh, OPT.seconds, slow_span, time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())))
    print()
    print("Pace and processor time (CPU: % of one core over the span):")
    print()
    print("| program | pace | k | nominal ticks/s | counted ticks/s | error | seen on screen /s | screen interval "
          "spread (ms) | presents/s | refresh (Hz) | CPU program | CPU X server | together | peak RSS (MiB) |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    dash = "–"
    for program, label, busy, pause, k, r in runs:
        if program == "quilmorant":
            nominal = 1e6 / pause
            error = 100 * (r["ticks_per_s"] - nominal) / nominal
            r["error"] = error
            seen = "%.4f" % r["screen_per_s"] if pause >= 50000 else dash
            spread = "%.1f" % r["screen_spread_ms"] if pause >= 50000 else dash
            cells = ["%.0f" % k, "%.4f" % nominal if nominal < 100 else "%.1f" % nominal,
                     "%.4f" % r["ticks_per_s"] if nominal < 100 else "%.1f" % r["ticks_per_s"],
                     "%+.3f %%" % error, seen, spread, "%.2f" % (r["presents"] / r["seconds"])]
        else:
            # A peer's images on screen are its frames; it has no loop to count.
            shown = r["images"] / r["seconds"]
            cells = [dash, dash, dash, dash, "%.2f" % shown, dash, dash]
        cpu, xcpu = cpu_pct(r, "cpu_s"), cpu_pct(r, "server_cpu_s")
        print("| %s | %s | %s | %.1f | %.3f %% | %.3f %% | %.3f %% | %.2f |"
              % (program, label, " | ".join(cells), refresh, cpu, xcpu, cpu + xcpu, r["peak_kib"] / 1024))
    print()
    print("80 ms is mouse-drive mode: a click, a move one pixel down, then + to run on at that pace; the")
    print("other paces are the pointer held over the picture. 'server busy': a second client grabs the whole")
    print("screen from the server over and over during the span. A peer's 'seen on screen' is the images it")
    print("put on screen per second. The screen interval spread is the largest gap between two images'")
    print("arrival at the server less their mean gap.%s"
          % (" 'baseline' is quilmorant built at %s, measured without a counter file." % OPT.baseline_name
             if OPT.baseline else ""))
    print()

    print("Start-up and footprint: %d starts of each, taken in turn (the peers on the fast GIF); first frame"
          " from the exec, median (lowest to highest); peak RSS the highest of all its runs:" % STARTS)
    print()
    print("| program | window (ms) | first frame (ms) | peak RSS (MiB) | shared libraries mapped "
          "| libraries in ldd | SDL, GL or audio in ldd |")
    print("|---|---|---|---|---|---|---|")
    footprint = {}
    for program, rs in starts.items():
        linked, unwanted = ldd_unwanted(BINARY if program == "quilmorant" else program)
        firsts = [r["first_ms"] for r in rs]
        peak = max(r["peak_kib"] for r in rs + [r for p, _, _, _, _, r in runs if p == program]) / 1024
        footprint[program] = dict(first=statistics.median(firsts), peak=peak, unwanted=unwanted)
        print("| %s | %.0f | %.1f (%.0f–%.0f) | %.2f | %d | %d | %s |"
              % (program, statistics.median(r["window_ms"] for r in rs), footprint[program]["first"], min(firsts),
                 max(firsts), peak, max(len(r["libraries"]) for r in rs), linked, ", ".join(unwanted) or "none"))
    print()
    print("quilmorant maps: %s" % ", ".join(starts["quilmorant"][0]["libraries"]))
    print()

    def verdict(met):
        return "met" if met else "MISSED"

    q = [(label, busy, pause, r) for program, label, busy, pause, k, r in runs if program == "quilmorant"]
    print("Targets:")
    print("- first frame no later than gifview's: %.1f ms against %.1f ms (medians): %s"
          % (footprint["quilmorant"]["first"], footprint["gifview"]["first"],
             verdict(footprint["quilmorant"]["first"] <= footprint["gifview"]["first"])))
    print("- peak resident memory under 5 MiB: %.2f MiB at the most: %s"
          % (footprint["quilmorant"]["peak"], verdict(footprint["quilmorant"]["peak"] < 5)))
    print("- no SDL, OpenGL or audio library in ldd: %s"
          % verdict(not footprint["quilmorant"]["unwanted"]))
    worst = max(q, key=lambda x: abs(x[3]["error"]))
    print("- every pace within 0.5 %% of nominal, the busy server included: worst %+.3f %% (%s): %s"
          % (worst[3]["error"], worst[0], verdict(all(abs(r["error"]) <= 0.5 for _, _, _, r in q))))
    # A span holds at most one present per refresh, plus one where it starts
    # just before one refresh and ends just after another.
    over = [(label, r["presents"], r["seconds"] * refresh) for label, _, _, r in q
            if r["presents"] > r["seconds"] * refresh + 1]
    most = max(r["presents"] / r["seconds"] for _, _, _, r in q)
    print("- presents per second never above the refresh rate: at the most %.2f against %.2f Hz: %s"
          % (most, refresh, verdict(not over)))
    together = [(label, cpu_pct(r, "cpu_s") + cpu_pct(r, "server_cpu_s")) for label, busy, _, r in q if not busy]
    top = max(together, key=lambda x: x[1])
    print("- program and server together under 3 %% of a core at every pace (the busy server's runs left out):"
          " at the most %.3f %% (%s): %s"
          % (top[1], top[0], verdict(all(t < 3 for _, t in together))))
    if OPT.baseline:
        now = next(cpu_pct(r, "cpu_s") + cpu_pct(r, "server_cpu_s") for label, _, _, r in q if label == "1 s")
        base = next(cpu_pct(r, "cpu_s") + cpu_pct(r, "server_cpu_s")
                    for program, label, _, _, _, r in runs if program == "baseline")
        print("- at 1 s a tick no more than the baseline: %.4f %% against %.4f %%: %s"
              % (now, base, verdict(now <= base)))
    print()
    print("(whole benchmark: %.0f s; the machine's load average %s before it, %s after)"
          % (time.monotonic() - started, load_before, open("/proc/loadavg").read().split()[0]))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The Windows program's figures under Wine, on a private Xvfb with openbox,
beside a bare Win32 window of the same size (bench/win32_reference.cpp).

Prints, in one run: the size of each .exe and the DLLs it imports; the time
from exec to the first picture on screen, over several starts of each taken
in turn; and, for the program at one tick a second, 14.1 ms and 3 ms a tick
and at full speed, the pace from its own tick count (the counter file it
keeps under QUILMORANT_COUNTERS) against the pace its pause asks for, the
presents a second, and the processor time of the program, of the wineserver
and of the X server.

With --idle N it measures only the processor time at one tick a second: N
spans of the program and N of the reference changing its picture once a
second with the same pause (win32_reference.exe --tick), taken in turn. What
the reference costs is what Wine charges for a timed wait and a picture;
the program's cost beside it is the program's own.

  wine_bench.py BUILD_WINDOWS_DIR RECORDS_DIR [--seconds S] [--starts N] [--starts-only] [--idle N]
"""

import argparse
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import wine_test  # noqa: E402
import window_test as wt  # noqa: E402

ARGS = argparse.ArgumentParser()
ARGS.add_argument("build")
ARGS.add_argument("records")
ARGS.add_argument("--seconds", type=float, default=10, help="each span; the one-second pace gets twice this")
ARGS.add_argument("--starts", type=int, default=21, help="starts of each program, for the first picture")
ARGS.add_argument("--starts-only", action="store_true", help="time the first pictures only, not the paces")
ARGS.add_argument("--idle", type=int, metavar="N",
                  help="only the processor time at one tick a second, N spans of each beside the ticking reference")
OPT = ARGS.parse_args()

PROGRAM = os.path.join(OPT.build, "quilmorant.exe")
REFERENCE = os.path.join(OPT.build, "win32_reference.exe")


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def pause_us(inner_x, inner_y):
    """The pause with the pointer at inner pixel (x, y), as the program
    reckons it: the area's units in single precision, k = X * 70 * Y rounded
    once, then floor(k) + 1 microseconds."""
    k = f32(f32(inner_x * 14.88279 / 149) * 70.0 * f32(inner_y * 29.84375 / 764))
    return int(k) + 1


def imports(exe):
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", exe], capture_output=True, text=True,
                         check=True).stdout
    return [line.split(":", 1)[1].strip() for line in out.splitlines() if "DLL Name:" in line]


def cpu_seconds(pid):
    """Processor time of all the process's threads, to the nanosecond
    (/proc's tick-counted times step by 10 ms, a tenth of a span's share at
    one tick a second)."""
    total = 0
    for thread in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, thread)) as f:
                total += int(f.read().split()[0])
        except FileNotFoundError:  # ended meanwhile
            pass
    return total / 1e9


def a_frame(shot):
    """The program's picture, read from as few pixels as the reference's: the
    border's outer corner, the face beside the picture, and the dot every
    frame has at its lower left."""
    return shot.rgb(0, 0) == (128, 128, 128) and shot.rgb(151, 1) == wt.FACE and shot.rgb(4, 345) == (0, 0, 0)


def stripes(shot):
    """The reference's picture: white even rows, black odd ones."""
    return all(shot.row(y)[x] == (shot.colour_bits if y % 2 == 0 else 0) for y in (0, 1, 2, 3, 200) for x in (0, 76))


def time_to_picture(s, exe, caption, shows):
    """Seconds from exec to `shows` holding for a screenshot of the window."""
    start = time.monotonic()
    program = subprocess.Popen([wine_test.WINE, exe], env=s.env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = None
        while time.monotonic() - start < 30:
            if window is None:
                found = subprocess.run(["xdotool", "search", "--name", caption], env=s.env, capture_output=True,
                                       text=True).stdout.split()
                window = found[0] if found else None
                continue
            data = subprocess.run(["xwd", "-id", window, "-silent"], env=s.env, capture_output=True).stdout
            try:
                if shows(wt.Screenshot(data)):
                    return time.monotonic() - start
            except wt.Failure:  # not mapped yet, or a window Wine has not finished making
                # Or one Wine has replaced meanwhile: looked for again.
                window = None
        raise wt.Failure("no picture from %s in 30 s" % exe)
    finally:
        program.kill()
        program.wait()
        # Its window gone before the next start looks for one.
        while subprocess.run(["xdotool", "search", "--name", caption], env=s.env,
                             capture_output=True).returncode == 0:
            time.sleep(0.02)


class Counters:
    def __init__(self, path):
        self.path = path

    def read(self):
        return wt.read_counters(self.path)


def measure(s, counters, seconds):
    """The tick rate from the loop's own count (a line through the moments
    the count changed, each known to within one poll), the presents a
    second, and each process's share of a core."""
    pids = {"program": s.program.pid, "wineserver": s.server.pid, "Xvfb": s.xvfb.pid}
    cpu_before = {name: cpu_seconds(pid) for name, pid in pids.items()}
    start = time.monotonic()
    ticks0, presents0 = counters.read()
    changes, last, last_at = [], ticks0, start
    while time.monotonic() - start < seconds:
        time.sleep(0.005)
        now = time.monotonic()
        ticks, presents = counters.read()
        if ticks != last:
            changes.append(((last_at + now) / 2, ticks))
        last, last_at = ticks, now
    span = time.monotonic() - start
    cpu = {name: (cpu_seconds(pid) - cpu_before[name]) / span * 100 for name, pid in pids.items()}
    if len(changes) >= 2:
        n = len(changes)
        mt = sum(t for t, _ in changes) / n
        mc = sum(c for _, c in changes) / n
        rate = sum((t - mt) * (c - mc) for t, c in changes) / sum((t - mt) ** 2 for t, _ in changes)
    else:
        rate = float("nan")
    return {"rate": rate, "ticks": last - ticks0, "presents": (presents - presents0) / span, "cpu": cpu,
            "span": span}


def idle_spans(s, spans, seconds):
    """Each program's share of a core, and the wineserver's, over `spans`
    spans of `seconds` at one tick a second, a start of each in turn."""
    shares = {"quilmorant.exe": [], "reference": []}
    for _ in range(spans):
        for name in shares:
            if name == "quilmorant.exe":
                s.start()
                program = s.program
            else:
                program = subprocess.Popen([wine_test.WINE, REFERENCE, "--tick"], env=s.env,
                                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL)
            try:
                time.sleep(3)  # past the start and the program's loading
                before = (cpu_seconds(program.pid), cpu_seconds(s.server.pid), time.monotonic())
                time.sleep(seconds)
                span = time.monotonic() - before[2]
                shares[name].append(((cpu_seconds(program.pid) - before[0]) / span * 100,
                                     (cpu_seconds(s.server.pid) - before[1]) / span * 100))
                print("%-15s %8.3f %% program %8.3f %% wineserver" % ((name,) + shares[name][-1]), flush=True)
            finally:
                program.kill()
                program.wait()
    print()
    print("one tick a second, %d spans of %.0f s each; load %s" % (
        spans, seconds, " ".join(open("/proc/loadavg").read().split()[:3])))
    for name, rows in shares.items():
        print("%-15s program median %.3f %% (%.3f .. %.3f), wineserver median %.3f %%" % (
            name, statistics.median(r[0] for r in rows), min(r[0] for r in rows), max(r[0] for r in rows),
            statistics.median(r[1] for r in rows)))
    print("Target: the program under 0.2 % of a core.")


def main():
    for exe in (PROGRAM, REFERENCE):
        if not os.path.exists(exe):
            sys.exit("no %s: build it with tools/run-windows-bench.sh" % exe)
    args = argparse.Namespace(records=OPT.records, prefix=os.path.abspath(os.path.join(OPT.build, "wine-prefix")),
                              program=PROGRAM,
                              probe=None, icons=None, installer=None)
    wine_test.case_prefix(args)
    s = wine_test.WineSession(args)
    scratch = tempfile.mkdtemp(prefix="wine-bench-")
    try:
        if OPT.idle:
            idle_spans(s, OPT.idle, OPT.seconds)
            return
        starts = {"quilmorant.exe": [], "reference": []}
        for _ in range(OPT.starts):
            starts["quilmorant.exe"].append(time_to_picture(s, PROGRAM, "^Quilmorant In 3Lifts", a_frame))
            starts["reference"].append(time_to_picture(s, REFERENCE, "^Reference window$", stripes))

        if OPT.starts_only:
            report(starts, [])
            return
        path = os.path.join(scratch, "counters")
        s.env["QUILMORANT_COUNTERS"] = "Z:" + path.replace("/", "\\")
        s.start()
        counters = Counters(path)
        time.sleep(1.5)  # past loading and the first tick
        paces = [("1 s", None, 1_000_001, 2 * OPT.seconds)]
        for name, inner in (("14.1 ms", (148, 349)), ("3 ms", (74, 150)), ("full speed", (0, 0))):
            paces.append((name, inner, pause_us(*inner), OPT.seconds))
        results = []
        for name, inner, pause, seconds in paces:
            if inner is not None:
                s.move(inner[0] + 2, inner[1] + 2)
                time.sleep(1.0)
            results.append((name, pause, measure(s, counters, seconds)))
        s.stop()
    finally:
        s.close()
        subprocess.run(["rm", "-rf", scratch])
    report(starts, results)


def report(starts, results):
    print("Wine %s, on Xvfb with openbox; load %s" % (
        subprocess.run([wine_test.WINE, "--version"], capture_output=True, text=True).stdout.strip(),
        " ".join(open("/proc/loadavg").read().split()[:3])))
    print()
    print("%-26s %16s %16s" % ("", "quilmorant.exe", "bare window"))
    print("%-26s %13.0f KiB %13.0f KiB" % ("size", os.path.getsize(PROGRAM) / 1024, os.path.getsize(REFERENCE) / 1024))
    print("%-26s %s" % ("imports, quilmorant.exe", ", ".join(imports(PROGRAM))))
    print("%-26s %s" % ("imports, bare window", ", ".join(imports(REFERENCE))))
    # On a busy machine the medians scatter by hundreds of milliseconds from
    # run to run; the fastest start of each is the steadier comparison.
    for what, pick in (("median", statistics.median), ("fastest", min)):
        ours, ref = pick(starts["quilmorant.exe"]), pick(starts["reference"])
        print("%-26s %13.0f ms %13.0f ms   (%+.0f %%; target +20 %% at most)" % (
            "first picture, " + what, ours * 1000, ref * 1000, (ours / ref - 1) * 100))
    # Each start beside the reference's taken right after it: the load that
    # drifts over a run weighs on both alike.
    paired = statistics.median(ours / ref for ours, ref in zip(starts["quilmorant.exe"], starts["reference"]))
    print("%-26s %16s %16s   (%+.0f %%)" % ("first picture, paired", "", "", (paired - 1) * 100))
    print("%-26s %s" % ("starts, quilmorant.exe", " ".join("%.0f" % (t * 1000) for t in sorted(starts["quilmorant.exe"]))))
    print("%-26s %s" % ("starts, bare window", " ".join("%.0f" % (t * 1000) for t in sorted(starts["reference"]))))
    print("%-26s %13.0f ms %13.0f ms   (%d starts of each, taken in turn)" % (
        "first picture, slowest", max(starts["quilmorant.exe"]) * 1000, max(starts["reference"]) * 1000,
        len(starts["reference"])))
    if not results:
        return
    print()
    print("%-11s %9s %12s %12s %8s %9s %9s %11s %6s" % (
        "pace", "pause", "asked /s", "measured /s", "error", "presents", "program", "wineserver", "Xvfb"))
    for name, pause, r in results:
        asked = 1e6 / pause
        error = (r["rate"] / asked - 1) * 100
        print("%-11s %7d us %12.3f %12.3f %+7.3f%% %8.1f/s %8.3f%% %10.3f%% %5.2f%%" % (
            name, pause, asked, r["rate"], error, r["presents"], r["cpu"]["program"], r["cpu"]["wineserver"],
            r["cpu"]["Xvfb"]))
    print()
    print("Targets: the .exe under 1 MiB importing only DLLs every Windows has; the pace within 0.5 % at 1 s,")
    print("14.1 ms and 3 ms; the program under 0.2 % of a core at one frame a second and under 3 % at full speed.")


if __name__ == "__main__":
    main()

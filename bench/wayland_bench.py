#!/usr/bin/env python3
"""The real program on a headless sway: first frame after exec, peak resident
memory, processor time of the program and of sway, and presents a second,
at one frame a second and at full speed (the pointer at the picture's
top-left corner, a pause of one microsecond).

  wayland_bench.py BUILD_DIR RECORDS_DIR [--seconds S]

The first frame is the first commit of a buffer, from the client's own
protocol log (WAYLAND_DEBUG=client), in a run of its own; the compositor
shows it at its next refresh. Presents are counted the same way. Memory and
processor time come from runs without the log.
"""

import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import wayland_test as wt  # noqa: E402


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_rss_mib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


class Args:
    pass


def session(build, records):
    a = Args()
    a.binary = os.path.join(build, "quilmorant")
    a.records = records
    a.driver = os.path.join(build, "tests", "wayland_input_driver")
    return wt.Session(a)


def logged_run(build, records, seconds, full_speed):
    """First commit after exec (ms) and commits a second, from the protocol log."""
    s = session(build, records)
    try:
        env = dict(s.sway.env, WAYLAND_DEBUG="client")
        log_path = os.path.join(s.sway.dir, "protocol.log")
        with open(log_path, "w") as log:
            exec_at = time.time()
            s.program = subprocess.Popen([os.path.join(build, "quilmorant")], env=env, stderr=log)
            s.view = wt.wait_for(s.view_or_end, 10, "the window")
            rect, inner = s.view["rect"], s.view["window_rect"]
            s.origin = (rect["x"] + inner["x"], rect["y"] + inner["y"])
            time.sleep(1.2)  # start-up sets the pace at the first tick
            if full_speed:
                s.move(3, 3)  # the virtual pointer lands half a pixel up-left: (2.5, 2.5)
            time.sleep(1.5)
            counted_from = time.time()
            time.sleep(seconds)
            counted_to = time.time()
        text = open(log_path).read()
    finally:
        s.close()
    # libwayland stamps each line with the wall clock's microseconds,
    # truncated to 32 bits, printed as milliseconds.
    wrap = 2 ** 32 / 1000.0

    def stamp(t):
        return (t * 1e6) % 2 ** 32 / 1000.0

    attach = [float(m.group(1)) for m in re.finditer(r"^\[\s*(\d+\.\d+)\]\s+->\s+wl_surface@3\.attach", text, re.M)]
    first_ms = (attach[0] - stamp(exec_at)) % wrap if attach else None
    lo, hi = stamp(counted_from), stamp(counted_to)
    in_window = [a for a in attach if lo <= a <= hi]
    return first_ms, len(in_window) / seconds


def measured_run(build, records, seconds, full_speed):
    s = session(build, records)
    try:
        exec_at = time.monotonic()
        s.start()
        window_ms = (time.monotonic() - exec_at) * 1000
        time.sleep(1.2)  # start-up sets the pace at the first tick
        if full_speed:
            s.move(3, 3)  # the virtual pointer lands half a pixel up-left: (2.5, 2.5)
        time.sleep(1.5)
        p0, c0, t0 = cpu_seconds(s.program.pid), cpu_seconds(s.sway.process.pid), time.monotonic()
        time.sleep(seconds)
        p1, c1, t1 = cpu_seconds(s.program.pid), cpu_seconds(s.sway.process.pid), time.monotonic()
        rss = peak_rss_mib(s.program.pid)
        check_alive = s.program.poll() is None
    finally:
        s.close()
    span = t1 - t0
    return {"window_ms": window_ms, "program_cpu": (p1 - p0) / span * 100, "sway_cpu": (c1 - c0) / span * 100,
            "rss": rss, "alive": check_alive}


def pause_run(build, records):
    """The sleep benchmark (bench/pause_bench.cpp) on the headless sway: how
    late the Wayland platform wakes from its waits."""
    s = session(build, records)
    try:
        run = subprocess.run([os.path.join(build, "pause_bench")], env=s.sway.env, capture_output=True, text=True,
                             timeout=300)
    finally:
        s.close()
    if run.returncode != 0:
        raise SystemExit("pause_bench failed: %s" % run.stderr)
    return run.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("records")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--pause", action="store_true", help="run only the sleep benchmark, on the headless sway")
    args = parser.parse_args()
    if args.pause:
        sys.stdout.write(pause_run(args.build, args.records))
        return
    print("| pace | first frame committed (ms after exec) | window in sway's tree (ms) | presents per s "
          "| program CPU (% of a core) | sway CPU (% of a core) | peak RSS (MiB) |")
    print("|---|---|---|---|---|---|---|")
    for name, full in (("1 frame/s", False), ("full speed", True)):
        first_ms, presents = logged_run(args.build, args.records, min(args.seconds, 5), full)
        m = measured_run(args.build, args.records, args.seconds, full)
        print("| %s | %.0f | %.0f | %.1f | %.2f | %.2f | %.1f |" % (
            name, first_ms if first_ms is not None else float("nan"), m["window_ms"], presents,
            m["program_cpu"], m["sway_cpu"], m["rss"]))
        sys.stdout.flush()


if __name__ == "__main__":
    main()

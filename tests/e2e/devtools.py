"""Debian's Chromium, headless, driven over the DevTools protocol.

A browser of its own for each use: started as an unprivileged user (nobody,
when run as root) with a private home and profile, sandboxed, and never
anything downloaded. One page target is attached; events it sends are kept
until asked for. Screenshots are PNGs, decoded here with zlib alone.
"""

import base64
import json
import os
import pwd
import shutil
import struct
import subprocess
import tempfile
import time
import zlib

import websocket

NOBODY = "nobody"


class DevToolsError(Exception):
    pass


class Browser:
    def __init__(self, window=(800, 600), extra_args=()):
        self.dir = tempfile.mkdtemp(prefix="quilmorant-chromium-")
        os.chmod(self.dir, 0o755)
        self.log = open(os.path.join(self.dir, "chromium.log"), "w+b")
        as_root = os.geteuid() == 0
        if as_root:
            user = pwd.getpwnam(NOBODY)
            os.chown(self.dir, user.pw_uid, user.pw_gid)
        profile = os.path.join(self.dir, "profile")
        command = ["chromium", "--headless=new", "--remote-debugging-port=0", "--user-data-dir=" + profile,
                   "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", "--disable-default-apps",
                   "--password-store=basic", "--use-mock-keychain", "--mute-audio",
                   "--window-size=%d,%d" % window, *extra_args, "about:blank"]
        env = {"HOME": self.dir, "PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "TMPDIR": self.dir}
        if as_root:
            command = ["setpriv", "--reuid=" + NOBODY, "--regid=nogroup", "--clear-groups", "--"] + command
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        port_file = os.path.join(profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while not os.path.exists(port_file) or len(open(port_file).read().split("\n")) < 2:
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.close()
                raise DevToolsError("Chromium did not start: %s" % self.output()[-3000:])
            time.sleep(0.05)
        port, path = open(port_file).read().split("\n")[:2]
        self.ws = websocket.create_connection("ws://127.0.0.1:%s%s" % (port, path), timeout=60,
                                              suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.session = None
        targets = self.call("Target.getTargets")["targetInfos"]
        page = [t for t in targets if t["type"] == "page"][0]
        self.target = page["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=self.target, flatten=True)["sessionId"]

    def output(self):
        """What Chromium wrote, less its complaints that there is no D-Bus."""
        self.log.seek(0)
        lines = self.log.read().decode(errors="replace").splitlines()
        return "\n".join(line for line in lines if "dbus" not in line and "DBus" not in line)

    def pids(self):
        """Every process of this browser: its session."""
        found = []
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    if os.getsid(int(entry)) == self.process.pid:
                        found.append(int(entry))
                except OSError:
                    pass
        return found

    def call(self, method, session=True, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session and self.session:
            message["sessionId"] = self.session
        self.ws.send(json.dumps(message))
        while True:
            reply = json.loads(self.ws.recv())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise DevToolsError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)

    def wait_event(self, method, seconds=10):
        deadline = time.monotonic() + seconds
        while True:
            for i, event in enumerate(self.events):
                if event["method"] == method:
                    return self.events.pop(i)["params"]
            if time.monotonic() > deadline:
                raise DevToolsError("no %s in %.0f s" % (method, seconds))
            self.ws.settimeout(max(0.01, deadline - time.monotonic()))
            try:
                reply = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                continue
            finally:
                self.ws.settimeout(60)
            if "method" in reply:
                self.events.append(reply)

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page (awaited when it is a promise)."""
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise DevToolsError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def screenshot(self, clip, beyond_viewport=False):
        """The page's pixels within `clip` (x, y, width, height in CSS
        pixels), at the device pixel ratio: exact, as PNG."""
        x, y, w, h = clip
        data = self.call("Page.captureScreenshot", format="png", optimizeForSpeed=True,
                         captureBeyondViewport=beyond_viewport,
                         clip={"x": x, "y": y, "width": w, "height": h, "scale": 1})["data"]
        return Png(base64.b64decode(data))

    def close(self):
        try:
            if getattr(self, "ws", None):
                try:
                    self.call("Browser.close", session=False)
                except Exception:
                    pass
                self.ws.close()
            if self.process.poll() is None:
                try:
                    self.process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    os.killpg(self.process.pid, 9)
                    self.process.wait()
        finally:
            self.log.close()
            shutil.rmtree(self.dir, ignore_errors=True)


class Png:
    """An 8-bit RGB or RGBA PNG, unfiltered into rows of (r, g, b) bytes."""

    def __init__(self, data):
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise DevToolsError("not a PNG")
        at, idat = 8, []
        while at < len(data):
            length, kind = struct.unpack(">I4s", data[at:at + 8])
            body = data[at + 8:at + 8 + length]
            if kind == b"IHDR":
                self.width, self.height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
                if depth != 8 or colour not in (2, 6) or interlace:
                    raise DevToolsError("PNG of depth %d, colour type %d, interlace %d" % (depth, colour, interlace))
                self.channels = 3 if colour == 2 else 4
            elif kind == b"IDAT":
                idat.append(body)
            at += 12 + length
        raw = zlib.decompress(b"".join(idat))
        n, stride = self.channels, self.width * self.channels
        rows, previous = [], bytes(stride)
        for y in range(self.height):
            start = y * (stride + 1)
            kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
            if kind == 1:
                for i in range(n, stride):
                    line[i] = (line[i] + line[i - n]) & 0xFF
            elif kind == 2:
                line = bytearray((a + b) & 0xFF for a, b in zip(line, previous))
            elif kind == 3:
                for i in range(stride):
                    line[i] = (line[i] + ((line[i - n] if i >= n else 0) + previous[i]) // 2) & 0xFF
            elif kind == 4:
                for i in range(stride):
                    a = line[i - n] if i >= n else 0
                    b, c = previous[i], previous[i - n] if i >= n else 0
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
            previous = bytes(line)
            rows.append(previous)
        self.rows = rows

    def rgb(self, x, y):
        i = x * self.channels
        return tuple(self.rows[y][i:i + 3])

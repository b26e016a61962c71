#!/usr/bin/env python3
"""What a person installs: the command line, the desktop entry, the icons,
an install into a scratch prefix. (package_test.py takes the Debian package.)

  install_test.py BUILD_DIR SOURCE_DIR
"""

import gzip
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

BUILD, SOURCE = sys.argv[1], sys.argv[2]
BINARY = os.path.join(BUILD, "quilmorant")
SIZES = (16, 24, 32, 48, 64, 128, 256)
WINDOW_ICON_SIZES = (16, 24, 32, 48, 64)


def png_chunks(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG"
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def png_size(path):
    kind, header = next(png_chunks(path))
    assert kind == b"IHDR", path + " has no IHDR first"
    return struct.unpack(">II", header[:8])


def png_rgba(path):
    """The pixels of an 8-bit RGBA PNG without interlace, as bytes R G B A."""
    chunks = list(png_chunks(path))
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    assert (depth, colour, interlace) == (8, 6, 0), path + ": not 8-bit RGBA without interlace"
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    stride, rows, previous = width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - 4] if i >= 4 else 0
            b, c = previous[i], previous[i - 4] if i >= 4 else 0
            if kind == 1:
                row[i] = (row[i] + a) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + b) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(row))
        previous = row
    return b"".join(rows)


class CommandLine(unittest.TestCase):
    def run_binary(self, *args):
        return subprocess.run([BINARY, *args], capture_output=True, text=True, timeout=10,
                              env={k: v for k, v in os.environ.items() if k != "DISPLAY"})

    def test_help_lists_keys_and_pointer(self):
        run = self.run_binary("--help")
        self.assertEqual(run.returncode, 0)
        self.assertEqual(run.stderr, "")
        for words in ("usage: quilmorant", "run backward", "run forward", "space", "Esc", "click",
                      "double-click", "mouse-drive"):
            self.assertIn(words, run.stdout)

    def test_version(self):
        run = self.run_binary("--version")
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, "quilmorant 1.0.0\n", ""))

    def test_anything_else_is_a_one_line_usage_error(self):
        for args in (["-h"], ["--helpme"], ["file.txt"], ["--help", "--version"], ["--version", "x"], [""]):
            run = self.run_binary(*args)
            self.assertEqual(run.returncode, 2, args)
            self.assertEqual(run.stdout, "", args)
            self.assertEqual(run.stderr.count("\n"), 1, args)
            self.assertTrue(run.stderr.startswith("quilmorant: unexpected argument"), run.stderr)
            self.assertIn("usage: quilmorant [--scale N | --help | --version]", run.stderr)


class Install(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.prefix = cls.scratch.name
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix], check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_desktop_entry_validates(self):
        if shutil.which("desktop-file-validate") is None:
            self.fail("desktop-file-validate is missing (Debian desktop-file-utils)")
        run = subprocess.run(["desktop-file-validate", os.path.join(SOURCE, "desktop", "quilmorant.desktop")],
                             capture_output=True, text=True)
        self.assertEqual((run.returncode, run.stdout + run.stderr), (0, ""))

    def test_install_puts_every_file_in_its_place(self):
        prefix = self.prefix
        expected = {"bin/quilmorant", "share/applications/quilmorant.desktop", "share/man/man1/quilmorant.1.gz",
                    "share/metainfo/io.github.quilmorant.quilmorant.metainfo.xml",
                    "share/doc/quilmorant/copyright", "share/doc/quilmorant/changelog.gz",
                    "share/icons/hicolor/scalable/apps/quilmorant.svg"}
        expected |= {"share/icons/hicolor/%dx%d/apps/quilmorant.png" % (s, s) for s in SIZES}
        found = {os.path.relpath(os.path.join(d, f), prefix) for d, _, files in os.walk(prefix) for f in files}
        self.assertEqual(found, expected)
        self.assertTrue(os.access(os.path.join(prefix, "bin/quilmorant"), os.X_OK))
        for s in SIZES:
            self.assertEqual(png_size(os.path.join(prefix, "share/icons/hicolor/%dx%d/apps/quilmorant.png"
                                                   % (s, s))), (s, s))
        with gzip.open(os.path.join(prefix, "share/man/man1/quilmorant.1.gz"), "rt") as f:
            page = f.read()
        self.assertIn("quilmorant 1.0.0", page)
        for words in ("Run backward", "Run forward", "mouse-drive", "double-click", "Esc"):
            self.assertIn(words, page)

    def test_the_desktop_entrys_exec_line_starts_the_installed_program(self):
        with open(os.path.join(self.prefix, "share/applications/quilmorant.desktop")) as f:
            exec_line = [line[5:].strip() for line in f if line.startswith("Exec=")][0]
        env = dict(os.environ, PATH=os.path.join(self.prefix, "bin") + os.pathsep + os.environ["PATH"])
        # Run as written, on a private X server, from another folder; still
        # running after three seconds (timeout's 124) means it started.
        run = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 640x480x24 -nolisten tcp",
                              "timeout", "3", "sh", "-c", exec_line],
                             env=env, cwd=tempfile.gettempdir(), capture_output=True, text=True, timeout=30)
        self.assertEqual(run.returncode, 124, run.stderr)
        self.assertEqual(run.stderr, "")

    def test_copyright_and_changelog_say_the_licence_and_the_version(self):
        with open(os.path.join(self.prefix, "share/doc/quilmorant/copyright")) as f:
            copyright_file = f.read()
        self.assertTrue(copyright_file.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("Copyright: 2026 the Quilmorant developers\nLicense: MIT\n", copyright_file)
        with open(os.path.join(SOURCE, "LICENSE")) as f:
            licence = f.read().split("\n\n", 2)[2].strip()
        licence_paragraph = copyright_file.split("\n\nLicense: MIT\n", 1)[1]
        self.assertEqual(licence_paragraph.rstrip("\n").replace("\n .\n", "\n\n").replace("\n ", "\n")[1:],
                         licence)
        with gzip.open(os.path.join(self.prefix, "share/doc/quilmorant/changelog.gz"), "rt") as f:
            self.assertTrue(f.readline().startswith("quilmorant (1.0.0) "))

    # The window shows the same drawings as the themed icons, and in straight
    # alpha as the PNGs keep it.
    def test_window_icons_are_the_themed_icons_pixels(self):
        for size in WINDOW_ICON_SIZES:
            themed = png_rgba(os.path.join(self.prefix, "share/icons/hicolor/%dx%d/apps/quilmorant.png"
                                           % (size, size)))
            with open(os.path.join(SOURCE, "desktop/icons/window-%d.argb" % size), "rb") as f:
                argb = f.read()
            rgba = bytes(argb[i + k] for i in range(0, len(argb), 4) for k in (1, 2, 3, 0))
            self.assertEqual(rgba, themed, "%d px" % size)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])

#!/usr/bin/env python3
"""Seeds for the XSETTINGS fuzzer, written into FOLDER: whole blobs in both
byte orders with a setting of each type, the same blobs cut short, a count
that claims more settings than there are, an unknown type, and a few
RESOURCE_MANAGER texts (the fuzzer reads every input both ways).

  xsettings_seeds.py FOLDER
"""

import os
import struct
import sys


def blob(order, settings, count=None):
    """An _XSETTINGS_SETTINGS blob; order '<' (LSBFirst) or '>' (MSBFirst)."""
    def padded(data):
        return data + b"\0" * (-len(data) % 4)

    out = struct.pack(order + "B3xII", 0 if order == "<" else 1, 7, len(settings) if count is None else count)
    for kind, name, value in settings:
        out += struct.pack(order + "BxH", kind, len(name)) + padded(name) + struct.pack(order + "I", 3)
        if kind == 0:
            out += struct.pack(order + "i", value)
        elif kind == 1:
            out += struct.pack(order + "I", len(value)) + padded(value)
        elif kind == 2:
            out += struct.pack(order + "4H", *value)
        else:
            out += value
    return out


EVERY_TYPE = [(0, b"Gdk/WindowScalingFactor", 2), (0, b"Xft/DPI", 196608), (1, b"Net/ThemeName", b"Adwaita"),
              (2, b"Gtk/Colour", (0x1234, 0x5678, 0x9abc, 0xffff)), (1, b"Abcd", b"")]


def seeds():
    for name, order in (("lsb", "<"), ("msb", ">")):
        whole = blob(order, EVERY_TYPE)
        yield name + "-every-type", whole
        yield name + "-dpi-only", blob(order, [(0, b"Xft/DPI", 147456)])
        yield name + "-header-cut", whole[:7]
        yield name + "-name-cut", whole[:20]
        yield name + "-string-cut", whole[:len(blob(order, EVERY_TYPE[:2])) + 20]
        yield name + "-one-byte-short", whole[:-1]
        yield name + "-count-too-high", blob(order, EVERY_TYPE[:2], count=3)
        yield name + "-unknown-type", blob(order, [(3, b"Odd", b"\1\2\3\4")] + EVERY_TYPE[:1])
    yield "resources", b"Xft.dpi:\t192\nXft.antialias:\t1\n! a comment\n"
    yield "resources-joined", b"*background: grey\nXft.\\\ndpi: 144\n"
    yield "resources-not-a-number", b"Xft.dpi: 192dpi\n"


if __name__ == "__main__":
    for name, data in seeds():
        with open(os.path.join(sys.argv[1], name), "wb") as f:
            f.write(data)

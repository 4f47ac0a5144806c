#!/usr/bin/env python3
"""Writes mixed_job.mea: one record of every type of the instrument's binary
record file. The same records are listed in tests/core/mixed_job.h, and a
test checks that both give the same bytes.

Layout (little-endian): byte 0 file kind; records back to back. Record:
0 type, 1 name (9 bytes), 10 code (10 bytes), 20 float32 height, then
types 1/4/8 (56 bytes): 24/32/40 float64 N/E/Z;
types 2/5 (40 bytes): 24 int32 vertical, 28 int32 horizontal (arc-seconds);
types 3/6/7 (56 bytes): as 2/5, and 40 float64 slope distance.
Unused bytes are 0xA5.
"""
import struct
import sys


def text(value, width):
    return value.ljust(width, b"\0")[:width]


def coordinates(kind, name, code, height, n, e, z):
    head = bytes([kind]) + text(name, 9) + text(code, 10) + struct.pack("<f", height)
    return head + struct.pack("<ddd", n, e, z) + b"\xA5" * 8


def angles(kind, name, code, height, horizontal, vertical, slope=None):
    head = bytes([kind]) + text(name, 9) + text(code, 10) + struct.pack("<f", height)
    body = struct.pack("<ii", vertical, horizontal) + b"\xA5" * 8
    if kind in (3, 6, 7):
        body += struct.pack("<d", slope) + b"\xA5" * 8
    return head + body


RECORDS = [
    coordinates(1, b"P1", b"", 1.5, 1000.0, 2000.0, 50.0),
    coordinates(4, b"P2", b"BS", 1.6, 1100.25, 2050.5, -12.5),
    angles(2, b"P3", b"", 1.7, 445530, 324000),
    angles(3, b"P4", b"TREE", 1.6, 123, 330000, 25.123),
    angles(5, b"P5", b"FENCE", 0.0, 0, 0),
    angles(6, b"P6", b"OLD WALL", 2.0, 1295999, 298800, 100.0),
    angles(7, b"PT-123456", b"ABCDEFGHIJ", 1.25, 3723, -3723, 1234.5678),
    coordinates(8, "测点8".encode("gbk"), b"WALL", 1.6, 1200.0, 2100.5, 51.0),
]

if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "mixed_job.mea"
    with open(out, "wb") as f:
        f.write(bytes([1]) + b"".join(RECORDS))

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""make_ico.py PNG ICO: wraps a PNG image as a one-image Windows icon.

The icon format may hold the PNG bytes as they are (Windows Vista and later,
and Wine, read such entries), so the program's one picture stays the source.
"""
import struct
import sys


def main(src: str, dst: str) -> None:
    data = open(src, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"make_ico: {src} is no PNG image")
    width, height = struct.unpack(">II", data[16:24])
    if not (0 < width <= 256 and 0 < height <= 256):
        sys.exit(f"make_ico: {src} is {width}x{height}; an icon is at most 256x256")
    # Header: reserved, type 1 (icon), one image; then the directory entry,
    # where 0 stands for 256. Colour count 0, 1 plane, 32 bits per pixel.
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), 6 + 16)
    with open(dst, "wb") as out:
        out.write(header + entry + data)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: make_ico.py PNG ICO")
    main(sys.argv[1], sys.argv[2])

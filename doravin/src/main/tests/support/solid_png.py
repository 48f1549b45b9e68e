#!/usr/bin/python3
"""Writes pictures of one colour each as PNG files, for servers of the tests to serve.

    solid_png.py FILE RRGGBB [FILE RRGGBB ...]

Every picture is 64 x 64 pixels, 8-bit RGB, of the given colour.
"""
import struct
import sys
import zlib

SIZE = 64


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def main():
    arguments = sys.argv[1:]
    if not arguments or len(arguments) % 2 != 0:
        sys.exit(__doc__)
    for path, color in zip(arguments[0::2], arguments[1::2]):
        pixel = bytes.fromhex(color)
        rows = b"".join(b"\0" + pixel * SIZE for _ in range(SIZE))
        header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Decodes an 8-bit grey PNG (as "lcdpanel shot" writes it) with zlib and
struct alone: prints "WIDTH HEIGHT", then one line per row of the pixels'
grey values in hex. Chunks are checked by their CRC; only filter type 0
(none) is accepted, the one the panel's writer uses. Exit 1 on anything else."""
import struct
import sys
import zlib


def fail(why):
    sys.stderr.write("png_grey: %s\n" % why)
    sys.exit(1)


def main():
    data = open(sys.argv[1], "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("no PNG signature")
    at = 8
    head = None
    packed = b""
    ended = False
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if len(body) != length or zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            fail("chunk %r damaged" % kind)
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            packed += body
        elif kind == b"IEND":
            ended = True
            break
        at += 12 + length
    if head is None or not ended:
        fail("no IHDR or no IEND")
    width, height, depth, colour, method, filtering, interlace = head
    if (depth, colour, method, filtering, interlace) != (8, 0, 0, 0, 0):
        fail("not 8-bit grey without interlace")
    raw = zlib.decompress(packed)
    if len(raw) != (width + 1) * height:
        fail("%d bytes of pixels for %d x %d" % (len(raw), width, height))
    out = ["%d %d" % (width, height)]
    for y in range(height):
        row = raw[y * (width + 1):(y + 1) * (width + 1)]
        if row[0] != 0:
            fail("row %d has filter %d" % (y, row[0]))
        out.append(row[1:].hex())
    sys.stdout.write("\n".join(out) + "\n")


main()

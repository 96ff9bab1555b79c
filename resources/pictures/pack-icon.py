#!/usr/bin/env python3
"""Packs PNG pictures into one .ico, each kept as PNG: a frame of 32-bit
colour with alpha takes a fraction of the bytes it would as a bitmap, and
Windows has read PNG frames of every size since Vista.
  pack-icon.py OUT.ico FRAME.png..."""
import struct
import sys

out, frames = sys.argv[1], sys.argv[2:]
pictures = []
for name in frames:
    data = open(name, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"{name}: not a PNG")
    width, height = struct.unpack(">II", data[16:24])
    pictures.append((width, height, data))
offset = 6 + 16 * len(pictures)
head = struct.pack("<HHH", 0, 1, len(pictures))
for width, height, data in pictures:
    # 0 stands for 256 in the directory.
    head += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open(out, "wb") as f:
    f.write(head + b"".join(data for _, _, data in pictures))

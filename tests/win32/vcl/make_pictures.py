#!/usr/bin/python3
"""Tiny pictures for the form-layer tests: make_pictures.py OUTDIR."""
import struct
import sys
from PIL import Image

out = sys.argv[1]
# A baseline JPEG whose two halves the test tells apart.
banner = Image.new("RGB", (64, 20), (220, 40, 40))
banner.paste((40, 40, 220), (32, 0, 64, 20))
banner.save(f"{out}/test_banner.jpg", "JPEG", quality=95, progressive=False)


def icon(path, rgb):
    """A one-image 32x32 icon, 24-bit colour with an all-opaque mask, as the product's icons."""
    r, g, b = rgb
    xor = bytes([b, g, r]) * 32 * 32  # rows of 96 bytes, already 4-byte aligned
    mask = bytes(4 * 32)
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 24,
                                                           len(image), 22)
    with open(path, "wb") as f:
        f.write(directory + image)


icon(f"{out}/test_info.ico", (30, 160, 60))
icon(f"{out}/test_app.ico", (200, 200, 0))

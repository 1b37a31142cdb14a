#!/usr/bin/env python3
"""make_product.py DIR [FILES] [MEGABYTES] [noise]: writes a large generated product into DIR
(default 50 files, 200 MB in all) and DIR/manifest.txt naming each file under the default
installation folder. The bytes are half noise and half repeated text, so they compress about as
real programs do; with "noise" they are all noise (a disc image that does not compress)."""
import os
import random
import sys

FOLDER = "C:\\Program Files\\Vantorel\\Glimmerfold DEMO"


def main():
    if len(sys.argv) < 2:
        print("usage: make_product.py DIR [FILES] [MEGABYTES]", file=sys.stderr)
        sys.exit(2)
    out = sys.argv[1]
    files = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    total = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    noise = len(sys.argv) > 4 and sys.argv[4] == "noise"
    size = total * 1024 * 1024 // files
    os.makedirs(out, exist_ok=True)
    rnd = random.Random(1729)
    text = b"Glimmerfold DEMO by Vantorel: disc images, covers and burner settings. " * 64
    lines = []
    for i in range(files):
        name = "data%02d.bin" % i
        with open(os.path.join(out, name), "wb") as f:
            left = size
            while left > 0:
                chunk = rnd.randbytes(1 << 20) if noise else rnd.randbytes(2048) + text[: 2048]
                f.write(chunk[:left])
                left -= len(chunk)
        lines.append("%s\\%s\t%s\n" % (FOLDER, name, name))
    with open(os.path.join(out, "manifest.txt"), "w", newline="") as f:
        f.writelines(lines)
    print("make_product: %d files of %d bytes in %s" % (files, size, out))


if __name__ == "__main__":
    main()

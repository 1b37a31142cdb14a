#!/usr/bin/env python3
"""make_product.py DIR [FILES] [MEGABYTES] [noise|tree]: writes a large generated product into DIR
(default 50 files, 200 MB in all) and DIR/manifest.txt naming each file under the default
installation folder. The bytes are half noise and half repeated text, so they compress about as
real programs do; with "noise" they are all noise (a disc image that does not compress). With
"tree" the files lie in a game-like tree of folders (at most 64 files a folder, two levels) and
their sizes spread from a few hundred bytes to some sixteen times the mean."""
import os
import random
import sys

FOLDER = "C:\\Program Files\\Vantorel\\Glimmerfold DEMO"
TEXT = b"Glimmerfold DEMO by Vantorel: disc images, covers and burner settings. " * 64


def content(rnd, size, noise):
    out = []
    left = size
    while left > 0:
        chunk = rnd.randbytes(1 << 20) if noise else rnd.randbytes(2048) + TEXT[:2048]
        out.append(chunk[:left])
        left -= len(chunk)
    return b"".join(out)


def tree_sizes(rnd, files, total):
    # Log-uniform weights over a factor of 64, scaled to the total.
    weights = [2 ** rnd.uniform(0, 6) for _ in range(files)]
    scale = total / sum(weights)
    sizes = [max(1, int(w * scale)) for w in weights]
    sizes[-1] += total - sum(sizes)
    return sizes


def main():
    if len(sys.argv) < 2:
        print("usage: make_product.py DIR [FILES] [MEGABYTES] [noise|tree]", file=sys.stderr)
        sys.exit(2)
    out = sys.argv[1]
    files = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    total = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    kind = sys.argv[4] if len(sys.argv) > 4 else ""
    noise = kind == "noise"
    tree = kind == "tree"
    rnd = random.Random(1729)
    if tree:
        sizes = tree_sizes(rnd, files, total * 1024 * 1024)
    else:
        sizes = [total * 1024 * 1024 // files] * files
    os.makedirs(out, exist_ok=True)
    lines = []
    for i, size in enumerate(sizes):
        if tree:
            rel = "data\\%03d\\%02d\\file%05d.dat" % (i // 4096, i // 64 % 64, i)
        else:
            rel = "data%02d.bin" % i
        source = rel.replace("\\", "/")
        os.makedirs(os.path.join(out, os.path.dirname(source)) or out, exist_ok=True)
        with open(os.path.join(out, source), "wb") as f:
            f.write(content(rnd, size, noise))
        lines.append("%s\\%s\t%s\n" % (FOLDER, rel, source))
    with open(os.path.join(out, "manifest.txt"), "w", newline="") as f:
        f.writelines(lines)
    print("make_product: %d files, %d bytes in all, in %s" % (files, sum(sizes), out))


if __name__ == "__main__":
    main()

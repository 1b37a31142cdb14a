#!/usr/bin/env python3
"""make_huge.py --pack PACKER --stub extractor.exe --out DIR [--clean]: packs an installer of one
entry larger than 1 GB whose stream is stored (level 0, quick to pack), for the end-to-end run
that installs it: DIR/huge/big.bin (1100 MiB, made here), DIR/huge.exe and DIR/huge.txt (its
stored path). With --clean, removes all three again. The bytes differ in every 4 KiB piece, so a
piece written at the wrong place shows."""
import argparse
import os
import shutil
import struct
import subprocess
import sys

SIZE = 1100 * 1024 * 1024
STORED = "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Iso\\huge.iso"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--pack")
    p.add_argument("--stub")
    p.add_argument("--out", required=True)
    p.add_argument("--clean", action="store_true")
    a = p.parse_args()
    folder = os.path.join(a.out, "huge")
    if a.clean:
        shutil.rmtree(folder, ignore_errors=True)
        for name in ("huge.exe", "huge.txt"):
            if os.path.exists(os.path.join(a.out, name)):
                os.remove(os.path.join(a.out, name))
        return
    os.makedirs(folder, exist_ok=True)
    source = os.path.join(folder, "big.bin")
    piece = bytearray(b"Glimmerfold DEMO huge disc image. " * 121)[:4096]
    with open(source, "wb") as f:
        block = bytearray()
        for k in range(SIZE // 4096):
            struct.pack_into("<Q", piece, 0, k)
            block += piece
            if len(block) >= 64 << 20:
                f.write(block)
                block = bytearray()
        f.write(block)
    manifest = os.path.join(folder, "manifest.txt")
    with open(manifest, "w", encoding="utf-8") as f:
        f.write("%s\t%s\n" % (STORED, source))
    out = os.path.join(a.out, "huge.exe")
    run = subprocess.run([a.pack, "build", "--stub", a.stub, "--manifest", manifest, "--level", "0",
                          "--out", out + ".part"])
    if run.returncode != 0:
        print("make_huge: the packer failed (exit %d)" % run.returncode, file=sys.stderr)
        sys.exit(1)
    os.replace(out + ".part", out)
    with open(os.path.join(a.out, "huge.txt"), "w", encoding="utf-8") as f:
        f.write(STORED + "\n")


if __name__ == "__main__":
    main()

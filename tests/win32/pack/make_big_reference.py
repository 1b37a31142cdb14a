#!/usr/bin/env python3
"""make_big_reference.py PACK STUB DIR: the Linux packer's reference for the Windows packer's big
source. Writes DIR/disc.iso, a sparse file of 1100 MiB (above 1 GB, so the Windows packer must
stream it; sparse and level 0, so both packers take seconds) with a few marks in it, packs it with
PACK at level 0 under the name the Windows test stores it as, and keeps only the installer's size
and CRC-32 in DIR/linux.txt ("SIZE CRC32", decimal), not its gigabyte of bytes."""
import os
import subprocess
import sys
import zlib

SIZE = 1100 << 20
STORED = "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Iso\\disc.iso"


def main():
    pack, stub, out = sys.argv[1:4]
    os.makedirs(out, exist_ok=True)
    source = os.path.join(out, "disc.iso")
    with open(source, "wb") as f:
        f.truncate(SIZE)
        for at in (0, 333 << 20, 1000 << 20, SIZE - 16):
            f.seek(at)
            f.write(b"Glimmerfold DEMO")
    manifest = os.path.join(out, "linux.txt.manifest")
    with open(manifest, "w") as f:
        f.write("%s\tdisc.iso\n" % STORED)
    installer = os.path.join(out, "linux.exe")
    subprocess.run([pack, "build", "--stub", stub, "--manifest", manifest, "--out", installer,
                    "--level", "0", "--jobs", "4"], check=True, stdout=subprocess.DEVNULL)
    crc, size = 0, 0
    with open(installer, "rb") as f:
        while chunk := f.read(1 << 24):
            crc = zlib.crc32(chunk, crc)
            size += len(chunk)
    os.remove(installer)
    os.remove(manifest)
    with open(os.path.join(out, "linux.txt"), "w") as f:
        f.write("%d %d\n" % (size, crc))
    print("make_big_reference: %d bytes, CRC-32 %08X" % (size, crc))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Builds the installers the end-to-end scenarios run, from the native side.

make_installers.py --pack PACKER --stub extractor.exe --manifest manifest.txt --out DIR

DIR receives:
  bare.exe     the stub as built, no payload
  empty.exe    the stub with a valid trailer and no entries
  demo.exe     the demo product, packed by the packer
  corrupt.exe  demo.exe with one entry's compressed bytes damaged; corrupt.txt names its stored path
  cut.exe      demo.exe cut short in the middle of an entry, trailer kept; cut.txt names the
               stored paths of the entries lost
  signed.exe   demo.exe signed with osslsigncode by a throwaway self-signed certificate
               (signing/cert.pem, made here with openssl)
  nested.exe   signed.exe with a second signature nested in the same certificate table
  signed-stub.exe  the stub itself signed, which the packer must refuse
  grown.exe    signed.exe grown after signing as its signature allows: its certificate table (the
               certificate's length and the directory's size) takes in a crafted entry for
               C:\windows\cw_hidden.txt and a trailer at the file's end; the PE checksum made true
  demo-list.txt, signed-list.txt  what the packer lists of demo.exe and signed.exe
  start0.exe   demo.exe with a payload start of 0, inside the program image: damaged
  climbing.exe demo.exe whose second entry's stored path climbs out of the product folder with
               "..": climbing.txt holds the entry count, the climbed-to path, then the stored
               paths of the entries from the second on
  leftover.exe demo.exe counting one entry less than it holds: leftover.txt holds the count, then
               the stored path of the entry left over
  many.exe     the demo product and 6,000 small files under Data\\ (an extraction to kill)
  tree.exe     the demo product with a folder tree under the default folder (subfolders, accents):
               tree/manifest.txt (UTF-8) lists every entry with its source beside it
  segmented.exe  the demo product and segmented/big.iso (24 MB, which the packer writes as
               independently deflated segments with their table); segmented.txt names its stored
               path; segmented-damaged.exe the same with one segment's start in the table one byte
               off (a table that does not match its stream)
Exits non-zero with one line on the standard error when something is missing or malformed.
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from payload_layout import (  # noqa: E402
    HEADER, PATH, SIGNATURE, TRAILER, header, read_header, read_trailer, security_directory,
    trailer)
APP_FILES = ["Glimfold.exe", "glfBurner.exe", "Glimfold.ssk", "Gld.ico", "tray.bmp",
             "trayopen.bmp", "traysave.bmp", "trayfind.bmp", "guide-fr.pdf", "guide-en.pdf"]


def fail(message):
    print("make_installers: " + message, file=sys.stderr)
    sys.exit(1)


def write_atomically(path, data):
    part = path + ".part"
    with open(part, "wb") as f:
        f.write(data)
    os.replace(part, path)


def entries(image):
    """(header offset, stored path, compressed size) of every entry of a packed installer."""
    t = image[-TRAILER:]
    if t[0:14] != SIGNATURE:
        fail("the packed demo installer has no valid trailer")
    count, _, at = read_trailer(t)
    out = []
    for _ in range(max(count, 0)):
        h = image[at:at + HEADER]
        if len(h) < HEADER:
            fail("the packed demo installer ends inside an entry header")
        stored, size, _, _ = read_header(h)
        out.append((at, stored.decode("cp1252"), size))
        at += HEADER + size
    if at > len(image) - TRAILER:
        fail("the packed demo installer's entries run into its trailer")
    return out


def file_name(stored):
    return stored.replace(":", "\\").rsplit("\\", 1)[-1]


def run_tool(args):
    try:
        run = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    except FileNotFoundError:
        fail("%s is missing (scripts/setup.sh installs it)" % args[0])
    if run.returncode != 0:
        fail("%s failed: %s" % (" ".join(args[:2]), run.stdout.decode(errors="replace").strip()))


def sign(stub, demo, out):
    """Signs as a vendor would, after packing: a fresh key and certificate for each run."""
    folder = os.path.join(out, "signing")
    os.makedirs(folder, exist_ok=True)
    key, cert = os.path.join(folder, "key.pem"), os.path.join(folder, "cert.pem")
    run_tool(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "3",
              "-subj", "/CN=Vantorel test signing", "-keyout", key, "-out", cert])
    common = ["-certs", cert, "-key", key, "-n", "Glimmerfold DEMO"]
    for source, target, extra in ((demo, "signed.exe", []),
                                  (os.path.join(out, "signed.exe"), "nested.exe",
                                   ["-nest", "-h", "sha1"]),
                                  (stub, "signed-stub.exe", [])):
        path = os.path.join(out, target)
        if os.path.exists(path + ".part"):
            os.remove(path + ".part")
        run_tool(["osslsigncode", "sign"] + extra + common + ["-in", source, "-out", path + ".part"])
        os.replace(path + ".part", path)


def pe_checksum(data, checksum_at):
    """The PE checksum: 16-bit words summed with their carries folded, plus the size."""
    padded = bytes(data) + (b"\0" if len(data) % 2 else b"")
    total = 0
    for i, (word,) in enumerate(struct.iter_unpack("<H", padded)):
        if checksum_at <= 2 * i < checksum_at + 4:
            continue
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return ((total & 0xFFFF) + (total >> 16)) + len(data)


def grow(signed, out):
    """What can be added to a signed installer without its signature noticing: the table grows."""
    data = bytearray(open(signed, "rb").read())
    optional, directory, at, size = security_directory(data)
    if at + size != len(data):
        fail("signed.exe's certificate table does not end the file")
    content = b"Not from Vantorel.\r\n"
    stream = zlib.compress(content, 9)
    entry = header(b"C:\\windows\\cw_hidden.txt", len(stream), len(content), zlib.crc32(content))
    padding = (-(HEADER + len(stream) + TRAILER)) % 8  # the table stays a multiple of 8
    entry_at = len(data) + padding
    extra = bytes(padding) + entry + stream + trailer(1, entry_at)
    data += extra
    length, = struct.unpack_from("<I", data, at)  # the certificate's own length
    struct.pack_into("<I", data, at, length + len(extra))
    struct.pack_into("<I", data, directory + 4, size + len(extra))
    struct.pack_into("<I", data, optional + 64, 0)
    struct.pack_into("<I", data, optional + 64, pe_checksum(data, optional + 64))
    write_atomically(os.path.join(out, "grown.exe"), bytes(data))


def with_trailer(image, count=None, start=None):
    t = image[-TRAILER:]
    old_count, _, old_start = read_trailer(t)
    return image[:-TRAILER] + trailer(old_count if count is None else count,
                                      old_start if start is None else start)


def damaged_installers(image, found, out):
    """Installers the packer would refuse, made from the packed demo's bytes."""
    write_atomically(os.path.join(out, "start0.exe"), with_trailer(image, start=0))

    # Resolved by Windows, the path would land in the Windows folder.
    climbed = "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\..\\..\\..\\windows\\cw-climbed.dll"
    target = "C:\\windows\\cw-climbed.dll"
    at = found[1][0]
    field = climbed.encode("cp1252").ljust(PATH, b"\0")
    write_atomically(os.path.join(out, "climbing.exe"), image[:at] + field + image[at + PATH:])
    lost = "".join(e[1] + "\n" for e in found[1:])
    write_atomically(os.path.join(out, "climbing.txt"),
                     ("%d\n%s\n%s" % (len(found), target, lost)).encode("utf-8"))

    write_atomically(os.path.join(out, "leftover.exe"), with_trailer(image, count=len(found) - 1))
    write_atomically(os.path.join(out, "leftover.txt"),
                     ("%d\n%s\n" % (len(found) - 1, found[-1][1])).encode("utf-8"))


# The demo product's folder tree: (stored path below the default folder, content).
TREE = [("Docs\\readme.txt", b"Read me first.\r\n"),
        ("Docs\\Donn\u00e9es \u00e9t\u00e9\\notes d'\u00e9t\u00e9.txt", b"Summer notes.\r\n"),
        ("Docs\\Donn\u00e9es \u00e9t\u00e9\\Deep\\Deeper\\data.bin", bytes(range(256)) * 40),
        ("Iso\\disc.iso", b"ISO" * 3000),
        ("Shared\\lib\\core.dat", b"core" * 500)]
DEFAULT_FOLDER = "C:\\Program Files\\Vantorel\\Glimmerfold DEMO"


def demo_copies(demo_manifest, folder):
    """Copies every file of the demo manifest into FOLDER (made anew) and gives its manifest lines,
    each naming its copy there."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    demo_dir = os.path.dirname(os.path.abspath(demo_manifest))
    lines = []
    for line in open(demo_manifest, encoding="utf-8"):
        line = line.rstrip("\r\n")
        if not line or line.startswith("#") or "\t" not in line:
            continue
        stored, source = line.split("\t", 1)
        copy = os.path.basename(source)
        shutil.copyfile(os.path.join(demo_dir, source), os.path.join(folder, copy))
        lines.append(stored + "\t" + copy)
    return lines


def pack_folder(pack, stub, folder, lines, title, installer):
    """Writes FOLDER/manifest.txt (TITLE, then LINES, sources relative to FOLDER) and packs it
    into INSTALLER, which appears only whole."""
    manifest = os.path.join(folder, "manifest.txt")
    with open(manifest, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("# " + title + "\n" + "\n".join(lines) + "\n")
    run = subprocess.run([pack, "build", "--stub", stub, "--manifest", manifest,
                          "--out", installer + ".part"], cwd=folder)
    if run.returncode != 0:
        fail("the packer failed on %s (exit %d)" % (os.path.basename(installer), run.returncode))
    os.replace(installer + ".part", installer)


def pack_tree(pack, stub, demo_manifest, out):
    """tree.exe: every demo entry, then the tree, packed by the packer from tree/."""
    folder = os.path.join(out, "tree")
    lines = demo_copies(demo_manifest, folder)
    for i, (relative, content) in enumerate(TREE):
        source = "tree%d.bin" % i
        with open(os.path.join(folder, source), "wb") as f:
            f.write(content)
        lines.append(DEFAULT_FOLDER + "\\" + relative + "\t" + source)
    pack_folder(pack, stub, folder, lines, "The demo product with a folder tree",
                os.path.join(out, "tree.exe"))


MANY_FILES = 6000


def pack_many(pack, stub, demo_manifest, out, count=MANY_FILES, name="many"):
    """NAME.exe: every demo entry, then COUNT small files in Data\\NN\\ under the default folder:
    an installation that takes long enough to be killed in the middle of its extraction."""
    folder = os.path.join(out, name)
    lines = demo_copies(demo_manifest, folder)
    for i in range(count):
        source = "f%04d.bin" % i
        with open(os.path.join(folder, source), "wb") as f:
            f.write((b"%05d " % i) * (100 + i % 300))
        lines.append("%s\\Data\\%02d\\%s\t%s" % (DEFAULT_FOLDER, i // 100, source, source))
    pack_folder(pack, stub, folder, lines, "The demo product with many small files",
                os.path.join(out, name + ".exe"))


def pack_segmented(pack, stub, manifest, out):
    """segmented.exe, segmented-damaged.exe and segmented.txt (see above)."""
    folder = os.path.join(out, "segmented")
    os.makedirs(folder, exist_ok=True)
    source = os.path.join(folder, "big.iso")
    rnd = random.Random(14)
    text = b"Glimmerfold DEMO disc image, track %d. " * 50
    with open(source, "wb") as f:
        for k in range(24 * 256):  # 4 KiB pieces, half noise
            f.write(rnd.randbytes(2048) + (text % tuple([k] * 50))[:2048])
    stored = "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Iso\\big.iso"
    base = os.path.dirname(os.path.abspath(manifest))
    lines = []
    for line in open(manifest, encoding="utf-8-sig").read().splitlines():
        if line.strip() and not line.startswith("#"):
            path, src = line.split("\t", 1)
            lines.append("%s\t%s" % (path, os.path.join(base, src)))
    lines.append("%s\t%s" % (stored, source))
    listing = os.path.join(folder, "manifest.txt")
    with open(listing, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")
    installer = os.path.join(out, "segmented.exe")
    run = subprocess.run([pack, "build", "--stub", stub, "--manifest", listing,
                          "--out", installer + ".part"])
    if run.returncode != 0:
        fail("the packer failed on the segmented product (exit %d)" % run.returncode)
    os.replace(installer + ".part", installer)
    image = bytearray(open(installer, "rb").read())
    at = [e for e in entries(bytes(image)) if e[1] == stored][0][0]
    if image[at + 260:at + 264] != b"CWSG":
        fail("the packer wrote no segment table for big.iso")
    start, = struct.unpack_from("<I", image, at + 272 + 4)  # segment 2
    struct.pack_into("<I", image, at + 272 + 4, start + 1)
    write_atomically(os.path.join(out, "segmented-damaged.exe"), bytes(image))
    write_atomically(os.path.join(out, "segmented.txt"), (stored + "\n").encode("utf-8"))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--pack", required=True)
    p.add_argument("--stub", required=True)
    p.add_argument("--manifest", required=True)
    p.add_argument("--out", required=True)
    a = p.parse_args()
    for what, path in (("packer", a.pack), ("stub", a.stub), ("demo manifest", a.manifest)):
        if not os.path.isfile(path):
            fail("no %s at %s (build it first)" % (what, path))
    os.makedirs(a.out, exist_ok=True)

    stub = open(a.stub, "rb").read()
    shutil.copyfile(a.stub, os.path.join(a.out, "bare.exe"))
    write_atomically(os.path.join(a.out, "empty.exe"), stub + trailer(0, len(stub)))

    demo = os.path.join(a.out, "demo.exe")
    # The manifest names its files relative to its own folder.
    run = subprocess.run([a.pack, "build", "--stub", a.stub, "--manifest", a.manifest,
                          "--out", demo + ".part"], cwd=os.path.dirname(os.path.abspath(a.manifest)))
    if run.returncode != 0:
        fail("the packer failed (exit %d)" % run.returncode)
    os.replace(demo + ".part", demo)
    image = open(demo, "rb").read()
    found = entries(image)
    if not found:
        fail("the packed demo installer holds no entry")

    # Damage the largest product file in the middle of its compressed bytes.
    listed = [e for e in found if file_name(e[1]) in APP_FILES] or found
    at, stored, size = max(listed, key=lambda e: e[2])
    damaged = bytearray(image)
    damaged[at + HEADER + size // 2] ^= 0xFF
    write_atomically(os.path.join(a.out, "corrupt.exe"), bytes(damaged))
    write_atomically(os.path.join(a.out, "corrupt.txt"), (stored + "\n").encode("utf-8"))

    # Cut in the middle of the entry halfway through; the trailer still closes the file.
    k = len(found) // 2
    at, _, size = found[k]
    cut = image[:at + HEADER + size // 2] + image[-TRAILER:]
    write_atomically(os.path.join(a.out, "cut.exe"), cut)
    lost = "".join(e[1] + "\n" for e in found[k:])
    write_atomically(os.path.join(a.out, "cut.txt"), lost.encode("utf-8"))
    damaged_installers(image, found, a.out)
    pack_tree(a.pack, a.stub, a.manifest, a.out)
    pack_many(a.pack, a.stub, a.manifest, a.out)
    pack_segmented(a.pack, a.stub, a.manifest, a.out)
    sign(a.stub, demo, a.out)
    grow(os.path.join(a.out, "signed.exe"), a.out)
    # What the Linux packer lists, for the Windows packer to match.
    for name in ("demo", "signed"):
        listing = subprocess.run([a.pack, "list", os.path.join(a.out, name + ".exe")],
                                 stdout=subprocess.PIPE)
        if listing.returncode != 0:
            fail("the packer cannot list %s.exe" % name)
        write_atomically(os.path.join(a.out, name + "-list.txt"), listing.stdout)
    print("make_installers: %d entries; corrupted %s; cut at entry %d of %d"
          % (len(found), stored, k + 1, len(found)))


if __name__ == "__main__":
    main()

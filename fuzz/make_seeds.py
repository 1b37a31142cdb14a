#!/usr/bin/env python3
"""Writes the fuzzers' seed inputs: make_seeds.py OUT_DIR (one folder per fuzzer)."""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools"))
from payload_layout import header, trailer  # noqa: E402

out = sys.argv[1]


def stream_input(content, level=6, cut=0, extra=b""):
    c = zlib.compress(content, level)
    c = c[:len(c) - cut] + extra
    return struct.pack("<II", len(content), zlib.crc32(content)) + c


def signed(padding):
    """A small PE32 image, an empty payload, `padding` zero bytes and a certificate table."""
    image = program_image()
    body = bytes(image) + trailer(0, len(image)) + bytes(padding)
    table = struct.pack("<IHH", 64, 0x200, 2) + bytes(56)
    out = bytearray(body + table)
    struct.pack_into("<II", out, 0x98 + 96 + 32, len(body), len(table))
    return bytes(out)


def program_image():
    """A small PE32 image: headers and one section, 0x600 bytes in all."""
    image = bytearray(0x600)
    image[0:2] = b"MZ"
    struct.pack_into("<I", image, 0x3C, 0x80)
    image[0x80:0x84] = b"PE\0\0"
    struct.pack_into("<HH", image, 0x84, 0x14C, 1)
    struct.pack_into("<H", image, 0x94, 224)
    struct.pack_into("<H", image, 0x98, 0x10B)
    struct.pack_into("<I", image, 0x98 + 60, 0x200)
    struct.pack_into("<I", image, 0x98 + 92, 16)
    struct.pack_into("<II", image, 0x98 + 224 + 16, 0x400, 0x200)
    return image


def installer(files, count=None, other_folder=False, grow=None):
    """An installer of (stored path, content) entries; `grow` adds to one entry's stored size."""
    image = program_image()
    if other_folder:
        image[2] = 1
    body = bytes(image)
    for k, (path, content) in enumerate(files):
        c = zlib.compress(content, 6)
        size = len(c) + (grow[1] if grow and grow[0] == k else 0)
        body += header(path, size, len(content), zlib.crc32(content)) + c
    return body + trailer(len(files) if count is None else count, len(image))


def segmented(path, content, size, change=None):
    """An entry of `content` as independently deflated segments of `size` bytes (full flushes),
    its table in header bytes 260..519; `change(starts)` may alter the table's starts."""
    z = zlib.compressobj(6)
    stream = b""
    starts = [2]
    for at in range(0, len(content), size):
        if at:
            starts.append(len(stream))
        last = at + size >= len(content)
        stream += z.compress(content[at:at + size])
        stream += z.flush(zlib.Z_FINISH if last else zlib.Z_FULL_FLUSH)
    if change:
        change(starts)
    table = b"CWSG" + struct.pack("<II", size, len(starts))
    table += b"".join(struct.pack("<I", k) for k in starts[1:])
    h = bytearray(header(path, len(stream), len(content), zlib.crc32(content)))
    h[260:260 + len(table)] = table
    return bytes(h) + stream


def with_entries(raw_entries):
    """An installer of entries given as header and stream bytes."""
    image = program_image()
    return bytes(image) + b"".join(raw_entries) + trailer(len(raw_entries), len(image))


DEMO = b"C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\"
product = [(DEMO + b"Glimfold.exe", b"MZ main program" * 20),
           (DEMO + b"Iso\\disc.iso", bytes(range(256)) * 8),
           (b"C:\\WINDOWS\\system32\\kelrun.exe", b"companion")]

text = b"Glimmerfold DEMO by Vantorel\r\n" * 200
seeds = {
    "layout": {
        "empty_file": header(b"C:\\Program Files\\Vantorel\\e.txt", 8, 0, 0)
        + bytes.fromhex("789C030000000001") + trailer(1, 0),
        "bad_case": trailer(1, 0, b"\x0dCargoWrighter"),
        "negative": trailer(-1, 12),
        "full_path": header(b"x" * 260, 100, 200, 0x12345678) + trailer(0, 0),
        "colon": b"C:name\\dir:file",
        "signed": signed(4),
        "signed_unpadded": signed(0),
    },
    "inflate": {
        "empty": stream_input(b""),
        "nine": stream_input(b"123456789"),
        "text": stream_input(text, 9),
        "stored": stream_input(text[:1000], 0),
        "cut": stream_input(text, 6, cut=10),
        "trailing": stream_input(text, 1, extra=b"\0\0"),
        "dictionary": struct.pack("<II", 10, 0) + bytes.fromhex("78BB0000000100"),
    },
}
seeds["inflate_file"] = seeds["inflate"]
seeds["extraction"] = {
    "product": installer(product),
    "other_folder": installer(product, other_folder=True),
    "relative": installer([(b"Glimfold.exe", b"x")] + product),
    "climbing": installer(product[:1] + [(DEMO + b"a/../../../windows/x.dll", b"x")] + product[1:]),
    "dots": installer(product[:1] + [(DEMO + b"..\\..\\x.dll", b"x")] + product[1:], other_folder=True),
    "device": installer([(DEMO + b"CON.txt", b"x")] + product),
    "left_over": installer(product, count=2),
    "astray": installer(product, grow=(1, 1)),
    "short": installer(product, grow=(2, -4)),
    "empty": installer([]),
    # A sound path whose drive letter is lower case: the fake's disk spells drives upper case.
    "lower_drive": installer([(b"c" + product[0][0][1:], product[0][1])] + product[1:]),
    # An entry onto the installer's own file (the fake's), entries after it.
    # No entries counted, a payload start the file cannot be positioned at (from 2 GiB on).
    "none_far_start": installer(product, count=0)[:-348] + trailer(0, 0xFFFFFFF0),
    # Segment tables: a sound one, one a byte off, one whose starts cross.
    "segmented": with_entries([segmented(DEMO + b"Iso\\disc.iso", text * 3, 4096)]),
    "segment_off": with_entries([segmented(DEMO + b"Iso\\disc.iso", text * 3, 4096,
                                           lambda s: s.__setitem__(2, s[2] + 1))]),
    "segments_cross": with_entries([segmented(DEMO + b"a.dat", text * 3, 4096,
                                              lambda s: s.__setitem__(slice(1, 3), s[2:0:-1])),
                                    segmented(DEMO + b"b.dat", text, 1000)]),
    "own_file": installer(product[:1] + [(b"C:\\Setup\\extractor.exe", b"MZ not the installer")]
                          + product[1:]),
}
for fuzzer, files in seeds.items():
    folder = os.path.join(out, fuzzer)
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)

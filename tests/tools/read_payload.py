#!/usr/bin/env python3
"""Reads an installer's payload on its own, without the product's code, and checks it.

usage: read_payload.py INSTALLER [--stub STUB] [--expect MANIFEST]

Walks the trailer and every entry, inflates each entry with Python's zlib and checks its size,
CRC-32, that the stream is complete and that nothing follows it. An entry with a segment table
(header bytes 260..519 opening with "CWSG") must have a sound one, and each of its segments must
inflate on its own, as raw deflate data, to exactly its part of the file. With --stub, the installer must
start with the stub's bytes and the payload start must be the stub's size. With --expect, the
entries must be exactly the manifest's lines ("<stored path>\t<source>", sources relative to the
manifest, '#' comments and blank lines skipped), stored paths in Windows-1252, contents equal.
Prints "ok: N entries" and exits 0, or prints the first problem and exits 1.
"""
import os
import struct
import sys
import zlib

from payload_layout import HEADER, PATH, SIGNATURE, TRAILER, read_header, read_trailer


def fail(text):
    print("read_payload: " + text)
    sys.exit(1)


def read_manifest(path):
    folder = os.path.dirname(os.path.abspath(path))
    entries = []
    with open(path, "rb") as f:
        for line in f.read().decode("utf-8-sig").splitlines():
            if not line.strip() or line.startswith("#"):
                continue
            stored, source = line.split("\t")
            entries.append((stored.encode("cp1252"), os.path.join(folder, source)))
    return entries


def check_segments(number, field, body, content):
    """Fails unless the segment table `field` is sound and matches the stream `body`."""
    if field[:4] != b"CWSG":
        if any(field):
            fail("entry %d: unread header bytes not zero" % number)
        return
    size, count = struct.unpack_from("<II", field, 4)
    if size == 0 or not 2 <= count <= 63 or (len(content) + size - 1) // size != count:
        fail("entry %d: segment table of %d segments of %d bytes" % (number, count, size))
    starts = [2] + list(struct.unpack_from("<%dI" % (count - 1), field, 12))
    if any(field[12 + 4 * (count - 1):]):
        fail("entry %d: bytes after the segment table not zero" % number)
    ends = starts[1:] + [len(body) - 4]
    for k, (begin, end) in enumerate(zip(starts, ends)):
        if not 2 <= begin < end <= len(body) - 4:
            fail("entry %d: segment %d at %d..%d" % (number, k, begin, end))
        inflater = zlib.decompressobj(-15)
        try:
            piece = inflater.decompress(body[begin:end])
        except zlib.error as e:
            fail("entry %d: segment %d: %s" % (number, k, e))
        last = k == count - 1
        if inflater.eof != last or inflater.unused_data:
            fail("entry %d: segment %d does not end where the next begins" % (number, k))
        if piece != content[k * size:(k + 1) * size]:
            fail("entry %d: segment %d inflates to other bytes" % (number, k))


def main(argv):
    args = argv[1:]
    stub = expect = None
    if "--stub" in args:
        i = args.index("--stub")
        stub = args[i + 1]
        del args[i:i + 2]
    if "--expect" in args:
        i = args.index("--expect")
        expect = args[i + 1]
        del args[i:i + 2]
    if len(args) != 1:
        fail(__doc__.strip().splitlines()[2])
    with open(args[0], "rb") as f:
        data = f.read()
    if len(data) < TRAILER or data[-TRAILER:-TRAILER + 14] != SIGNATURE:
        fail("no valid trailer")
    trailer = data[-TRAILER:]
    count, spare, start = read_trailer(trailer)
    if any(trailer[14:332]) or any(trailer[340:344]) or spare:
        fail("unread trailer bytes or spare value not zero")
    if len(data) >= 1 << 31:
        fail("installer of 2 GiB or more")
    if stub is not None:
        with open(stub, "rb") as f:
            image = f.read()
        if start != len(image) or data[:start] != image:
            fail("the installer does not start with the stub (payload start %d)" % start)
    end = len(data) - TRAILER
    offset = start
    found = []
    for number in range(1, max(count, 0) + 1):
        if offset + HEADER > end:
            fail("entry %d: header runs past the trailer" % number)
        header = data[offset:offset + HEADER]
        stored, csize, usize, crc = read_header(header)
        if any(header[len(stored):PATH]):
            fail("entry %d: unread header bytes not zero" % number)
        body = data[offset + HEADER:offset + HEADER + csize]
        if csize == 0 or len(body) != csize or offset + HEADER + csize > end:
            fail("entry %d: compressed size %d does not fit" % (number, csize))
        inflater = zlib.decompressobj(15)
        try:
            content = inflater.decompress(body)
        except zlib.error as e:
            fail("entry %d: %s" % (number, e))
        if not inflater.eof or inflater.unused_data:
            fail("entry %d: stream incomplete or followed by bytes" % number)
        if len(content) != usize or zlib.crc32(content) != crc:
            fail("entry %d: size or CRC-32 differs from its header" % number)
        check_segments(number, header[PATH:2 * PATH], body, content)
        found.append((stored, content))
        offset += HEADER + csize
    if offset != end:
        fail("%d bytes between the last entry and the trailer" % (end - offset))
    if expect is not None:
        wanted = read_manifest(expect)
        if len(wanted) != len(found):
            fail("%d entries, the manifest has %d" % (len(found), len(wanted)))
        for number, ((stored, source), (got_path, got)) in enumerate(zip(wanted, found), 1):
            with open(source, "rb") as f:
                content = f.read()
            if stored != got_path:
                fail("entry %d: stored path %r, expected %r" % (number, got_path, stored))
            if content != got:
                fail("entry %d: content differs from %s" % (number, source))
    print("ok: %d entries" % len(found))


if __name__ == "__main__":
    main(sys.argv)

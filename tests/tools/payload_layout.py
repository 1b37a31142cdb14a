"""The installer's payload layout (src/payload/layout.h has the diagram), for the test tools that
write or read installers without the product's code: the fuzzers' seeds, the end-to-end
installers and the independent payload reader; with the PE headers' record of a signature's
certificate table. All integers little-endian."""
import struct

SIGNATURE = b"\x0dCargowrighter"  # length byte and the 13 letters, at the trailer's start

# Entry header.
HEADER = 532
PATH = 260          # stored path at 0, ends at the first 0 byte; segment table field at 260
SIZES_AT = 520      # compressed size, uncompressed size, CRC-32: "<III"

# Trailer, the file's last bytes.
TRAILER = 348
COUNT_AT = 332      # entry count (s32), then the spare value (u32): "<iI"
START_AT = 344      # payload start (u32)


def trailer(count, start, signature=SIGNATURE):
    """A trailer for `count` entries from offset `start`, its unread bytes and spare value zero."""
    t = bytearray(TRAILER)
    t[:len(signature)] = signature
    struct.pack_into("<iI", t, COUNT_AT, count, 0)
    struct.pack_into("<I", t, START_AT, start)
    return bytes(t)


def read_trailer(t):
    """(entry count, spare value, payload start) of the trailer `t`."""
    count, spare = struct.unpack_from("<iI", t, COUNT_AT)
    start, = struct.unpack_from("<I", t, START_AT)
    return count, spare, start


def security_directory(data):
    """Where the PE headers of `data` record the certificate table: (optional header offset,
    security directory offset, table offset, table size); the table fields are 0 when unsigned."""
    pe, = struct.unpack_from("<I", data, 0x3C)
    optional = pe + 24
    magic, = struct.unpack_from("<H", data, optional)
    directory = optional + (96 if magic == 0x10B else 112) + 4 * 8  # data directory 4
    at, size = struct.unpack_from("<II", data, directory)
    return optional, directory, at, size


def header(path, csize, usize, crc):
    """An entry header for the stored path `path` (bytes), no segment table."""
    h = bytearray(HEADER)
    h[:len(path)] = path
    struct.pack_into("<III", h, SIZES_AT, csize, usize, crc)
    return bytes(h)


def read_header(h):
    """(stored path as bytes, compressed size, uncompressed size, CRC-32) of the header `h`."""
    return (h[:PATH].split(b"\0", 1)[0],) + struct.unpack_from("<III", h, SIZES_AT)

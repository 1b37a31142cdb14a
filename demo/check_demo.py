#!/usr/bin/python3
"""Checks the demo product and the installer's pictures and licence texts.

    check_demo.py DEMO_DIR [REPO_DIR]

DEMO_DIR is ${CW_BIN_DIR}/demo after a mingw build; REPO_DIR defaults to this script's
repository. Checks, without third-party modules: the PDFs parse (every xref offset lands on its
object, stream lengths are right, images inflate to their size), the icons and bitmaps have the
headers Windows expects, the JPEGs are baseline with the right sizes, the manifest names every
product file at its stored path, the product weighs 3,45 Mo (units of 1024² bytes) and the
licence texts have their line counts. Prints one line per problem; exit status 1 if any.
"""
import os
import re
import struct
import sys
import zlib

INSTALL_DIR = "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\"
SYSTEM_DIR = "C:\\windows\\system32\\"
APPLICATION_FILES = ["Glimfold.exe", "glfBurner.exe", "Glimfold.ssk", "Gld.ico", "tray.bmp",
                     "trayopen.bmp", "traysave.bmp", "trayfind.bmp", "guide-fr.pdf",
                     "guide-en.pdf"]
COMPANIONS = ["kelrun.exe", "melrun.exe", "pelrun.exe"]
JPEGS = [("banner.jpg", 569, 65, 3), ("logo.jpg", 160, 55, 3), ("side.jpg", 197, 370, 3),
         ("backdrop.jpg", 371, 143, None)]
LICENCES = [("licence_en.cpp", 84), ("licence_fr.cpp", 76)]


class Problems:
    def __init__(self):
        self.lines = []

    def __call__(self, where, text):
        self.lines.append("%s: %s" % (where, text))


def check_jpeg(path, width, height, components, problem):
    data = open(path, "rb").read()
    if data[:2] != b"\xff\xd8":
        return problem(path, "not a JPEG (no start-of-image marker)")
    pos, frames = 2, []
    while pos + 4 <= len(data):
        if data[pos] != 0xFF:
            return problem(path, "marker expected at offset %d" % pos)
        marker = data[pos + 1]
        if marker == 0xD9 or marker == 0xDA:  # end of image, start of scan: headers are over
            break
        length = struct.unpack(">H", data[pos + 2:pos + 4])[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            p, h, w, n = struct.unpack(">BHHB", data[pos + 4:pos + 10])
            frames.append((marker, w, h, n))
        pos += 2 + length
    if len(frames) != 1:
        return problem(path, "expected one frame header, found %d" % len(frames))
    marker, w, h, n = frames[0]
    if marker != 0xC0:
        problem(path, "not baseline (frame marker FF%02X)" % marker)
    if (w, h) != (width, height):
        problem(path, "%dx%d instead of %dx%d" % (w, h, width, height))
    if components is not None and n != components:
        problem(path, "%d colour components instead of %d" % (n, components))


def check_ico(path, problem):
    data = open(path, "rb").read()
    if len(data) < 22 + 40:
        return problem(path, "too short for an icon")
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    w, h, colours, res, planes, bpp, size, offset = struct.unpack("<BBBBHHII", data[6:22])
    if (reserved, kind, count) != (0, 1, 1):
        problem(path, "icon directory %r instead of one icon" % ((reserved, kind, count),))
    if (w, h, planes, bpp) != (32, 32, 1, 24):
        problem(path, "entry says %dx%d, %d planes, %d bpp" % (w, h, planes, bpp))
    if offset != 22 or offset + size != len(data):
        problem(path, "image at %d, %d bytes, in a file of %d" % (offset, size, len(data)))
    hdr = struct.unpack("<IiiHHI", data[offset:offset + 20])
    if hdr != (40, 32, 64, 1, 24, 0):
        problem(path, "bitmap header %r, expected 32x64 (XOR and AND), 24 bpp, uncompressed"
                % (hdr,))
    if size != 40 + 32 * 32 * 3 + 32 * 4:
        problem(path, "image of %d bytes is not header, XOR rows and AND mask" % size)


def check_bmp(path, problem):
    data = open(path, "rb").read()
    if data[:2] != b"BM" or len(data) < 54:
        return problem(path, "not a BMP")
    file_size, _, bits_at = struct.unpack("<IIi", data[2:14])
    hdr = struct.unpack("<IiiHHI", data[14:34])
    if file_size != len(data):
        problem(path, "header says %d bytes, file has %d" % (file_size, len(data)))
    if hdr[0] != 40 or hdr[3:] != (1, 24, 0):
        problem(path, "bitmap header %r, expected 24 bpp uncompressed" % (hdr,))
        return
    w, h = hdr[1], abs(hdr[2])
    stride = (w * 3 + 3) & ~3
    if bits_at != 54 or bits_at + stride * h != len(data):
        problem(path, "pixels at %d do not fill the %dx%d picture" % (bits_at, w, h))


def check_pdf(path, problem):
    data = open(path, "rb").read()
    if not data.startswith(b"%PDF-1.") or not data.rstrip().endswith(b"%%EOF"):
        return problem(path, "no PDF header or end marker")
    m = re.search(rb"startxref\s+(\d+)\s+%%EOF\s*$", data)
    if not m:
        return problem(path, "no startxref")
    xref = int(m.group(1))
    if data[xref:xref + 4] != b"xref":
        return problem(path, "startxref %d does not point at the xref table" % xref)
    m = re.match(rb"xref\s+0 (\d+)\s+", data[xref:])
    if not m:
        return problem(path, "xref table has no single subsection from 0")
    count = int(m.group(1))
    table = xref + m.end()
    objects = {}
    for num in range(count):
        entry = data[table + 20 * num:table + 20 * num + 20]
        fields = entry.split()
        if len(entry) != 20 or len(fields) != 3:
            return problem(path, "xref entry %d is not 20 bytes" % num)
        offset, kind = int(fields[0]), fields[2]
        if kind != b"n":
            continue
        head = re.match(rb"(\d+) 0 obj\s", data[offset:offset + 20])
        if not head or int(head.group(1)) != num:
            problem(path, "xref offset %d of object %d lands elsewhere" % (offset, num))
            continue
        end = data.find(b"endobj", offset)
        objects[num] = data[offset + head.end():end]
    trailer = re.search(rb"trailer\s*<<(.*?)>>", data[table + 20 * count:], re.S)
    if not trailer or b"/Size %d" % count not in trailer.group(1):
        problem(path, "trailer /Size does not match the %d xref entries" % count)
    pages = 0
    declared = None
    for num, body in objects.items():
        if re.search(rb"/Type /Page\b", body):
            pages += 1
        m = re.search(rb"/Type /Pages .*?/Count (\d+)", body)
        if m:
            declared = int(m.group(1))
        s = re.search(rb"/Length (\d+)[^>]*>>\s*stream\r?\n", body)
        if not s:
            continue
        length = int(s.group(1))
        stream = body[s.end():s.end() + length]
        if not body[s.end() + length:].lstrip().startswith(b"endstream"):
            problem(path, "object %d: stream /Length %d is wrong" % (num, length))
            continue
        if b"/FlateDecode" in body[:s.end()]:
            try:
                raw = zlib.decompress(stream)
            except zlib.error as e:
                problem(path, "object %d: stream does not inflate (%s)" % (num, e))
                continue
            dims = re.search(rb"/Width (\d+) /Height (\d+)", body)
            if dims and len(raw) != int(dims.group(1)) * int(dims.group(2)) * 3:
                problem(path, "object %d: image data of %d bytes for %sx%s RGB"
                        % (num, len(raw), dims.group(1).decode(), dims.group(2).decode()))
    if pages == 0 or declared != pages:
        problem(path, "%d page objects, page tree counts %s" % (pages, declared))


def check_manifest(demo_dir, problem):
    path = os.path.join(demo_dir, "manifest.txt")
    try:
        text = open(path, encoding="cp1252").read()
    except OSError as e:
        return problem(path, str(e)), []
    entries = []
    for n, line in enumerate(text.splitlines(), 1):
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != 2:
            problem(path, "line %d is not 'stored path<TAB>file'" % n)
            continue
        entries.append(tuple(fields))
    expected = [(INSTALL_DIR + f, f) for f in APPLICATION_FILES] + \
               [(SYSTEM_DIR + f, f) for f in COMPANIONS]
    if entries != expected:
        problem(path, "entries differ from the product's files:\n  %s" %
                "\n  ".join("%s -> %s" % e for e in entries))
    for _, local in entries:
        if not os.path.isfile(os.path.join(demo_dir, local)):
            problem(path, "%s is missing" % local)
    return [local for _, local in entries]


def licence_text(path):
    """The bytes of the one string literal of a licence source, as the compiler makes them."""
    src = open(path, encoding="utf-8").read()
    body = src[src.index("[] =") + 4:src.rindex(";")]
    out = ""
    for lit in re.findall(r'"((?:[^"\\]|\\.)*)"', body):
        out += re.sub(r'\\(u[0-9A-Fa-f]{4}|.)', lambda m: {
            "r": "\r", "n": "\n", '"': '"', "\\": "\\"}.get(m.group(1)) or
            chr(int(m.group(1)[1:], 16)), lit)
    return out.encode("cp1252")


def main(argv):
    if not argv:
        sys.exit(__doc__)
    demo_dir = argv[0]
    repo = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problem = Problems()
    res = os.path.join(repo, "res")
    for name, w, h, n in JPEGS:
        check_jpeg(os.path.join(res, name), w, h, n, problem)
    for path in (os.path.join(res, "appicon.ico"), os.path.join(res, "info.ico"),
                 os.path.join(demo_dir, "Gld.ico")):
        check_ico(path, problem)
    for name in ("tray.bmp", "trayopen.bmp", "traysave.bmp", "trayfind.bmp"):
        check_bmp(os.path.join(demo_dir, name), problem)
    for name in ("guide-fr.pdf", "guide-en.pdf"):
        check_pdf(os.path.join(demo_dir, name), problem)
    files = check_manifest(demo_dir, problem)
    total = sum(os.path.getsize(os.path.join(demo_dir, f)) for f in files
                if os.path.isfile(os.path.join(demo_dir, f)))
    if round(total / 1048576, 2) != 3.45:
        problem(demo_dir, "the product weighs %d bytes, %.3f x 1024² instead of 3,45 Mo"
                % (total, total / 1048576))
    pictures = sum(os.path.getsize(os.path.join(res, f)) for f in os.listdir(res)
                   if f.endswith((".jpg", ".ico")))
    if pictures > 40 * 1024:
        problem(res, "the installer's pictures take %d bytes, more than 40 KB" % pictures)
    for name, lines in LICENCES:
        path = os.path.join(repo, "src", "profile", name)
        try:
            text = licence_text(path)
        except (OSError, ValueError, UnicodeError) as e:
            problem(path, "cannot read the licence text (%s)" % e)
            continue
        if text.count(b"\n") != text.count(b"\r\n") or text.count(b"\r") != text.count(b"\r\n"):
            problem(path, "line breaks are not all CR LF")
        if text.count(b"\r\n") + 1 != lines:
            problem(path, "%d lines instead of %d" % (text.count(b"\r\n") + 1, lines))
        if b"VANTOREL" not in text.split(b"\r\n")[0]:
            problem(path, "the title line does not name the maker's licence terms")
    for line in problem.lines:
        print(line)
    print("check_demo: %s (product %d bytes, pictures %d bytes)"
          % ("FAILED" if problem.lines else "ok", total, pictures))
    return 1 if problem.lines else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

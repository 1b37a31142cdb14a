#!/usr/bin/python3
"""Draws the installer's pictures and the demo product's small pictures.

Writes into res/: banner.jpg (569x65), logo.jpg (160x55), side.jpg (197x370), backdrop.jpg
(371x143), all baseline JPEG; appicon.ico and info.ico (one 32x32 24-bit image each).
Writes into demo/files/: Gld.ico (same icon format) and the tray bitmaps tray.bmp, trayopen.bmp,
traysave.bmp, trayfind.bmp (24-bit BMP, 32x32).

The results are committed; the build uses them as they are. Run this again only to change the
artwork:  /usr/bin/python3 scripts/make_pictures.py   (needs python3-pil and fonts-dejavu-core).
The side picture carries the product's name, the `name` of src/profile/product.ini; res/side.name
records the name it was drawn for. A build for another name draws that picture alone:
  make_pictures.py --side OUT.jpg --name NAME
Exits non-zero with a message when PIL or the font is missing; a file is replaced only once it
has been drawn completely.
"""
import argparse
import configparser
import io
import math
import os
import struct
import sys

try:
    from PIL import Image, ImageDraw, ImageFilter, ImageFont
except ImportError:
    sys.exit("make_pictures: PIL is missing (install python3-pil, run with /usr/bin/python3)")

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RES = os.path.join(ROOT, "res")
DEMO_FILES = os.path.join(ROOT, "demo", "files")
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

SS = 4  # supersampling factor: shapes are drawn large and scaled down for smooth edges


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def write_atomic(path, data):
    """Writes bytes to path through a temporary file, so a failed run leaves the old file."""
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def jpeg_bytes(img, quality):
    buf = io.BytesIO()
    img.convert("RGB").save(buf, "JPEG", quality=quality, progressive=False, optimize=True)
    return buf.getvalue()


def ico_bytes(img):
    """One-image .ico: 32x32, 24 bpp BITMAPINFOHEADER (height doubled), XOR rows then AND mask.

    img is RGBA; pixels with alpha below half are transparent (mask bit set, colour black)."""
    w, h = img.size
    assert (w, h) == (32, 32)
    px = img.load()
    xor = bytearray()
    mask = bytearray()
    for y in range(h - 1, -1, -1):  # bottom-up
        bits = 0
        row_mask = bytearray()
        for x in range(w):
            r, g, b, a = px[x, y]
            transparent = a < 128
            xor += bytes((0, 0, 0)) if transparent else bytes((b, g, r))
            bits = (bits << 1) | (1 if transparent else 0)
            if x % 8 == 7:
                row_mask.append(bits)
                bits = 0
        row_mask += b"\0" * (-len(row_mask) % 4)
        mask += row_mask
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + bytes(xor) + bytes(mask)
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w, h, 0, 0, 1, 24, len(image), 6 + 16)
    return icondir + entry + image


def bmp_bytes(img):
    buf = io.BytesIO()
    img.convert("RGB").save(buf, "BMP")
    return buf.getvalue()


def shrink(img, size):
    return img.resize(size, Image.LANCZOS)


# ---------------------------------------------------------------- shapes


def disc(d, base, shine, rim, hub=(225, 228, 235), hole=0.16):
    """A compact disc seen face on, d pixels wide, RGBA: metallic sheen in two opposite sectors."""
    img = Image.new("RGBA", (d, d), (0, 0, 0, 0))
    px = img.load()
    c = (d - 1) / 2.0
    rad = d / 2.0
    for y in range(d):
        for x in range(d):
            dx, dy = x - c, y - c
            r = math.hypot(dx, dy) / rad
            if r > 1.0 or r < hole:
                continue
            a = math.atan2(dy, dx)
            s = (0.5 + 0.5 * math.cos(2 * (a - 0.6))) ** 3
            col = mix(base, shine, s)
            if r < hole + 0.14:
                col = mix(col, hub, 0.65)
            elif r < hole + 0.17:
                col = mix(col, rim, 0.5)
            if r > 0.95:
                col = mix(col, rim, 0.7)
            px[x, y] = col + (255,)
    return img


def tilted(img, squash, angle):
    """The disc image seen at an angle: flattened vertically, then turned by angle degrees."""
    w, h = img.size
    flat = img.resize((w, max(1, int(h * squash))), Image.BICUBIC)
    return flat.rotate(angle, resample=Image.BICUBIC, expand=True)


def paste_centered(canvas, img, cx, cy):
    w, h = img.size
    canvas.alpha_composite(img, (int(cx - w / 2), int(cy - h / 2)))


GOLD = dict(base=(176, 124, 28), shine=(255, 226, 130), rim=(110, 70, 10), hub=(240, 210, 140))
SILVER = dict(base=(150, 158, 172), shine=(245, 248, 255), rim=(80, 86, 98))
AMBER = dict(base=(214, 120, 30), shine=(255, 236, 170), rim=(120, 52, 6), hub=(255, 220, 170))


# ---------------------------------------------------------------- pictures


def banner():
    """White strip; a small clipboard at the far left (the logo is drawn over it)."""
    W, H = 569, 65
    big = Image.new("RGBA", (W * SS, H * SS), (255, 255, 255, 255))
    d = ImageDraw.Draw(big)
    s = SS
    # everything stays inside 6..56 down and 8..44 across, under the logo (4, 4, 160 x 55)
    # board
    d.rounded_rectangle((10 * s, 8 * s, 42 * s, 55 * s), radius=4 * s, fill=(150, 98, 52),
                        outline=(96, 60, 28), width=s)
    # paper
    d.rectangle((14 * s, 14 * s, 38 * s, 51 * s), fill=(252, 252, 246), outline=(190, 190, 180))
    for i, y in enumerate(range(21, 49, 5)):
        d.line((17 * s, y * s, (35 - (i % 3) * 4) * s, y * s), fill=(120, 140, 190), width=s)
    # clip
    d.rounded_rectangle((19 * s, 6 * s, 33 * s, 14 * s), radius=2 * s, fill=(196, 200, 208),
                        outline=(110, 114, 122), width=s)
    d.ellipse((24 * s, 7 * s, 28 * s, 11 * s), fill=(255, 255, 255), outline=(110, 114, 122))
    img = shrink(big, (W, H))
    # a faint line along the bottom edge keeps the strip apart from the page
    ImageDraw.Draw(img).line((0, H - 1, W, H - 1), fill=(236, 236, 236))
    return img


def logo():
    """Golden discs on a dark ground."""
    W, H = 160, 55
    big = Image.new("RGBA", (W * SS, H * SS), (0, 0, 0, 255))
    d = ImageDraw.Draw(big)
    for y in range(H * SS):
        t = y / (H * SS - 1)
        d.line((0, y, W * SS, y), fill=mix((30, 30, 52), (6, 6, 12), t) + (255,))
    # a warm glow behind the discs
    glow = Image.new("RGBA", big.size, (0, 0, 0, 0))
    ImageDraw.Draw(glow).ellipse((30 * SS, 0, 130 * SS, 55 * SS), fill=(150, 90, 10, 110))
    big.alpha_composite(glow.filter(ImageFilter.GaussianBlur(14 * SS)))
    for cx, cy, dia, squash, ang in ((40, 30, 46, 0.55, 12), (80, 27, 52, 0.62, -6),
                                     (121, 30, 46, 0.55, -16)):
        paste_centered(big, tilted(disc(dia * SS, **GOLD), squash, ang), cx * SS, cy * SS)
    d = ImageDraw.Draw(big)
    for x, y, r in ((14, 10, 1.5), (146, 12, 1.2), (62, 48, 1.0), (104, 7, 1.3), (150, 46, 1.0)):
        d.ellipse(((x - r) * SS, (y - r) * SS, (x + r) * SS, (y + r) * SS), fill=(255, 230, 150))
    return shrink(big, (W, H))


def side(font_path, name):
    """Product artwork in orange light, discs flying across it, the product's name below."""
    W, H = 197, 370
    w, h = W * SS, H * SS
    big = Image.new("RGBA", (w, h), (0, 0, 0, 255))
    px = big.load()
    lx, ly = 0.62 * w, 0.30 * h  # the light source
    for y in range(0, h, 2):
        for x in range(0, w, 2):
            r = math.hypot((x - lx) / w, (y - ly) / h * 0.7)
            t = min(1.0, r * 1.55)
            col = mix((255, 214, 120), (236, 118, 18), min(1.0, t * 1.6))
            col = mix(col, (52, 16, 2), max(0.0, (t - 0.45) / 0.55))
            for yy in (y, y + 1):
                for xx in (x, x + 1):
                    px[xx, yy] = col + (255,)
    # rays from the light
    rays = Image.new("RGBA", big.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(rays)
    for k in range(14):
        a = k * 2 * math.pi / 14 + 0.2
        a2 = a + 0.07
        far = 2.0 * h
        d.polygon([(lx, ly), (lx + far * math.cos(a), ly + far * math.sin(a)),
                   (lx + far * math.cos(a2), ly + far * math.sin(a2))], fill=(255, 240, 190, 38))
    big.alpha_composite(rays.filter(ImageFilter.GaussianBlur(3 * SS)))
    # flying discs, each with a soft trail behind it
    flights = ((140, 70, 62, 0.45, 28, AMBER), (52, 128, 74, 0.5, -22, SILVER),
               (150, 196, 50, 0.42, 40, GOLD), (62, 236, 40, 0.4, -35, AMBER),
               (30, 40, 30, 0.45, 15, GOLD))
    for cx, cy, dia, squash, ang, colours in flights:
        trail = Image.new("RGBA", big.size, (0, 0, 0, 0))
        td = ImageDraw.Draw(trail)
        for i in range(1, 6):
            r = dia * SS * (0.5 - i * 0.05)
            ox, oy = cx * SS + i * dia * SS * 0.22, cy * SS - i * dia * SS * 0.10
            td.ellipse((ox - r, oy - r * squash, ox + r, oy + r * squash),
                       fill=(255, 236, 180, 60 - i * 9))
        big.alpha_composite(trail.filter(ImageFilter.GaussianBlur(2 * SS)))
        paste_centered(big, tilted(disc(dia * SS, **colours), squash, ang), cx * SS, cy * SS)
    # the name across the lower part, light on a darker band
    band = Image.new("RGBA", big.size, (0, 0, 0, 0))
    ImageDraw.Draw(band).rectangle((0, 286 * SS, w, 336 * SS), fill=(40, 12, 0, 120))
    big.alpha_composite(band.filter(ImageFilter.GaussianBlur(6 * SS)))
    font = ImageFont.truetype(font_path, 25 * SS)
    text = name
    d = ImageDraw.Draw(big)
    tw = d.textlength(text, font=font)
    tx, ty = (w - tw) / 2, 292 * SS
    glow = Image.new("RGBA", big.size, (0, 0, 0, 0))
    ImageDraw.Draw(glow).text((tx, ty), text, font=font, fill=(255, 150, 30, 255))
    big.alpha_composite(glow.filter(ImageFilter.GaussianBlur(4 * SS)))
    d.text((tx, ty), text, font=font, fill=(255, 250, 236, 255))
    return shrink(big, (W, H))


def backdrop():
    return Image.new("RGB", (371, 143), (255, 255, 255))


def app_icon():
    """A stack of discs lying flat, one disc standing upright in front of it."""
    S = 8
    big = Image.new("RGBA", (32 * S, 32 * S), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    # the stack: flat discs, edge-on thickness drawn as darker bands
    for i in range(5):
        top = (4 + 3 * (4 - i)) * S
        box = (2 * S, top, 30 * S, top + 10 * S)
        d.ellipse((box[0], box[1] + 2 * S, box[2], box[3] + 2 * S), fill=(70, 76, 90, 255))
        d.ellipse(box, fill=mix((170, 178, 192), (228, 232, 240), i / 4) + (255,),
                  outline=(70, 76, 90, 255), width=S // 2)
    d.ellipse((13 * S, 6 * S, 19 * S, 9 * S), fill=(40, 44, 52, 255))  # spindle hole on top
    # the standing disc, turned a little, in front of the stack
    front = tilted(disc(22 * S, **GOLD), 1.0, 0).resize((17 * S, 22 * S), Image.BICUBIC)
    big.alpha_composite(front, (12 * S, 9 * S))
    return shrink(big, (32, 32))


def info_icon():
    """A white speech bubble with a blue letter i."""
    S = 8
    big = Image.new("RGBA", (32 * S, 32 * S), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    outline = (90, 98, 120, 255)
    d.polygon([(7 * S, 20 * S), (4 * S, 30 * S), (15 * S, 23 * S)], fill=outline)
    d.ellipse((1 * S, 1 * S, 31 * S, 25 * S), fill=outline)
    d.polygon([(8 * S, 20 * S), (6 * S, 27.5 * S), (14 * S, 22 * S)], fill=(255, 255, 255, 255))
    d.ellipse((2 * S, 2 * S, 30 * S, 24 * S), fill=(255, 255, 255, 255))
    blue = (26, 84, 200, 255)
    d.ellipse((14 * S, 4.5 * S, 18 * S, 8.5 * S), fill=blue)
    d.rounded_rectangle((14.2 * S, 10 * S, 17.8 * S, 21 * S), radius=S, fill=blue)
    d.rectangle((12.5 * S, 10 * S, 16 * S, 11.5 * S), fill=blue)
    d.rectangle((12.5 * S, 19.5 * S, 19.5 * S, 21 * S), fill=blue)
    return shrink(big, (32, 32))


def product_icon():
    """The product's own icon: a golden disc with a spark of light on it."""
    S = 8
    big = Image.new("RGBA", (32 * S, 32 * S), (0, 0, 0, 0))
    big.alpha_composite(disc(30 * S, **GOLD), (1 * S, 1 * S))
    d = ImageDraw.Draw(big)
    cx, cy = 22 * S, 9 * S
    for a in range(4):
        ang = a * math.pi / 2
        d.polygon([(cx + 7 * S * math.cos(ang), cy + 7 * S * math.sin(ang)),
                   (cx + 1.2 * S * math.cos(ang + 0.8), cy + 1.2 * S * math.sin(ang + 0.8)),
                   (cx + 1.2 * S * math.cos(ang - 0.8), cy + 1.2 * S * math.sin(ang - 0.8))],
                  fill=(255, 255, 240, 255))
    return shrink(big, (32, 32))


def tray(kind):
    """A disc drive with its tray, 32x32 on the toolbar grey, and a sign for the action."""
    S = 8
    big = Image.new("RGBA", (32 * S, 32 * S), (192, 192, 192, 255))
    d = ImageDraw.Draw(big)
    d.rounded_rectangle((2 * S, 8 * S, 30 * S, 19 * S), radius=S, fill=(96, 100, 110),
                        outline=(40, 42, 48), width=S // 2)
    d.rectangle((5 * S, 12 * S, 27 * S, 14 * S), fill=(30, 32, 36))
    d.ellipse((24 * S, 16 * S, 26 * S, 18 * S), fill=(60, 220, 80))
    if kind == "open":
        d.polygon([(6 * S, 14 * S), (26 * S, 14 * S), (29 * S, 22 * S), (3 * S, 22 * S)],
                  fill=(150, 154, 162), outline=(40, 42, 48))
        d.ellipse((9 * S, 15.5 * S, 23 * S, 21 * S), fill=(230, 200, 110), outline=(120, 80, 10))
        d.polygon([(16 * S, 2 * S), (11 * S, 7 * S), (21 * S, 7 * S)], fill=(30, 60, 170))
    elif kind == "save":
        d.polygon([(16 * S, 30 * S), (10 * S, 23 * S), (22 * S, 23 * S)], fill=(30, 140, 40))
        d.rectangle((14 * S, 20 * S, 18 * S, 24 * S), fill=(30, 140, 40))
        d.rectangle((13 * S, 1 * S, 19 * S, 6 * S), fill=(30, 60, 170))
    elif kind == "find":
        d.ellipse((15 * S, 17 * S, 26 * S, 28 * S), outline=(30, 60, 170), width=2 * S)
        d.line((17 * S, 26 * S, 10 * S, 31 * S), fill=(30, 60, 170), width=3 * S)
    else:
        d.ellipse((10 * S, 20 * S, 22 * S, 30 * S), fill=(230, 200, 110), outline=(120, 80, 10),
                  width=S // 2)
        d.ellipse((15 * S, 24 * S, 17 * S, 26 * S), fill=(192, 192, 192))
    return shrink(big, (32, 32))


def product_name():
    """The product's name as its identity gives it."""
    ini = configparser.ConfigParser(interpolation=None, comment_prefixes=(";", "#"))
    with open(os.path.join(ROOT, "src", "profile", "product.ini"), encoding="utf-8-sig") as f:
        ini.read_file(f)
    return ini.get("identity", "name").strip()


def side_jpeg(name):
    return jpeg_bytes(side(FONT_BOLD, name), 85)


def main():
    if not os.path.exists(FONT_BOLD):
        sys.exit("make_pictures: font %s is missing (install fonts-dejavu-core)" % FONT_BOLD)
    parser = argparse.ArgumentParser(description="Draws the installer's pictures.")
    parser.add_argument("--side", help="draw only the side picture, into this file")
    parser.add_argument("--name", help="the product's name on the side picture")
    args = parser.parse_args()
    if args.side:
        if not args.name:
            sys.exit("make_pictures: --side needs --name")
        write_atomic(args.side, side_jpeg(args.name))
        return
    name = args.name or product_name()
    os.makedirs(DEMO_FILES, exist_ok=True)
    outputs = [
        (os.path.join(RES, "banner.jpg"), jpeg_bytes(banner(), 88)),
        (os.path.join(RES, "logo.jpg"), jpeg_bytes(logo(), 88)),
        (os.path.join(RES, "side.jpg"), side_jpeg(name)),
        (os.path.join(RES, "side.name"), (name + "\n").encode("utf-8")),
        (os.path.join(RES, "backdrop.jpg"), jpeg_bytes(backdrop(), 75)),
        (os.path.join(RES, "appicon.ico"), ico_bytes(app_icon())),
        (os.path.join(RES, "info.ico"), ico_bytes(info_icon())),
        (os.path.join(DEMO_FILES, "Gld.ico"), ico_bytes(product_icon())),
        (os.path.join(DEMO_FILES, "tray.bmp"), bmp_bytes(tray("closed"))),
        (os.path.join(DEMO_FILES, "trayopen.bmp"), bmp_bytes(tray("open"))),
        (os.path.join(DEMO_FILES, "traysave.bmp"), bmp_bytes(tray("save"))),
        (os.path.join(DEMO_FILES, "trayfind.bmp"), bmp_bytes(tray("find"))),
    ]
    for path, data in outputs:
        write_atomic(path, data)
        print("%-28s %6d bytes" % (os.path.relpath(path, ROOT), len(data)))


if __name__ == "__main__":
    main()

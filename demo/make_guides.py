#!/usr/bin/python3
"""Writes the product's two manuals, guide-fr.pdf and guide-en.pdf, as real PDF files.

    make_guides.py OUT_DIR TOTAL_BYTES OTHER_FILE...

Each manual has text pages (the standard Helvetica fonts, WinAnsi encoding) and illustration
plates (RGB images, Flate-compressed, with a film grain so they weigh what photographs weigh).
The plates are sized so that the two manuals and the OTHER_FILEs together come to exactly
TOTAL_BYTES, the product's announced size. Output is the same for the same inputs.

Exits non-zero with a message if the other files alone already exceed the total or cannot be
read; a manual is written to a temporary name and renamed only when complete.
"""
import math
import os
import random
import sys
import zlib

PAGE_W, PAGE_H = 595, 842  # A4 in points
MARGIN = 64

GUIDES = {
    "guide-en.pdf": {
        "title": "Glimmerfold DEMO 3.2",
        "subtitle": "User's guide",
        "maker": "Vantorel",
        "plate": "Plate",
        "chapters": [
            ("1. Welcome",
             "Glimmerfold is the disc suite by Vantorel. It gathers in one window everything you "
             "need to write data, music and video to CD and DVD, to copy discs, to keep disc "
             "images and to print labels and covers. This demonstration edition lets you try "
             "every function of the suite; its results are limited as the licence agreement "
             "explains. This guide describes the demo edition 3.2."),
            ("2. Installing and removing",
             "Run the installation program and choose your language. Read and accept the licence "
             "agreement, then confirm the installation folder; by default the suite goes into "
             "C:\\Program Files\\Vantorel\\Glimmerfold DEMO. The installer creates a group "
             "Vantorel > Glimmerfold DEMO in the Programs menu with shortcuts to the main "
             "program, to the Platterine burner and to this guide in English and French, and "
             "optionally a shortcut on the desktop. To remove the suite, use Add or remove "
             "programs in the Control Panel and choose Vantorel Glimmerfold DEMO."),
            ("3. The main window",
             "The main window shows your recorders on the left and the contents of the disc being "
             "prepared on the right. Drag files and folders into the right-hand pane, or use the "
             "Add button. The gauge at the bottom shows how much of the disc is used; it turns "
             "orange when fewer than fifty megabytes remain and red when the disc is full. The "
             "tray toolbar holds four buttons: open or close the tray of the selected recorder, "
             "save the current compilation, and find a file in the compilation."),
            ("4. Writing a disc with Platterine",
             "Platterine is the burner of the suite. Insert a blank disc, check the compilation, "
             "then choose Write. Platterine tests the speed of the recorder, writes the disc and, "
             "if you ask it to, compares every file on the disc with its source. Never remove a "
             "disc while the recorder light blinks. In the demo edition a disc may not exceed "
             "the capacity stated in the licence, and a session ends after the set time."),
            ("5. Disc images",
             "A disc image keeps the exact contents of a disc in one file. Choose File > Save "
             "image to keep a compilation as an image in the Iso folder of the suite, and File > "
             "Write image to write it later, as many times as you need. Images can also be "
             "opened to look at their contents or to take single files out of them."),
            ("6. Skins and companion programs",
             "The look of the suite comes from its skin file, Glimfold.ssk, in the installation "
             "folder. Three small companion programs start with Windows and watch the recorders, "
             "so that the suite can react when a disc is inserted; they use almost no memory and "
             "have no window. The installer stops them before it updates the suite and starts "
             "them again when it has finished."),
            ("7. Help and support",
             "Keep a copy of your data before you write or erase a disc. If a disc cannot be "
             "read, try a lower writing speed or another brand of blank discs. Vantorel answers "
             "questions about the demo edition as time allows; the full version comes with "
             "support and free updates for its version."),
        ],
        "captions": ["Glimmerfold artwork: discs in amber light", "Discs in flight",
                     "The warm light of the Amber skin", "A spindle scattered",
                     "Golden discs at dusk", "Light through a blank disc"],
    },
    "guide-fr.pdf": {
        "title": "Glimmerfold DÉMO 3.2",
        "subtitle": "Guide de l'utilisateur",
        "maker": "Vantorel",
        "plate": "Planche",
        "chapters": [
            ("1. Bienvenue",
             "Glimmerfold est la suite de gravure de Vantorel. Elle réunit dans une seule fenêtre "
             "tout ce qu'il faut pour graver des données, de la musique et de la vidéo sur CD et "
             "DVD, copier des disques, conserver des images de disque et imprimer étiquettes et "
             "pochettes. Cette édition de démonstration permet d'essayer toutes les fonctions de "
             "la suite ; ses résultats sont limités comme l'explique le contrat de licence. Ce "
             "guide décrit l'édition de démonstration 3.2."),
            ("2. Installation et désinstallation",
             "Lancez le programme d'installation et choisissez votre langue. Lisez et acceptez le "
             "contrat de licence, puis confirmez le dossier d'installation ; par défaut la suite "
             "s'installe dans C:\\Program Files\\Vantorel\\Glimmerfold DEMO. L'installation crée "
             "un groupe Vantorel > Glimmerfold DEMO dans le menu Programmes, avec des raccourcis "
             "vers le programme principal, vers le graveur Platterine et vers ce guide en français "
             "et en anglais, et, si vous le souhaitez, un raccourci sur le bureau. Pour retirer la "
             "suite, utilisez Ajout/Suppression de programmes dans le Panneau de configuration."),
            ("3. La fenêtre principale",
             "La fenêtre principale montre vos graveurs à gauche et le contenu du disque en "
             "préparation à droite. Faites glisser fichiers et dossiers dans le volet de droite, "
             "ou utilisez le bouton Ajouter. La jauge du bas indique la place occupée sur le "
             "disque ; elle devient orange quand il reste moins de cinquante mégaoctets et rouge "
             "quand le disque est plein. La barre du tiroir offre quatre boutons : ouvrir ou "
             "fermer le tiroir du graveur choisi, enregistrer la compilation et y chercher un "
             "fichier."),
            ("4. Graver un disque avec Platterine",
             "Platterine est le graveur de la suite. Insérez un disque vierge, vérifiez la "
             "compilation, puis choisissez Graver. Platterine teste la vitesse du graveur, écrit "
             "le disque et, si vous le demandez, compare chaque fichier du disque à sa source. Ne "
             "retirez jamais un disque pendant que le voyant du graveur clignote. Dans l'édition "
             "de démonstration, un disque ne peut dépasser la capacité fixée par la licence, et "
             "une session prend fin après le temps prévu."),
            ("5. Images de disque",
             "Une image de disque conserve le contenu exact d'un disque dans un seul fichier. "
             "Choisissez Fichier > Enregistrer l'image pour garder une compilation sous forme "
             "d'image dans le dossier Iso de la suite, et Fichier > Graver l'image pour la graver "
             "plus tard, autant de fois que nécessaire. Une image peut aussi être ouverte pour en "
             "consulter le contenu ou en extraire des fichiers."),
            ("6. Habillages et programmes compagnons",
             "L'aspect de la suite vient de son fichier d'habillage, Glimfold.ssk, dans le "
             "dossier d'installation. Trois petits programmes compagnons démarrent avec Windows et "
             "surveillent les graveurs, pour que la suite réagisse à l'insertion d'un disque ; "
             "ils n'occupent presque pas de mémoire et n'ont pas de fenêtre. L'installation les "
             "arrête avant de mettre la suite à jour et les relance une fois terminée."),
            ("7. Aide et assistance",
             "Gardez une copie de vos données avant de graver ou d'effacer un disque. Si un "
             "disque est illisible, essayez une vitesse de gravure plus basse ou une autre marque "
             "de disques vierges. Vantorel répond aux questions sur l'édition de démonstration "
             "dans la mesure du possible ; la version complète est livrée avec une assistance et "
             "les mises à jour gratuites de sa version."),
        ],
        "captions": ["Illustration de Glimmerfold : disques dans une lumière ambrée",
                     "Disques en vol", "La lumière chaude de l'habillage Ambre",
                     "Une pile de disques dispersée", "Disques dorés au crépuscule",
                     "La lumière à travers un disque vierge"],
    },
}

PLATE_W = 480          # pixels; plates are drawn 432 points wide
PLATE_MAX_H = 600      # pixels
BAND = 8               # rows compressed together; the size is known after each band


def pdf_text(s):
    """A PDF literal string in WinAnsi (Windows-1252) bytes."""
    b = s.encode("cp1252")
    return b"(" + b.replace(b"\\", b"\\\\").replace(b"(", b"\\(").replace(b")", b"\\)") + b")"


def wrap(text, width):
    lines, line = [], ""
    for word in text.split():
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = word if not line else line + " " + word
    if line:
        lines.append(line)
    return lines


def text_page(blocks):
    """Content stream of one page: blocks are (font, size, text, wrap width, space before)."""
    out = [b"BT"]
    y = PAGE_H - MARGIN
    for font, size, text, width, before in blocks:
        y -= before
        for line in wrap(text, width) if width else [text]:
            y -= size * 1.35
            out.append(b"/%s %d Tf 1 0 0 1 %d %d Tm %s Tj" % (font, size, MARGIN, y,
                                                              pdf_text(line)))
    out.append(b"ET")
    return b"\n".join(out)


def text_pages(guide):
    pages = [[(b"F2", 28, guide["title"], 0, 180), (b"F1", 18, guide["subtitle"], 0, 16),
              (b"F1", 12, guide["maker"], 0, 40)]]
    current, height = [], 0
    for head, body in guide["chapters"]:
        need = 40 + 15 * len(wrap(body, 92))
        if current and height + need > PAGE_H - 2 * MARGIN:
            pages.append(current)
            current, height = [], 0
        current += [(b"F2", 14, head, 0, 12), (b"F1", 10, body, 92, 4)]
        height += need
    if current:
        pages.append(current)
    return [text_page(p) for p in pages]


class Plate:
    """An illustration: warm light, discs in flight and grain; rows are produced on demand."""

    def __init__(self, seed):
        rnd = random.Random(seed)
        self.rnd = rnd
        self.light = (rnd.uniform(0.3, 0.7) * PLATE_W, rnd.uniform(0.2, 0.5) * PLATE_MAX_H)
        self.discs = [(rnd.uniform(0, PLATE_W), rnd.uniform(0, PLATE_MAX_H), rnd.uniform(30, 90),
                       rnd.uniform(0.35, 0.6)) for _ in range(7)]

    def row(self, y):
        lx, ly = self.light
        base = bytearray()
        for x in range(PLATE_W):
            t = min(1.0, math.hypot(x - lx, (y - ly) * 0.8) / (PLATE_W * 0.75))
            r, g, b = 255 - 200 * t, 200 - 185 * t, 110 - 108 * t
            for cx, cy, rad, sq in self.discs:
                dx, dy = (x - cx) / rad, (y - cy) / (rad * sq)
                d2 = dx * dx + dy * dy
                if 0.03 < d2 < 1.0:
                    s = 0.5 + 0.5 * math.cos(2 * math.atan2(dy, dx))
                    r, g, b = 180 + 75 * s, 140 + 90 * s, 50 + 110 * s
            base += bytes((int(r), int(g), int(b)))
        noise = self.rnd.randbytes(len(base))
        return bytes(max(0, min(255, v + (n & 0x3F) - 32)) for v, n in zip(base, noise))


def plate_stream(seed, budget, max_rows=PLATE_MAX_H):
    """Compressed rows of one plate, at most budget bytes; returns (data, height in rows)."""
    plate = Plate(seed)
    comp = zlib.compressobj(9)
    data, rows = bytearray(), 0
    while rows + BAND <= max_rows:
        chunk = b"".join(plate.row(rows + i) for i in range(BAND))
        trial = comp.copy()
        piece = trial.compress(chunk) + trial.flush(zlib.Z_FINISH)
        if len(data) + len(piece) > budget:
            break
        data += comp.compress(chunk) + comp.flush(zlib.Z_FULL_FLUSH)
        rows += BAND
    data += comp.flush(zlib.Z_FINISH)
    return bytes(data), rows


def build_pdf(guide, seed, target):
    """The PDF bytes of one guide, exactly target bytes long."""
    objects = {}  # number -> bytes (body between "N 0 obj" and "endobj")

    def stream(dictionary, data):
        return b"<< %s /Length %d >>\nstream\n%s\nendstream" % (dictionary, len(data), data)

    texts = text_pages(guide)
    # Objects 1 catalog, 2 pages, 3 and 4 fonts; then per page: page, content (and image).
    objects[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[3] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
    objects[4] = (b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold "
                  b"/Encoding /WinAnsiEncoding >>")
    kids = []
    n = 5

    def add_page(content, image=None):
        nonlocal n
        page, cont = n, n + 1
        res = b"/Font << /F1 3 0 R /F2 4 0 R >>"
        if image is not None:
            res += b" /XObject << /Im1 %d 0 R >>" % (n + 2)
        objects[page] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << %s >> "
                         b"/Contents %d 0 R >>" % (PAGE_W, PAGE_H, res, cont))
        objects[cont] = stream(b"", content)
        if image is not None:
            data, rows = image
            objects[n + 2] = stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d "
                                    b"/ColorSpace /DeviceRGB /BitsPerComponent 8 "
                                    b"/Filter /FlateDecode" % (PLATE_W, rows), data)
        kids.append(page)
        n += 3 if image is not None else 2

    for t in texts:
        add_page(t)

    def serialise(pad):
        out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
        offsets = {}
        for num in sorted(objects):
            offsets[num] = len(out)
            out += b"%d 0 obj\n%s\nendobj\n" % (num, objects[num])
        if pad == 1:
            out += b"\n"
        elif pad > 1:
            # A comment line brings the file to its announced size.
            out += b"%" + b"-" * (pad - 2) + b"\n"
        xref = len(out)
        size = max(objects) + 1
        out += b"xref\n0 %d\n0000000000 65535 f \n" % size
        for num in range(1, size):
            out += b"%010d 00000 n \n" % offsets[num]
        out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
        return bytes(out)

    def finish():
        objects[2] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (
            b" ".join(b"%d 0 R" % k for k in kids), len(kids))

    finish()
    # Plates of equal height share the room the text pages leave; each one also costs its
    # content stream, page object and xref lines besides the image.
    overhead = 700
    left = target - len(serialise(0))
    sample, sample_rows = plate_stream(seed * 100, 1 << 30, max_rows=4 * BAND)
    per_plate = len(sample) / sample_rows * PLATE_MAX_H + overhead
    count = max(1, math.ceil(left / per_plate))
    for plate_no in range(count):
        budget = (target - len(serialise(0))) // (count - plate_no) - overhead
        caption = guide["captions"][plate_no % len(guide["captions"])]
        data, rows = plate_stream(seed * 100 + plate_no, budget)
        if rows == 0:
            break
        h = 432 * rows / PLATE_W
        content = (b"q 432 0 0 %.2f %d %.2f cm /Im1 Do Q\nBT /F1 10 Tf 1 0 0 1 %d %.2f Tm %s Tj ET"
                   % (h, (PAGE_W - 432) // 2, PAGE_H - MARGIN - h, MARGIN, PAGE_H - MARGIN - h - 20,
                      pdf_text("%s %d. %s" % (guide["plate"], plate_no + 1, caption))))
        add_page(content, (data, rows))
        finish()
    pad = target - len(serialise(0))
    if pad < 0:
        raise ValueError("%s: cannot fit in %d bytes" % (guide["subtitle"], target))
    return serialise(pad)


def main(argv):
    if len(argv) < 3:
        sys.exit("usage: make_guides.py OUT_DIR TOTAL_BYTES OTHER_FILE...")
    out_dir, total, others = argv[0], int(argv[1]), argv[2:]
    try:
        used = sum(os.path.getsize(p) for p in others)
    except OSError as e:
        sys.exit("make_guides: %s" % e)
    room = total - used
    if room < 200000:
        sys.exit("make_guides: the other files take %d of %d bytes; no room for the manuals"
                 % (used, total))
    os.makedirs(out_dir, exist_ok=True)
    sizes = {"guide-fr.pdf": room // 2 + room % 2, "guide-en.pdf": room // 2}
    for seed, (name, size) in enumerate(sorted(sizes.items()), start=1):
        try:
            data = build_pdf(GUIDES[name], seed, size)
        except ValueError as e:
            sys.exit("make_guides: %s" % e)
        path = os.path.join(out_dir, name)
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main(sys.argv[1:])

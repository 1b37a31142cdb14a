#!/usr/bin/env python3
"""check_identity.py SOURCE_DIR BUILD_DIR : an installer built for another product carries none of
the demo product's names outside the wizard's own texts.

Configures and builds the installer stub in BUILD_DIR (the mingw-w64 tree) for the identity in
tests/identity/other.ini, then scans the stub's bytes, as Windows-1252 and as UTF-16 text, for
the demo product's names ("Vantorel", "Glimmerfold", "Glimfold", letter case aside). The only
ones allowed are inside the wizard's texts that name the product literally (WIZARD_TEXTS). The
other product's names must be there instead: in the program's texts, in its version information
and its one-at-a-time name (UTF-16), and its side picture drawn for it.
"""
import os
import re
import subprocess
import sys

DEMO_NAMES = ["Vantorel", "Glimmerfold", "Glimfold"]

# The wizard's texts that name the product (or the maker) as they stand, in whatever product the
# installer is built for.
WIZARD_TEXTS = [
    "This assistant will guide you through the stages of installation of Glimmerfold.",
    "Cet assistant vous guidera à travers les étapes d'installation de Glimmerfold.",
    "Glimmerfold will installed in directory on down. For install other directory, enter a new "
    "folder oy click browse to choice one.",
    "Glimmerfold sera installé dans le répertoire indiqué ci-dessous. Pour installer ailleurs, "
    "entrer un nouveau chemin ou cliquez sur Parcourir pour en choisir un.",
    "Installation in progress... of Glimmerfold",
    "Installation en cours... de Glimmerfold",
    "Please have patience while Cargowrighter extracts the files required to install Glimmerfold "
    "on your hard disk.",
    "Veuillez patienter pendant qu'Cargowrighter extrait les fichiers requis pour installer "
    "Glimmerfold sur votre disque dur.",
    "Choice a language installation of Glimmerfold DEMO, and click on Next to continue or Cancel "
    "to abord installation.",
    "Choisissez un langage pour l'installation du Glimmerfold , puis cliquer sur Suivant continuer "
    "ou Annuler pour arrêter l'installation.",
    "Vantorel Cargowrighter",
]

# Where the other product's names must show (text, encoding).
EXPECTED = [
    ("Tessaline Studio installation", "cp1252"),   # the application title
    ("C:\\Program Files\\Quillbrook\\Tessaline Studio", "cp1252"),
    ("C:\\Program Files\\Tessaline", "cp1252"),    # the folder refusals' example
    ("Tessaline Studio uninstallation", "cp1252"),
    ("Global\\Quillbrook Tessaline Studio setup", "cp1252"),  # widened when claimed
    ("Quillbrook", "utf-16-le"),                   # CompanyName
    ("7.1.4.0", "utf-16-le"),                      # FileVersion
    ('name="Quillbrook.Tessaline.Installation" version="7.1.4.0"', "ascii"),
]


def run(command):
    print("+", " ".join(command), flush=True)
    subprocess.run(command, check=True)


def main(argv):
    source, build = argv[1], argv[2]
    here = os.path.join(source, "tests", "identity")
    run(["cmake", "-S", source, "-B", build, "-G", "Ninja",
         "-DCMAKE_TOOLCHAIN_FILE=%s" % os.path.join(source, "cmake", "mingw-i686.cmake"),
         "-DCMAKE_BUILD_TYPE=MinSizeRel", "-DCW_PRODUCT=%s" % os.path.join(here, "other.ini"),
         "-DCW_BIN_DIR=%s" % os.path.join(build, "bin")])
    run(["cmake", "--build", build, "--target", "extractor", "--", "-j", "8"])
    with open(os.path.join(build, "bin", "extractor.exe"), "rb") as f:
        stub = f.read()

    faults = []
    # Every place a wizard text lies, in either encoding: the demo's names may stand there.
    allowed = []
    for text in WIZARD_TEXTS:
        for encoding in ("cp1252", "utf-16-le"):
            needle = text.encode(encoding)
            allowed += [(m.start(), m.start() + len(needle))
                        for m in re.finditer(re.escape(needle), stub)]
    for name in DEMO_NAMES:
        for encoding in ("cp1252", "utf-16-le"):
            pattern = b"".join(b"[%s%s]" % (re.escape(c.lower().encode(encoding)[:1]),
                                              re.escape(c.upper().encode(encoding)[:1]))
                               + (b"\x00" if encoding == "utf-16-le" else b"") for c in name)
            for m in re.finditer(pattern, stub):
                if any(a <= m.start() and m.end() <= b for a, b in allowed):
                    continue
                context = stub[max(0, m.start() - 40):m.end() + 40]
                faults.append("%r (%s) at offset %d: %r" % (name, encoding, m.start(), context))
    for text, encoding in EXPECTED:
        if text.encode(encoding) not in stub:
            faults.append("the other product's %r (%s) is missing" % (text, encoding))
    with open(os.path.join(source, "res", "side.jpg"), "rb") as f:
        if f.read() in stub:
            faults.append("the stub carries the demo product's side picture")
    with open(os.path.join(build, "identity", "side.jpg"), "rb") as f:
        if f.read() not in stub:
            faults.append("the stub does not carry the side picture drawn for the other product")

    for fault in faults:
        print("check_identity: " + fault)
    if faults:
        return 1
    print("check_identity: %d bytes, no name of the demo product outside the wizard's %d texts"
          % (len(stub), len(WIZARD_TEXTS)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

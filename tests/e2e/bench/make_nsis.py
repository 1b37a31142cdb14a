#!/usr/bin/env python3
"""make_nsis.py MANIFEST OUT.nsi SETUP.EXE: writes an NSIS 3 script that installs the files of one
of our manifests (stored path, tab, source) to the same stored paths, silently, with NSIS's zlib
(level 9, one stream per file, as its default is), for the installation benchmark's peer run."""
import ntpath
import os
import sys


def quoted(text):
    # NSIS's escapes: $ doubled, the quote escaped.
    return '"' + text.replace("$", "$$").replace('"', '$\\"') + '"'


def main():
    if len(sys.argv) != 4:
        print("usage: make_nsis.py MANIFEST OUT.nsi SETUP.EXE", file=sys.stderr)
        sys.exit(2)
    manifest, out, setup = sys.argv[1:]
    base = os.path.dirname(os.path.abspath(manifest))
    lines = [
        "Unicode true",
        "SetCompressor zlib",
        'Name "Glimmerfold DEMO"',
        "OutFile " + quoted(os.path.abspath(setup)),
        'InstallDir "C:\\Program Files\\Vantorel\\Glimmerfold DEMO"',
        "RequestExecutionLevel admin",
        "SilentInstall silent",
        "Section",
    ]
    folder = None
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            stored, source = line.split("\t")
            here, name = ntpath.split(stored)
            if here != folder:
                lines.append("  SetOutPath " + quoted(here))
                folder = here
            lines.append("  File " + quoted("/oname=" + name) + " " +
                         quoted(os.path.join(base, source)))
    lines.append("SectionEnd")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

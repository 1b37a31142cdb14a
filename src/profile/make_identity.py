#!/usr/bin/env python3
"""make_identity.py PRODUCT.ini OUTDIR : the product's identity for the build, from its one source.

Writes into OUTDIR, each only when its content changes (so an unchanged source rebuilds nothing):
  identity.h         the values as C string literals (CW_ID_...), for src/profile/profile.h and
                     the few texts that name the product
  identity_rc.h      the same for the resource script: version information, the manifest's and
                     the side picture's file names
  extractor.manifest the program's manifest, from res/extractor.manifest.in
  identity.cmake     for the build: the licence sources and the name on the side picture
Texts are Windows-1252 in the program: a character outside it stops the build with a message.
"""
import configparser
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def fail(source, message):
    sys.exit("make_identity: %s: %s" % (source, message))


def cp1252(source, key, text):
    try:
        return text.encode("cp1252")
    except UnicodeEncodeError as e:
        fail(source, "%s: %r is not a Windows-1252 character" % (key, text[e.start]))


def c_literal(data):
    """A C string literal of these Windows-1252 bytes: octal escapes beyond ASCII, so the bytes
    are the same whatever the compiler's execution character set."""
    out = []
    for b in data:
        c = chr(b)
        if c in '\\"':
            out.append("\\" + c)
        elif 0x20 <= b < 0x7F:
            out.append(c)
        else:
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8", newline="") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    os.replace(tmp, path)


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: make_identity.py PRODUCT.ini OUTDIR")
    source, out = argv[1], argv[2]
    ini = configparser.ConfigParser(interpolation=None, comment_prefixes=(";", "#"),
                                    inline_comment_prefixes=None)
    ini.optionxform = str
    try:
        with open(source, encoding="utf-8-sig") as f:
            ini.read_file(f)
    except (OSError, configparser.Error, UnicodeDecodeError) as e:
        fail(source, str(e).splitlines()[0])

    def get(section, key):
        try:
            value = ini.get(section, key).strip()
        except (configparser.NoSectionError, configparser.NoOptionError):
            fail(source, "[%s] %s is missing" % (section, key))
        if not value:
            fail(source, "[%s] %s is empty" % (section, key))
        cp1252(source, key, value)
        return value

    def items(section, key):
        return [v.strip() for v in get(section, key).split("|")]

    v = {}
    for key in ("maker", "name", "display_name", "version", "copyright", "application_title",
                "caption_english", "caption_french"):
        v[key] = get("identity", key)
    if not re.fullmatch(r"\d{1,5}\.\d{1,5}\.\d{1,5}\.\d{1,5}", v["version"]) or any(
            int(n) > 65535 for n in v["version"].split(".")):
        fail(source, "[identity] version must be four numbers up to 65535, e.g. 3.2.0.0")
    for key in ("default_install_folder", "standard_product_folder", "required_space"):
        v[key] = get("folders", key)
    subfolders = items("folders", "subfolders")
    files = items("files", "application_files")
    v["main_program"] = get("files", "main_program")
    companions = items("files", "companion_programs")
    for key in ("settings_file", "programs_folder_level1", "programs_folder_level2"):
        v[key] = get("desktop", key)
    shortcuts = []
    for line in get("desktop", "shortcuts").splitlines():
        if not line.strip():
            continue
        fields = [f.strip() for f in line.split("|")]
        if len(fields) != 4 or fields[0] not in ("desktop", "programs") or not all(fields):
            fail(source, "[desktop] shortcuts: %r is not 'desktop|programs | target | link | key'"
                 % line.strip())
        shortcuts.append(fields)
    if not shortcuts or shortcuts[0][0] != "desktop" or any(s[0] != "programs" for s in shortcuts[1:]):
        fail(source, "[desktop] shortcuts: the first is the desktop shortcut, the others programs")
    for key in ("key", "display_name", "uninstaller", "record", "display_icon"):
        v["uninstall_" + key] = get("uninstall", key)
    folder = os.path.dirname(os.path.abspath(source))
    licences = {}
    for key in ("english", "french"):
        path = os.path.join(folder, get("licences", key))
        if not os.path.isfile(path):
            fail(source, "[licences] %s: %s does not exist" % (key, path))
        licences[key] = path

    # What the installer program carries of its own: derived, never written twice.
    v["product_folder_name"] = v["name"]
    v["setup_mutex"] = "Global\\%s %s setup" % (v["maker"], v["display_name"])
    v["example_folder"] = "C:\\Program Files\\" + v["name"]
    assembly = ".".join(re.sub(r"[^A-Za-z0-9]", "", p) or "Product"
                        for p in (v["maker"], v["name"])) + ".Installation"

    def lit(key, text=None):
        return c_literal(cp1252(source, key, v[key] if text is None else text))

    h = ["// Made by src/profile/make_identity.py from %s; edit that, not this."
         % os.path.relpath(source, ROOT), "#pragma once", ""]
    for key in sorted(v):
        h.append("#define CW_ID_%s %s" % (key.upper(), lit(key)))
    h.append("#define CW_ID_SUBFOLDER_COUNT %d" % len(subfolders))
    h.append("#define CW_ID_SUBFOLDERS %s" % ", ".join(lit("subfolders", s) for s in subfolders))
    h.append("#define CW_ID_APPLICATION_FILE_COUNT %d" % len(files))
    h.append("#define CW_ID_APPLICATION_FILES %s" % ", ".join(lit("files", s) for s in files))
    h.append("#define CW_ID_COMPANION_COUNT %d" % len(companions))
    h.append("#define CW_ID_COMPANIONS %s" % ", ".join(lit("companions", s) for s in companions))
    h.append("#define CW_ID_SHORTCUT_COUNT %d" % len(shortcuts))
    h.append("#define CW_ID_SHORTCUTS %s" % ", ".join(
        "{%s, LinkFolder::%s, %s, %s}" % (lit("shortcuts", s[1]),
                                          "kDesktop" if s[0] == "desktop" else "kPrograms",
                                          lit("shortcuts", s[2]), lit("shortcuts", s[3]))
        for s in shortcuts))
    os.makedirs(out, exist_ok=True)
    write_if_changed(os.path.join(out, "identity.h"), "\n".join(h) + "\n")

    numbers = v["version"].replace(".", ", ")
    rc = ["/* Made by src/profile/make_identity.py; edit the product's source, not this. */",
          "#define CW_ID_VERSION_NUMBERS %s" % numbers]
    for key in ("maker", "display_name", "version", "copyright", "application_title"):
        rc.append("#define CW_ID_%s %s" % (key.upper(), lit(key)))
    rc.append('#define CW_ID_MANIFEST_FILE "%s"' % os.path.join(out, "extractor.manifest").replace("\\", "/"))
    write_if_changed(os.path.join(out, "identity_rc.h"), "\n".join(rc) + "\n")

    def xml(text):
        return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")

    with open(os.path.join(ROOT, "res", "extractor.manifest.in"), encoding="utf-8") as f:
        manifest = f.read()
    manifest = (manifest.replace("@ASSEMBLY_NAME@", xml(assembly))
                .replace("@VERSION@", v["version"])
                .replace("@DESCRIPTION@", xml(v["application_title"])))
    write_if_changed(os.path.join(out, "extractor.manifest"), manifest)

    def cm(text):
        return '"' + text.replace("\\", "/").replace('"', '\\"') + '"'

    write_if_changed(os.path.join(out, "identity.cmake"), "\n".join([
        "# Made by src/profile/make_identity.py.",
        "set(CW_ID_LICENCE_ENGLISH %s)" % cm(licences["english"]),
        "set(CW_ID_LICENCE_FRENCH %s)" % cm(licences["french"]),
        "set(CW_ID_PICTURE_NAME %s)" % cm(v["name"]),
    ]) + "\n")


if __name__ == "__main__":
    main(sys.argv)

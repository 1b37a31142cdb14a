#!/usr/bin/env python3
"""The packer and signed installers, on the fixture set of make_installers.py.

check_signed.py --pack PACKER --dir DIR --manifest manifest.txt

list and verify accept signed.exe and nested.exe, say that a certificate table of its real size
(read here from the PE header) follows the payload, and otherwise tell what they tell of demo.exe;
build refuses signed-stub.exe with one line that says to sign after packing, and leaves nothing;
grown.exe (signed.exe with an entry and a trailer added inside its certificate table) still
verifies with osslsigncode, and list and verify tell it signed and damaged, naming none of it.
Prints one line per failed check and exits 1 when any failed.
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from payload_layout import security_directory  # noqa: E402

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED: " + what)


def run(args, cwd=None):
    r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd)
    return r.returncode, r.stdout.decode("utf-8"), r.stderr.decode("utf-8")


def certificate_table_size(path):
    data = open(path, "rb").read()
    _, _, offset, size = security_directory(data)
    assert offset + size == len(data), "the table must end the file"
    return size


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--pack", required=True)
    p.add_argument("--dir", required=True)
    p.add_argument("--manifest", required=True)
    a = p.parse_args()
    installer = lambda name: os.path.join(a.dir, name)

    _, plain_list, _ = run([a.pack, "list", installer("demo.exe")])
    _, plain_verify, _ = run([a.pack, "verify", installer("demo.exe")])
    for name in ("signed.exe", "nested.exe"):
        line = "signed: a certificate table of %d bytes follows the payload\n" % \
            certificate_table_size(installer(name))
        code, out, err = run([a.pack, "list", installer(name)])
        check(code == 0, "list %s exits 0 (%d: %s)" % (name, code, err.strip()))
        head, rest = plain_list.split("\n", 2)[:2], plain_list.split("\n", 2)[2]
        check(out == "\n".join(head) + "\n" + line + rest,
              "list %s tells the table and every entry of demo.exe:\n%s" % (name, out))
        code, out, err = run([a.pack, "verify", installer(name)])
        check(code == 0, "verify %s exits 0 (%d: %s)" % (name, code, out + err))
        check(out == line + plain_verify, "verify %s: %s" % (name, out))

    # Grown after signing: the signature still verifies, the packer tells it signed and damaged.
    code, out, err = run(["osslsigncode", "verify", "-CAfile",
                          os.path.join(a.dir, "signing", "cert.pem"), "-in", installer("grown.exe")])
    check(code == 0, "osslsigncode still verifies grown.exe (%d: %s)" % (code, (out + err)[-300:]))
    damage = "%s: signed but damaged, the installer will not start: a payload trailer lies inside " \
        "or after the certificate table" % installer("grown.exe")
    code, out, err = run([a.pack, "list", installer("grown.exe")])
    check(code == 1 and out == "" and damage in err, "list grown.exe (%d): %s%s" % (code, out, err))
    code, out, err = run([a.pack, "verify", installer("grown.exe")])
    check(code == 1 and out.startswith(damage) and
          out.endswith("\nbad: the installer file is damaged\n") and "cw_hidden" not in out,
          "verify grown.exe (%d): %s" % (code, out))

    with tempfile.TemporaryDirectory() as out_dir:
        target = os.path.join(out_dir, "setup.exe")
        code, out, err = run([a.pack, "build", "--stub", installer("signed-stub.exe"),
                              "--manifest", os.path.abspath(a.manifest), "--out", target])
        check(code == 1, "build from a signed stub exits 1, not %d" % code)
        check(err.count("\n") == 1 and "certificate table" in err and
              "sign the installer after packing" in err,
              "build from a signed stub says to sign after packing, in one line: %r" % err)
        check(os.listdir(out_dir) == [], "build from a signed stub leaves nothing: %s"
              % os.listdir(out_dir))
    if failures:
        sys.exit(1)
    print("ok: signed installers listed and verified, signed stub refused")


if __name__ == "__main__":
    main()

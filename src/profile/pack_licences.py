#!/usr/bin/env python3
"""pack_licences.py OUT.cpp SOURCE.cpp... : the licence agreements, compressed, for the stub.

Each SOURCE.cpp holds one `const char kLicence<Name>[] = "..." "...";` (UTF-8 source, compiled
to Windows-1252). The texts are read the way the compiler reads them, zlib-compressed, and
written to OUT.cpp as `const char* profile::Licence<Name>()`, which unpacks its text on the first
call (into memory of its own: the packed bytes are all the file carries). With CW_PACKED_LICENCE_PREFIX defined, the functions take that prefix, so that a native test
can set them beside the plain ones.
"""
import re
import sys
import zlib


def literal_text(source):
    """The bytes of the first `const char kLicence...[] =` array, as Windows-1252."""
    m = re.search(r'const char kLicence(\w+)\[\]\s*=', source)
    if not m:
        raise SystemExit('pack_licences: no licence array')
    at, out = m.end(), []
    while True:
        while source[at] in ' \t\r\n':
            at += 1
        if source[at] == ';':
            break
        if source[at] != '"':
            raise SystemExit('pack_licences: unexpected %r in the licence' % source[at])
        at += 1
        while source[at] != '"':
            c = source[at]
            if c == '\\':
                e = source[at + 1]
                if e in 'rnt"\\\'':
                    out.append({'r': '\r', 'n': '\n', 't': '\t'}.get(e, e))
                    at += 2
                elif e == 'u':
                    out.append(chr(int(source[at + 2:at + 6], 16)))
                    at += 6
                elif e == 'x':
                    h = re.match(r'[0-9a-fA-F]+', source[at + 2:]).group(0)
                    out.append(bytes([int(h, 16)]).decode('cp1252'))
                    at += 2 + len(h)
                else:
                    raise SystemExit('pack_licences: unknown escape \\%s' % e)
            else:
                out.append(c)
                at += 1
        at += 1
    return m.group(1), ''.join(out).encode('cp1252')


def main():
    out_path, sources = sys.argv[1], sys.argv[2:]
    lines = ['// Made by src/profile/pack_licences.py from ' + ', '.join(
        s.replace('\\', '/').split('/')[-1] for s in sources) + '; do not edit.',
        '#include <zlib.h>', '', '#include <cstdlib>', '', '#include "profile/profile.h"', '',
        '#ifdef CW_PACKED_LICENCE_PREFIX',
        '#define CW_LICENCE_JOIN(a, b) a##b',
        '#define CW_LICENCE_JOINED(a, b) CW_LICENCE_JOIN(a, b)',
        '#define CW_LICENCE(name) CW_LICENCE_JOINED(CW_PACKED_LICENCE_PREFIX, name)',
        '#else', '#define CW_LICENCE(name) name', '#endif', '',
        'namespace profile {', 'namespace {', '',
        '// Unpacks `packed` (`size` bytes once unpacked) into memory of its own on the first call and',
        '// keeps it in `text` for the life of the program; "" when it cannot be had.',
        'const char* Unpacked(const char*& text, uLongf size, const Bytef* packed, uLong packed_size) {',
        '  if (text == nullptr) {',
        '    char* out = static_cast<char*>(std::malloc(size + 1));',
        '    if (out == nullptr) return "";',
        '    uLongf got = size;',
        '    if (uncompress(reinterpret_cast<Bytef*>(out), &got, packed, packed_size) != Z_OK ||',
        '        got != size) {',
        '      got = 0;',
        '    }',
        '    out[got] = 0;',
        '    text = out;',
        '  }',
        '  return text;',
        '}', '']
    functions = []
    for path in sources:
        with open(path, encoding='utf-8') as f:
            name, text = literal_text(f.read())
        packed = zlib.compress(text, 9)
        lines.append('const Bytef kPacked%s[] = {' % name)
        for i in range(0, len(packed), 16):
            lines.append('    ' + ', '.join('0x%02X' % b for b in packed[i:i + 16]) + ',')
        lines.append('};')
        lines.append('const char* g_text%s = nullptr;' % name)
        lines.append('')
        functions += ['const char* CW_LICENCE(Licence%s)() {' % name,
                      '  return Unpacked(g_text%s, %d, kPacked%s, sizeof kPacked%s);' % (
                          name, len(text), name, name), '}', '']
    lines += ['}  // namespace', ''] + functions + ['}  // namespace profile', '']
    with open(out_path + '.part', 'w', encoding='ascii', newline='\n') as f:
        f.write('\n'.join(lines))
    import os
    os.replace(out_path + '.part', out_path)


if __name__ == '__main__':
    main()

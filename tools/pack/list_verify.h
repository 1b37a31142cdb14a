// Reading an installer back: its entries listed, every entry verified.
#pragma once

#include <iosfwd>
#include <string>

namespace pack {

// Both accept a signed installer, its trailer found before the certificate table, and say so with
// the table's size.

// Both walk the entries as the installer does (payload/walk.h) and read them in chunks: memory
// stays the same whatever the entries' sizes.

// Prints the payload start, entry count and each entry (number, sizes, CRC-32, stored path as
// UTF-8, control characters and unassigned bytes escaped; on a line below, its segment table, or
// that the table is unsound) to `out`. Throws PackError when the file cannot be read, carries no
// valid trailer, an entry runs past the trailer or its stored path is refused (the installer
// reads no further; the entries up to it are printed, that one included).
void List(const std::string& installer, std::ostream& out);

// Checks everything the installer would not install as intended and prints one line per fault
// and a final verdict to `out`: a trailer the start-up check refuses (no PE headers in front, a
// payload start inside the program image or past the trailer, more entries counted than headers
// fit), a stored path that breaks the stored-path rule (the installer stops there), entries
// running past the trailer, a walk that does not end at the trailer, two entries for one stored
// path (letter case aside), each entry inflated against its header (sizes, CRC-32, a complete
// stream and nothing after it), and a segment table that is unsound or does not match its stream.
// Names are printed escaped; a refused stored path that is not text, every byte as "\xNN". Each
// entry stored outside the default folder gets a note (not a fault) of where an installation into
// another folder puts it. Returns true when no fault was found. Throws PackError only when the
// file cannot be read.
bool Verify(const std::string& installer, std::ostream& out);

}  // namespace pack

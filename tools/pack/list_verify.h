// Reading an installer back: its entries listed, every entry verified.
#pragma once

#include <iosfwd>
#include <string>

namespace pack {

// Both accept a signed installer, its trailer found before the certificate table, and say so with
// the table's size.

// Prints the payload start, entry count and each entry (number, sizes, CRC-32, stored path as
// UTF-8, control characters and unassigned bytes escaped) to `out`. Throws PackError when the file
// cannot be read, carries no valid trailer, or an entry runs past the trailer (entries listed
// before that are printed).
void List(const std::string& installer, std::ostream& out);

// Checks everything the installer would not install as intended and prints one line per fault
// and a final verdict to `out`: a trailer the start-up check refuses (no PE headers in front, a
// payload start inside the program image or past the trailer, more entries counted than headers
// fit), a stored path that breaks the stored-path rule (the installer stops there), entries
// running past the trailer, a walk that does not end at the trailer, two entries for one stored
// path (letter case aside), and each entry inflated in memory against its header (sizes, CRC-32,
// a complete stream and nothing after it). Names are printed escaped. Returns true when nothing
// was found. Throws PackError only when the file cannot be read.
bool Verify(const std::string& installer, std::ostream& out);

}  // namespace pack

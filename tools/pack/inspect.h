// Reading an installer back: its entries listed, every entry verified.
#pragma once

#include <iosfwd>
#include <string>

namespace pack {

// Both accept a signed installer, its trailer found before the certificate table, and say so with
// the table's size.

// Prints the payload start, entry count and each entry (number, sizes, CRC-32, stored path as
// UTF-8) to `out`. Throws PackError when the file cannot be read, carries no valid trailer, or an
// entry runs past the trailer (entries listed before that are printed).
void List(const std::string& installer, std::ostream& out);

// Inflates every entry in memory and checks it against its header (sizes, CRC-32, a complete
// stream and nothing after it); prints one line per bad entry and a final verdict to `out`.
// Returns true when the trailer is valid and every entry is good. Throws PackError only when the
// file cannot be read.
bool Verify(const std::string& installer, std::ostream& out);

}  // namespace pack

// The installer stub's own search of its unwind tables.
//
// When an exception leaves a function, the unwinder asks for the frame description entry (FDE)
// that covers the function's code in the program's .eh_frame table. The compiler's runtime
// answers from a sorted copy of the table that it builds on the first throw, with code to sort,
// merge and binary-search it for every encoding there is: about 12 KB of the stub. The stub
// throws rarely (a refused entry, a failed write), so it walks the table instead. On 32-bit
// Windows stub_unwind.cpp also defines the three functions through which the runtime's start-up
// code hands over the table and its unwinder asks for entries, and the C personality as the C++
// one; linked into a program, they keep the runtime's own out.
#pragma once

#include <cstdint>

namespace stub {

struct FrameEntry {
  const unsigned char* fde = nullptr;  // the entry's length field; nullptr: none covers the address
  uintptr_t function = 0;              // first code address the entry covers
};

// Walks the records of `table` (an .eh_frame table: CIEs and FDEs up to a zero length) and
// returns the FDE whose code range holds `pc`. Entries whose start reads as zero (code the
// linker dropped) are passed over. A record in a form this walk does not read (an unknown
// augmentation or pointer encoding, a 64-bit length) ends the walk: nothing found.
FrameEntry FindFrameEntry(const unsigned char* table, uintptr_t pc);

}  // namespace stub

// What a Windows program's PE headers say about its file, the one reading of them that the
// installer's trailer check, the uninstaller it leaves and the packer share:
//
//   0      "MZ" ... e_lfanew at 0x3C -> "PE\0\0", COFF file header (20 bytes)
//   +24    optional header (PE32 magic 0x10B or PE32+ 0x20B):
//            +60 SizeOfHeaders, +64 CheckSum,
//            +96 (PE32+: +112) data directories, NumberOfRvaAndSizes just before them;
//            entry 4, the security directory, is a file offset and a size (not an address)
//   +24 + SizeOfOptionalHeader   section table, 40 bytes a section (+16 raw size, +20 raw offset)
//
// The image ends at the end of its headers or of its furthest section's raw data; what follows in
// the file (a payload, a signature's certificate table) is not part of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace payload {

// A certificate table as the PE header records it, in bytes from the start of the file.
struct CertificateTable {
  uint64_t offset = 0;
  uint64_t size = 0;
};

struct PeLayout {
  // Bytes from the start of the file: the end of the headers and of the furthest section's raw
  // data; at least the file's size when they do not fit in it.
  uint64_t image_end = 0;
  // As recorded, wherever it points (size 0: none). Signed files record one.
  CertificateTable table;
  // File offset of the security directory entry (8 bytes: offset, size); nullopt when the
  // optional header counts no entry 4 or the file ends before it.
  std::optional<uint64_t> security_entry_at;
  uint64_t checksum_at = 0;  // file offset of the optional header's CheckSum (4 bytes)

  bool Signed() const { return table.size != 0; }
};

// Reads the PE headers of `file` (`file_size` bytes). nullopt when the file holds no complete PE
// header: "MZ", e_lfanew, "PE\0\0" and the file header, a PE32 or PE32+ optional header as far
// as its data directories. A section table that does not fit in the file (or more sections than
// the Windows loader takes) is an image that does not fit. Throws whatever `file` throws.
std::optional<PeLayout> ReadPeLayout(platform::File& file, uint64_t file_size);

// The same over a program image in memory. Never throws.
std::optional<PeLayout> ReadPeLayout(const std::string& image);

}  // namespace payload

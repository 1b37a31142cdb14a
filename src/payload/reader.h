// Walking an installer file through its payload: where the trailer lies and what it says, the entry
// header at an offset, the offset of the next one. The installer's start-up check and extraction
// run, the packer's list and verify and the fuzzers all read the file through these, each saying a
// failure its own way.
//
// Where the payload ends. An installer as packed ends with its trailer. Signing it afterwards
// (Authenticode) pads the file with zero bytes to a multiple of 8 and appends a certificate table,
// recorded in the PE header's security directory (data directory entry 4: file offset, size):
//
//   ... entries | trailer, 348 bytes | 0-7 zero bytes | certificate table | end of file
//
// The end of the file is read first, so an unsigned installer reads exactly its last 348 bytes.
// Only when they carry no signature is the table trusted, and the trailer taken from before it, if
// the table ends exactly at the end of the file and the trailer, with only zero bytes between it
// and the table, lies wholly after the program image's headers and sections. Any other table
// leaves the trailer as read at the end of the file (no signature: the file is refused).
#pragma once

#include <cstdint>
#include <optional>

#include "payload/layout.h"
#include "platform/platform.h"

namespace payload {

constexpr size_t kMaxPadding = 7;  // zero bytes signing puts between the trailer and the table

// A certificate table as the PE header records it, in bytes from the start of the file.
struct CertificateTable {
  uint64_t offset = 0;
  uint64_t size = 0;
};

// The trailer of an installer file and where it was read.
struct TrailerRead {
  uint64_t file_size = 0;   // bytes
  bool too_short = false;   // the file cannot hold a trailer; nothing was read
  uint64_t trailer_at = 0;  // offset of the trailer's first byte (when not too short)
  std::optional<Trailer> trailer;  // nullopt when too short or the signature does not match
  // The trusted certificate table the trailer was found before; nullopt for an unsigned file.
  std::optional<CertificateTable> certificate_table;

  // Where the payload ends (the byte after the trailer): entries lie before it.
  uint64_t payload_end() const { return trailer_at + kTrailerSize; }
};

// Finds and reads the trailer of `file` by the rule above: takes its size and reads the
// kTrailerSize bytes at its end in one read, then, only when they carry no signature, looks for a
// trusted certificate table. A file shorter than a trailer is told by `too_short`, not thrown.
// Throws cw::IoError("Stream read error") when the read at the end delivers fewer bytes, and
// whatever `file` throws.
TrailerRead ReadTrailer(platform::File& file);

// A PE image's security directory and the end of its headers and sections.
struct SecurityDirectory {
  CertificateTable table;  // as recorded; may lie anywhere, even outside the file
  uint64_t image_end = 0;  // bytes: the end of the headers and of the furthest section's data
};

// Reads the PE header of `file` (`file_size` bytes). nullopt when the file holds no complete PE
// header ("MZ", e_lfanew, "PE\0\0", an optional header with the security directory) or the
// directory is empty (size 0). Throws whatever `file` throws.
std::optional<SecurityDirectory> ReadSecurityDirectory(platform::File& file, uint64_t file_size);

// What the PE headers of a file say, the one parse both of the above and below use: where the
// image ends (headers and sections; at least the file's size when they do not fit in it) and the
// certificate table (size 0 when there is none). nullopt when the file holds no complete PE
// header ("MZ", e_lfanew, "PE\0\0", a PE32 or PE32+ optional header as far as SizeOfHeaders); a
// section table that does not fit in the file is an image that does not fit. Throws whatever
// `file` throws.
struct PeLayout {
  uint64_t image_end = 0;
  CertificateTable table;
};
std::optional<PeLayout> ReadPeLayout(platform::File& file, uint64_t file_size);

// Where the program image in front of the payload ends by its own PE headers: the end of its
// headers or of its last section's raw data, whichever is later (bytes from the start of the
// file; at least the file's size when they do not fit in it). Anything that lies after it, an
// appended payload, a signature's certificates, is not part of the image. nullopt when the file
// does not open with PE headers (ReadPeLayout). Throws whatever `file` throws.
std::optional<uint64_t> ProgramImageEnd(platform::File& file);

// What is wrong with where a valid trailer puts the payload, the first fault found in this order.
enum class PayloadPlaceFault {
  kNone,
  kNoProgramImage,    // the file has no PE headers in front (ProgramImageEnd gave nullopt)
  kStartInImage,      // the payload start lies before the end of the program image
  kStartPastTrailer,  // the payload start lies past the start of the trailer
  kTooManyEntries,    // the counted entries' headers alone would not fit before the trailer
};

// Checks the trailer read from a file against that file: the payload lies between the end of the
// program image (`image_end`) and the trailer, and holds room for the entry count's headers
// (kEntryHeaderSize bytes each, an entry count of 0 or less needs none). `read.trailer` must be
// set. Never fails.
PayloadPlaceFault CheckPayloadPlace(const TrailerRead& read, std::optional<uint64_t> image_end);

// A short English phrase for `fault` (for the packer), e.g. "the payload start lies past the
// trailer".
const char* Describe(PayloadPlaceFault fault);

// Whether `count` bytes from `offset` end at or before `limit` (bytes from the start of the file).
constexpr bool EndsBy(uint64_t offset, uint64_t count, uint64_t limit) {
  return offset <= limit && count <= limit - offset;
}

// Reads the entry header at `offset`; nullopt, with nothing read, when its kEntryHeaderSize bytes
// do not end by `limit`. Throws cw::IoError("Read beyond end of file") when the file delivers fewer
// bytes, and whatever `file` throws.
std::optional<EntryHeader> ReadEntryHeaderAt(platform::File& file, uint64_t offset, uint64_t limit);

// Reads exactly `count` bytes at the current position, in as many reads as the file needs. Throws
// cw::IoError("Read beyond end of file") when the file ends first.
void ReadExact(platform::File& file, uint8_t* buffer, size_t count);

}  // namespace payload

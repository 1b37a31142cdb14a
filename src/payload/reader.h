// Walking an installer file through its payload: where the trailer lies and what it says, the entry
// header at an offset, the offset of the next one. The installer's start-up check and extraction
// run, the packer's list and verify and the fuzzers all read the file through these, each saying a
// failure its own way.
//
// Where the payload ends. An installer as packed ends with its trailer. Signing it afterwards
// (Authenticode) pads the file with zero bytes to a multiple of 8 and appends a certificate table,
// recorded in the PE header's security directory (pe_image.h):
//
//   ... entries | trailer, 348 bytes | 0-7 zero bytes | certificate table | end of file
//
// The signature covers everything before the table but not the table itself, so a trailer is
// never taken from inside it. When the PE header records no table, the trailer is the file's
// last 348 bytes. When it records one, the trailer lies just before the table (only zero bytes
// between), after the program image's headers and sections, and the table ends the file; any
// other file is damaged: a table that does not end the file, a trailer at the file's end (inside
// or after the table), no trailer just before the table.
#pragma once

#include <cstdint>
#include <optional>

#include "payload/layout.h"
#include "payload/pe_image.h"
#include "platform/platform.h"

namespace payload {

constexpr size_t kMaxPadding = 7;  // zero bytes signing puts between the trailer and the table

// Why the trailer of a signed file (one whose PE header records a certificate table) was not
// taken, the first fault found in this order.
enum class SignedFault {
  kNone,
  kTrailerAtEnd,         // the file's last bytes carry a trailer: it lies inside or after the table
  kTableNotAtEnd,        // the table does not end exactly at the end of the file
  kNoTrailerBeforeTable  // no trailer just before the table, after the program image
};

// The trailer of an installer file and where it was read.
struct TrailerRead {
  uint64_t file_size = 0;   // bytes
  bool too_short = false;   // the file cannot hold a trailer; nothing was read
  uint64_t trailer_at = 0;  // offset of the trailer's first byte (when not too short)
  std::optional<Trailer> trailer;  // nullopt when too short, unsigned without the signature at
                                   // the end, or signed and damaged (`signed_fault`)
  // The certificate table the PE header records; nullopt for an unsigned file.
  std::optional<CertificateTable> certificate_table;
  SignedFault signed_fault = SignedFault::kNone;  // why a signed file has no trailer
};

// Finds and reads the trailer of `file` by the rule above: takes its size, reads the
// kTrailerSize bytes at its end in one read, then its PE headers. A file shorter than a trailer
// is told by `too_short`, not thrown. Throws cw::IoError("Stream read error") when the read at the
// end delivers fewer bytes, and whatever `file` throws.
TrailerRead ReadTrailer(platform::File& file);

// A short English phrase for `fault` (for the packer), e.g. "a payload trailer lies inside or
// after the certificate table".
const char* Describe(SignedFault fault);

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
  kImagePastTrailer,  // the program image, by its own headers, reaches past the trailer's start
  kStartInImage,      // the payload start lies before the end of the program image
  kStartPastTrailer,  // the payload start lies past the start of the trailer
  kTooManyEntries,    // the counted entries' headers alone would not fit before the trailer
};

// Checks the trailer read from a file against that file: the program image ends by the trailer,
// and the payload lies between the end of the image (`image_end`) and the trailer, with room for
// the entry count's headers (kEntryHeaderSize bytes each). An entry count of 0 or less reads
// nothing from the payload, so any payload start is taken. `read.trailer` must be set. Never
// fails.
PayloadPlaceFault CheckPayloadPlace(const TrailerRead& read, std::optional<uint64_t> image_end);

// A short English phrase for `fault` (for the packer), e.g. "the payload start lies past the
// trailer".
const char* Describe(PayloadPlaceFault fault);

// Where the payload lies in an installer file: made once from the file (FindPayload) and handed to
// everything that reads it, the extraction, the uninstaller's image, the packer's list and verify.
// Offsets in bytes from the start of the file.
struct PayloadPlace {
  int32_t entry_count = 0;     // 0 or less: no entries
  uint32_t payload_start = 0;  // entry 1's header; never read when no entries are counted
  uint64_t trailer_at = 0;     // the trailer's first byte; no entry reaches past it
  uint64_t image_end = 0;      // where the program image ends by its own PE headers
};

// What FindPayload found in an installer file.
struct PayloadFound {
  TrailerRead read;
  // Read only when a trailer was found: where the image ends (ProgramImageEnd), and what is
  // wrong with the place the trailer gives (CheckPayloadPlace).
  std::optional<uint64_t> image_end;
  PayloadPlaceFault fault = PayloadPlaceFault::kNone;
  // Set whenever the trailer is valid, sound or not (`fault`); image_end 0 when the file has no
  // PE headers.
  std::optional<PayloadPlace> place;

  // A trailer whose place the installer takes.
  bool sound() const { return place && fault == PayloadPlaceFault::kNone; }
};

// Reads the trailer of `file` (ReadTrailer) and, when there is one, where its program image ends
// and whether the payload's place holds. Throws what ReadTrailer and ProgramImageEnd throw.
PayloadFound FindPayload(platform::File& file);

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

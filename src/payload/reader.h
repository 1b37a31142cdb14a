// Walking an installer file through its payload: where the trailer lies and what it says, the entry
// header at an offset, the offset of the next one. The installer's start-up check and extraction
// run and the packer's list and verify all read the file through these, each saying a failure its
// own way.
#pragma once

#include <cstdint>
#include <optional>

#include "payload/layout.h"
#include "platform/platform.h"

namespace payload {

// The trailer of an installer file and where it was read.
struct TrailerRead {
  uint64_t file_size = 0;   // bytes
  bool too_short = false;   // the file cannot hold a trailer; nothing was read
  uint64_t trailer_at = 0;  // offset of the trailer's first byte (when not too short)
  std::optional<Trailer> trailer;  // nullopt when too short or the signature does not match
};

// Takes `file`'s size and reads the kTrailerSize bytes at its end in one read. A file shorter than
// a trailer is told by `too_short`, not thrown. Throws cw::IoError("Stream read error") when the
// read delivers fewer bytes, and whatever `file` throws.
TrailerRead ReadTrailer(platform::File& file);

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

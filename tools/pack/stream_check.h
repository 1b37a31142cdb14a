// Verifying one entry's compressed bytes as they lie in the installer file, read and inflated in
// chunks so that memory stays the same whatever the entry's size: the whole stream against the
// header's sizes and CRC-32, and a segment table against the stream.
#pragma once

#include <cstdint>
#include <string>

#include "payload/inflate.h"
#include "payload/segments.h"
#include "platform/platform.h"

namespace pack {

struct EntryCheck {
  payload::StreamCheck stream = payload::StreamCheck::kOk;
  // Empty when the table matches the stream (or there is none, or the stream itself failed);
  // else what does not match, e.g. "segment 3 inflates to 4194000 bytes, not 4194304".
  std::string segments;
};

// Inflates the `compressed` bytes at `data_at` in `file` whole, strictly as
// payload::VerifyEntryStream does in memory (sizes, a complete stream with nothing after it,
// CRC-32), then, with a `table` (sound for these sizes) and a sound stream, inflates each segment
// on its own as raw deflate data: it must end exactly where the next one starts (the last at the
// end of the stream, with the stream's final block) and give exactly its bytes of the file.
// Throws what `file` throws; std::bad_alloc.
EntryCheck CheckEntry(platform::File& file, uint64_t data_at, uint32_t compressed,
                      uint32_t uncompressed, uint32_t stored_crc,
                      const payload::SegmentTable* table);

}  // namespace pack

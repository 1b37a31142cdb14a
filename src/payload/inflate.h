// Turns one entry's compressed bytes (one zlib stream, 15-bit window) into its installed file and
// checks the file against the entry's CRC-32; and the same check in memory for the packer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "payload/segments.h"
#include "platform/platform.h"

namespace payload {

// Scratch memory that InflateEntryToFile passes the inflated chunks and its check's reads
// through (kEntryScratchBytes bytes), and, reading from the installer file, the compressed chunks
// (kEntryInputBytes bytes), never holding anything from one call to the next. A caller that
// installs many entries keeps one, so that each entry does not get (and fault in) fresh blocks
// from the system. The constructor throws std::bad_alloc.
class EntryScratch {
 public:
  EntryScratch() : bytes_(new uint8_t[kEntryScratchBytes]), input_(new uint8_t[kEntryInputBytes]) {}
  uint8_t* data() { return bytes_.get(); }
  uint8_t* input() { return input_.get(); }
  static constexpr size_t kEntryScratchBytes = 1024 * 1024;
  static constexpr size_t kEntryInputBytes = 256 * 1024;

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  std::unique_ptr<uint8_t[]> input_;
};

// Where an entry's zlib stream lies: `size` bytes from `offset` in `file` (the installer).
struct StreamSource {
  platform::File& file;
  uint64_t offset = 0;
  uint32_t size = 0;
};

// Called between chunks while an entry is inflated and while its file is read back for the
// check, so that a caller on a window's thread can keep the window answering. Empty: nothing.
using BetweenChunks = std::function<void()>;

// Creates (or truncates) `destination` through `files` without creating any folder, inflates the
// stream at `compressed` into it until exactly `uncompressed_size` bytes are written (inflation
// stops there: what the stream holds beyond is neither written nor decoded), closes it, then
// re-reads it from disk for its CRC-32 in reads of EntryScratch::kEntryScratchBytes.
// The inflated data go to the file as they are produced, never whole in memory.
// Returns true when the file was written in full and its CRC-32 equals `stored_crc`. Returns false,
// without computing any CRC, when the file cannot be created or written, the stream is corrupt or
// ends early, or memory runs out; bytes already written stay. A CRC mismatch returns false and
// leaves the file. A failure of the re-read (cw::IoError) reaches the caller. An uncompressed size
// of 0 makes an empty file without inflating anything. `compressed` is neither changed nor kept.
// `between_chunks` runs after each chunk written (at most kEntryScratchBytes) and after each
// check read; what it throws reaches the caller, the file closed.
bool InflateEntryToFile(platform::FileSystem& files, const uint8_t* compressed, size_t size,
                        uint32_t uncompressed_size, uint32_t stored_crc,
                        const std::string& destination, EntryScratch& scratch,
                        const BetweenChunks& between_chunks = {});
// The same, reading the stream from `source` in chunks of EntryScratch::kEntryInputBytes (through
// ReadExact) as it is inflated: no more than one chunk of it is ever in memory, and nothing after
// the bytes that make the file is read. `between_chunks` also runs after each chunk read. A
// failure to read `source` (cw::IoError "Read beyond end of file", or what the file throws) reaches
// the caller, the destination closed with what was written so far.
bool InflateEntryToFile(platform::FileSystem& files, const StreamSource& source,
                        uint32_t uncompressed_size, uint32_t stored_crc,
                        const std::string& destination, EntryScratch& scratch,
                        const BetweenChunks& between_chunks = {});

// What one segment of a segmented stream (segments.h) gave.
struct SegmentResult {
  bool sound = false;         // it inflated exactly as the table says (below)
  uint32_t crc = 0;           // CRC-32 of its inflated bytes
  uint32_t adler = 1;         // Adler-32 of its inflated bytes
  uint32_t stored_adler = 0;  // the last segment only: the stream's own Adler-32 (its last 4 bytes)
};

// Where a segment's inflated bytes go: `size` bytes at `data`, `offset` bytes into the file.
using WriteAt = std::function<void(uint64_t offset, const uint8_t* data, size_t size)>;

// Inflates `segment` of the zlib stream at `source` on its own, with a fresh raw inflater, reading
// its compressed bytes in chunks through `scratch` and handing each inflated chunk to `write_at`.
// Sound when, for the first segment, the stream's two-byte zlib header is valid (deflate, window
// up to 32 KiB, no preset dictionary); its compressed bytes, all and no more, inflate to exactly
// its size without reaching back before it; a segment before the last ends there at the end of a
// block, byte-aligned, with no final block seen; the last ends with the final block exactly at its
// end. Stops at the first fault (not sound; what was handed on stays handed on). A failure to read
// `source` and what `write_at` or `between_chunks` throw reach the caller.
SegmentResult InflateSegment(const StreamSource& source, const Segment& segment, bool last,
                             EntryScratch& scratch, const WriteAt& write_at,
                             const BetweenChunks& between_chunks = {});

// What a whole-entry check in memory found.
enum class StreamCheck {
  kOk,             // exactly uncompressed-size bytes, stream complete, CRC-32 equal
  kEmpty,          // no compressed bytes at all (a stream takes at least 8)
  kCorrupt,        // zlib refuses the stream (header, dictionary, deflate data, Adler-32)
  kShort,          // the stream ends, or the bytes run out, before uncompressed-size bytes
  kLong,           // the stream yields more than uncompressed-size bytes
  kTrailingBytes,  // compressed bytes continue after the end of the stream
  kCrcMismatch,    // the inflated bytes' CRC-32 differs from the stored one
  kNoMemory,       // zlib could not get its state
};

// A short English phrase for `check`, e.g. "CRC-32 mismatch".
const char* Describe(StreamCheck check);

// Inflates `size` bytes at `compressed` in memory, in chunks, and checks them strictly against
// the entry's sizes and CRC: a stream that the installer would accept but that is not exactly
// what the layout asks for (longer output, trailing bytes) is reported too. Never throws.
StreamCheck VerifyEntryStream(const uint8_t* compressed, size_t size, uint32_t uncompressed_size,
                              uint32_t stored_crc);

}  // namespace payload

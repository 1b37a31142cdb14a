// The segment table of an entry: where the independently inflatable pieces of its zlib stream
// start, kept in header bytes 260..519 (see the diagram in layout.h). A segmented stream is still
// one standard zlib stream (one header, one Adler-32): each segment is raw deflate data that ends
// on a byte boundary with an empty stored block (a sync flush) or, for the last, with the final
// block, and refers to nothing before it, so each can be inflated on its own with a fresh raw
// inflater, while any zlib reader still inflates the stream whole.
//
//   260 [4]        "CWSG"; without it the 260 bytes say nothing (no table)
//   264 [4]        segment size S (u32, > 0): uncompressed bytes of every segment but the last
//   268 [4]        segment count n (u32, 2..63), n = ceil(uncompressed size / S)
//   272 [4*(n-1)]  for k = 1..n-1: offset of segment k's first deflate byte from the start of
//                  the zlib stream (u32, strictly increasing, > 2, < compressed size - 4)
//   the rest       zero
//
// Segment 0 starts at offset 2, right after the two-byte zlib header; the last segment ends at
// compressed size - 4, before the Adler-32.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace payload {

constexpr size_t kSegmentTableAt = 260;    // offset of the table inside the entry header
constexpr size_t kSegmentTableSize = 260;  // bytes 260..519
constexpr uint32_t kMinSegmentCount = 2;
constexpr uint32_t kMaxSegmentCount = 63;  // 12 + 4 * 62 = 260 bytes
constexpr uint32_t kZlibHeaderSize = 2;    // bytes before segment 0
constexpr uint32_t kZlibTrailerSize = 4;   // the Adler-32 after the last segment
extern const std::array<uint8_t, 4> kSegmentTag;  // "CWSG"

// One segment of an entry: its compressed bytes [compressed_begin, compressed_end) counted from the
// start of the zlib stream, and the uncompressed bytes [uncompressed_begin, + uncompressed_size)
// of the file it inflates to.
struct Segment {
  uint32_t compressed_begin = 0;
  uint32_t compressed_end = 0;
  uint64_t uncompressed_begin = 0;
  uint32_t uncompressed_size = 0;
};

struct SegmentTable {
  uint32_t segment_size = 0;    // S, bytes
  // Offset of each segment's first deflate byte from the start of the zlib stream; starts[0] is
  // kZlibHeaderSize. starts.size() is the segment count.
  std::vector<uint32_t> starts;

  uint32_t count() const { return static_cast<uint32_t>(starts.size()); }

  // Segment `k` (< count()) of an entry of these sizes; only meaningful for a table that
  // ParseSegmentTable accepted for the same sizes.
  Segment At(uint32_t k, uint32_t compressed_size, uint32_t uncompressed_size) const;
};

// What the 260 bytes of a header say.
struct SegmentTableParse {
  std::optional<SegmentTable> table;  // set for a sound table
  std::string unsound;                // set, with no table, when the tag is there and the rest is
                                      // not sound, e.g. "segment 3 starts before segment 2"
  bool tagged() const { return table.has_value() || !unsound.empty(); }
};

// Reads the kSegmentTableSize bytes at `field` (header bytes 260..519) for an entry of
// `compressed_size` and `uncompressed_size` bytes. No tag: neither table nor fault (an entry as
// written before tables, or by another producer). With the tag the table is sound only when the
// segment size is above 0, the count lies in 2..63 and is ceil(uncompressed / S), the starts
// increase strictly from above 2 to below compressed size - 4, and every byte after them is zero.
// Never fails.
SegmentTableParse ParseSegmentTable(const uint8_t* field, uint32_t compressed_size,
                                    uint32_t uncompressed_size);

// The same, for a whole entry header of kEntryHeaderSize bytes (sizes read from it).
SegmentTableParse ParseSegmentTable(const uint8_t* header);

// The kSegmentTableSize bytes of `table`. Throws cw::ProgramError (not a std::logic_error, which
// would link the library's prebuilt string copy into the stub) when its count lies outside
// 2..63, its size is 0 or starts[0] is not kZlibHeaderSize (it writes whatever starts follow; a
// writer parses its own table back against the stream's sizes to be sure).
std::array<uint8_t, kSegmentTableSize> SerializeSegmentTable(const SegmentTable& table);

}  // namespace payload

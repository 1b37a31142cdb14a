/*
 * Converts between the 260-byte table field of an entry header and a SegmentTable, and turns an
 * accepted table into byte ranges. Parsing checks the stored numbers against the entry's sizes
 * before it returns a table, and At relies on those checks, making none itself. Serializing checks
 * less, since it is not given the sizes.
 */
#include "payload/segments.h"

#include <cstring>

#include "payload/layout.h"
#include "platform/error.h"

namespace payload {

const std::array<uint8_t, 4> kSegmentTag = {'C', 'W', 'S', 'G'};

namespace {

constexpr size_t kSizeAt = 4;
constexpr size_t kCountAt = 8;
constexpr size_t kStartsAt = 12;

// A non-empty reason with no table is what lets tagged() tell a faulty table from an absent one.
SegmentTableParse Unsound(std::string why) {
  SegmentTableParse p;
  p.unsound = std::move(why);
  return p;
}

}  // namespace

// The last segment has no successor, so its ends come from the entry's sizes. With starts 2, 40,
// 80, segment size 100 and sizes 120 and 250, segment 2 covers compressed bytes 80 to 116 and 50
// uncompressed bytes from 200.
Segment SegmentTable::At(uint32_t k, uint32_t compressed_size, uint32_t uncompressed_size) const {
  Segment s;
  s.compressed_begin = starts[k];
  s.compressed_end = k + 1 < count() ? starts[k + 1] : compressed_size - kZlibTrailerSize;
  s.uncompressed_begin = uint64_t{k} * segment_size;
  s.uncompressed_size = k + 1 < count()
                            ? segment_size
                            : static_cast<uint32_t>(uncompressed_size - s.uncompressed_begin);
  return s;
}

SegmentTableParse ParseSegmentTable(const uint8_t* field, uint32_t compressed_size,
                                    uint32_t uncompressed_size) {
  if (std::memcmp(field, kSegmentTag.data(), kSegmentTag.size()) != 0) return {};
  const uint32_t size = ReadU32(field + kSizeAt);
  const uint32_t count = ReadU32(field + kCountAt);
  if (size == 0) return Unsound("segment size 0");
  // Has to precede any use of the count: 0 would wrap count - 1, and more than 63 would read
  // starts past the 260-byte field.
  if (count < kMinSegmentCount || count > kMaxSegmentCount)
    return Unsound("segment count " + std::to_string(count) + " outside 2..63");
  // count = ceil(uncompressed / size): the segments before the last are full, the last not empty.
  const uint64_t before_last = uint64_t{count - 1} * size;
  // For 250 bytes in segments of 100 only a count of 3 passes: 2 covers just 200 bytes, and 4
  // would leave the last segment empty.
  if (before_last >= uncompressed_size || before_last + size < uncompressed_size)
    return Unsound(std::to_string(count) + " segments of " + std::to_string(size) +
                   " bytes do not make " + std::to_string(uncompressed_size) + " bytes");
  // Asks for at least one byte per segment, so 3 segments need 9 bytes; it also keeps the
  // subtraction of the Adler-32 size below from wrapping.
  if (compressed_size < kZlibHeaderSize + kZlibTrailerSize + count)
    return Unsound("a stream of " + std::to_string(compressed_size) + " bytes cannot hold " +
                   std::to_string(count) + " segments");
  SegmentTable table;
  table.segment_size = size;
  table.starts.reserve(count);
  table.starts.push_back(kZlibHeaderSize);
  for (uint32_t k = 1; k < count; ++k) {
    const uint32_t start = ReadU32(field + kStartsAt + 4 * (k - 1));
    if (start <= table.starts.back())
      return Unsound("segment " + std::to_string(k) + " starts at " + std::to_string(start) +
                     ", not after segment " + std::to_string(k - 1));
    if (start >= compressed_size - kZlibTrailerSize)
      return Unsound("segment " + std::to_string(k) + " starts at " + std::to_string(start) +
                     ", past the stream's data");
    table.starts.push_back(start);
  }
  // With 3 segments this covers field bytes 20 to 259; with 63 the starts fill the field and
  // nothing is left to check.
  for (size_t at = kStartsAt + 4 * (count - 1); at < kSegmentTableSize; ++at)
    if (field[at] != 0) return Unsound("bytes after the segment table are not zero");
  SegmentTableParse p;
  p.table = std::move(table);
  return p;
}

SegmentTableParse ParseSegmentTable(const uint8_t* header) {
  return ParseSegmentTable(header + kSegmentTableAt, ReadU32(header + kHeaderCompressedSizeAt),
                           ReadU32(header + kHeaderUncompressedSizeAt));
}

std::array<uint8_t, kSegmentTableSize> SerializeSegmentTable(const SegmentTable& table) {
  if (table.segment_size == 0) throw cw::ProgramError("segment size 0");
  // Rejects an empty table before starts[0] is read below.
  if (table.count() < kMinSegmentCount || table.count() > kMaxSegmentCount)
    throw cw::ProgramError("segment count outside 2..63");
  if (table.starts[0] != kZlibHeaderSize)
    throw cw::ProgramError("segment 0 must start after the zlib header");
  std::array<uint8_t, kSegmentTableSize> out{};
  std::memcpy(out.data(), kSegmentTag.data(), kSegmentTag.size());
  WriteU32(out.data() + kSizeAt, table.segment_size);
  WriteU32(out.data() + kCountAt, table.count());
  for (uint32_t k = 1; k < table.count(); ++k)
    WriteU32(out.data() + kStartsAt + 4 * (k - 1), table.starts[k]);
  return out;
}

}  // namespace payload

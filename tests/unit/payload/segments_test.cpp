/*
 * Checks the 260-byte segment table of an entry header, which splits a zlib stream into segments
 * of equal uncompressed size, except perhaps the last. Field lays tables out by hand, so the
 * parser meets a layout the serializer did not produce, including broken ones that
 * SerializeSegmentTable would refuse. Parsing has three outcomes: no tag, a tag with a reason why
 * the table is unsound, or a table whose At gives each segment's ranges. Round trips through
 * SerializeSegmentTable cover the writing side, on its own and inside a whole header.
 */
#include "payload/segments.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "payload/layout.h"
#include "platform/error.h"

namespace {

using payload::kSegmentTableSize;
using payload::ParseSegmentTable;
using payload::SegmentTable;

constexpr uint32_t kMiB = 1u << 20;

// The 260 bytes of a table as written by hand: tag, size, count, then the starts of segments 1..
std::array<uint8_t, kSegmentTableSize> Field(uint32_t size, uint32_t count,
                                             std::initializer_list<uint32_t> starts,
                                             const char* tag = "CWSG") {
  // The zero fill matters: a start left out reads as 0, which is how the case of a missing start
  // is made.
  std::array<uint8_t, kSegmentTableSize> f{};
  // A copy of exactly 4 bytes, so that the tag "\0WSG" keeps the letters after its leading zero.
  std::memcpy(f.data(), tag, 4);
  payload::WriteU32(f.data() + 4, size);
  payload::WriteU32(f.data() + 8, count);
  size_t at = 12;
  // Count and starts are not compared here, so they may disagree on purpose. At most 62 starts
  // fit: 12 + 62 * 4 = 260.
  for (uint32_t s : starts) {
    payload::WriteU32(f.data() + at, s);
    at += 4;
  }
  return f;
}

TEST(SegmentTable, AllZeroAndUntaggedBytesAreNoTable) {
  std::array<uint8_t, kSegmentTableSize> zero{};
  auto p = ParseSegmentTable(zero.data(), 1000, 10 * kMiB);
  EXPECT_FALSE(p.tagged());
  // A sound table under another tag (letter case included) is no table either.
  for (const char* tag : {"cwsg", "CWSH", "\0WSG"}) {
    SCOPED_TRACE(tag);
    auto f = Field(4 * kMiB, 2, {500}, tag);
    EXPECT_FALSE(ParseSegmentTable(f.data(), 1000, 5 * kMiB).tagged());
  }
}

TEST(SegmentTable, SoundTablesAndTheirSegments) {
  // 10 MiB + 1 in segments of 4 MiB: 3 segments, the last of 2 MiB + 1 bytes.
  auto f = Field(4 * kMiB, 3, {100, 200});
  auto p = ParseSegmentTable(f.data(), 300, 10 * kMiB + 1);
  ASSERT_TRUE(p.table) << p.unsound;
  const SegmentTable& t = *p.table;
  ASSERT_EQ(t.count(), 3u);
  EXPECT_EQ(t.segment_size, 4 * kMiB);
  EXPECT_EQ(t.starts, (std::vector<uint32_t>{2, 100, 200}));
  struct Want {
    uint32_t begin, end;
    uint64_t out_begin;
    uint32_t out_size;
  };
  // The first segment begins at 2, after the zlib header, though the field does not store that
  // start. The last ends at 296 because the Adler-32 takes the final 4 of the 300 bytes.
  const Want want[] = {{2, 100, 0, 4 * kMiB},
                       {100, 200, 4 * kMiB, 4 * kMiB},
                       {200, 296, 8 * kMiB, 2 * kMiB + 1}};
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    payload::Segment s = t.At(k, 300, 10 * kMiB + 1);
    EXPECT_EQ(s.compressed_begin, want[k].begin);
    EXPECT_EQ(s.compressed_end, want[k].end);
    EXPECT_EQ(s.uncompressed_begin, want[k].out_begin);
    EXPECT_EQ(s.uncompressed_size, want[k].out_size);
  }

  // Exactly full segments; the largest count, whose starts fill the field to its last byte.
  auto exact = Field(4 * kMiB, 2, {3});
  // The smallest stream for two segments: 2 header bytes, one byte for each segment at 2 and 3,
  // and 4 bytes of Adler-32 make 8.
  EXPECT_TRUE(ParseSegmentTable(exact.data(), 8, 8 * kMiB).table);
  SegmentTable big;
  big.segment_size = 1;
  // Starts 2 to 64, one compressed byte each. The first is implied, so 62 are stored, and the
  // last, 64, lands in the field's final 4 bytes.
  for (uint32_t k = 0; k < 63; ++k) big.starts.push_back(2 + k);
  auto field = payload::SerializeSegmentTable(big);
  auto back = ParseSegmentTable(field.data(), 2 + 63 + 4, 63);
  ASSERT_TRUE(back.table) << back.unsound;
  EXPECT_EQ(back.table->starts, big.starts);
  EXPECT_EQ(payload::ReadU32(field.data() + kSegmentTableSize - 4), 2u + 62);
}

TEST(SegmentTable, UnsoundTablesAreToldNotTaken) {
  struct Case {
    const char* name;
    std::array<uint8_t, kSegmentTableSize> field;
    uint32_t compressed, uncompressed;
  };
  auto trailing = Field(4 * kMiB, 2, {100});
  trailing[259] = 1;
  // Each case breaks a rule while the tag stays right. With 1000 compressed bytes the segment data
  // ends at 996, so 996 is the first start refused as too late. Two segments of 0x80000000 bytes
  // add up to 0 in 32 bits, and a compressed size of 0 less the 4 checksum bytes would wrap to a
  // huge end.
  const Case cases[] = {
      {"segment size 0", Field(0, 2, {100}), 1000, 5 * kMiB},
      {"count 0", Field(4 * kMiB, 0, {}), 1000, 5 * kMiB},
      {"count 1", Field(4 * kMiB, 1, {}), 1000, 4 * kMiB},
      {"count 64", Field(1, 64, {}), 1000, 64},
      {"count huge", Field(1, 0xFFFFFFFFu, {}), 1000, 64},
      // Lying about sizes: the count does not make the uncompressed size.
      {"too few segments", Field(4 * kMiB, 2, {100}), 1000, 8 * kMiB + 1},
      {"too many segments", Field(4 * kMiB, 3, {100, 200}), 1000, 8 * kMiB},
      {"size far beyond the file", Field(0x80000000u, 2, {100}), 1000, 5 * kMiB},
      {"stream too short for its count", Field(1, 3, {3, 4}), 8, 3},
      // Short: fewer starts than the count says (a zero start does not increase).
      {"short: a start missing", Field(4 * kMiB, 3, {100}), 1000, 10 * kMiB},
      {"start at the zlib header", Field(4 * kMiB, 2, {2}), 1000, 5 * kMiB},
      {"start inside the zlib header", Field(4 * kMiB, 2, {1}), 1000, 5 * kMiB},
      // Overlapping: a segment starting at or before the one before it.
      {"same start twice", Field(4 * kMiB, 3, {100, 100}), 1000, 10 * kMiB},
      {"start going back", Field(4 * kMiB, 3, {200, 100}), 1000, 10 * kMiB},
      // Past the stream: at or beyond the Adler-32.
      {"start at the Adler-32", Field(4 * kMiB, 2, {996}), 1000, 5 * kMiB},
      {"start past the stream", Field(4 * kMiB, 2, {5000}), 1000, 5 * kMiB},
      {"start near 4 GiB", Field(4 * kMiB, 2, {0xFFFFFFFFu}), 1000, 5 * kMiB},
      {"tiny stream", Field(4 * kMiB, 2, {3}), 0, 5 * kMiB},
      {"bytes after the starts", trailing, 1000, 5 * kMiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = ParseSegmentTable(c.field.data(), c.compressed, c.uncompressed);
    EXPECT_FALSE(p.table);
    // Still tagged, which sets a damaged table apart from a header that has none.
    EXPECT_TRUE(p.tagged());
    EXPECT_FALSE(p.unsound.empty());
  }
}

TEST(SegmentTable, SerializeRoundTripsInAWholeHeader) {
  SegmentTable t;
  t.segment_size = 5 * kMiB;
  // Four starts because 19 MiB in segments of 5 MiB needs four, the last holding 4 MiB.
  t.starts = {2, 70000, 140000, 210003};
  payload::EntryHeader h;
  h.stored_path = "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Iso\\disc.iso";
  h.compressed_size = 280000;
  h.uncompressed_size = 19 * kMiB;
  auto header = payload::SerializeEntryHeader(h);
  auto field = payload::SerializeSegmentTable(t);
  std::memcpy(header.data() + payload::kSegmentTableAt, field.data(), field.size());
  // Only the header is passed, so the sizes the table is checked against must come from its own
  // fields.
  auto p = ParseSegmentTable(header.data());
  ASSERT_TRUE(p.table) << p.unsound;
  EXPECT_EQ(p.table->segment_size, t.segment_size);
  EXPECT_EQ(p.table->starts, t.starts);
  // The table leaves the other fields as they were.
  payload::EntryHeader back = payload::ParseEntryHeader(header.data());
  EXPECT_EQ(back.stored_path, h.stored_path);
  EXPECT_EQ(back.compressed_size, h.compressed_size);
  EXPECT_EQ(back.uncompressed_size, h.uncompressed_size);

  SegmentTable bad = t;
  // One start means one segment, below the minimum of two.
  bad.starts = {2};
  EXPECT_THROW(payload::SerializeSegmentTable(bad), cw::ProgramError);
  // The first start has no place in the field and is read back as 2, so another value would be
  // lost if it were accepted.
  bad.starts = {0, 100};
  EXPECT_THROW(payload::SerializeSegmentTable(bad), cw::ProgramError);
  // Restores the sound starts, leaving the segment size as the sole reason to throw.
  bad = t;
  bad.segment_size = 0;
  EXPECT_THROW(payload::SerializeSegmentTable(bad), cw::ProgramError);
}

}  // namespace

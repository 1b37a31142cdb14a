// The entry walk over small payloads built here: each entry's place, and each reason to stop.
#include "payload/walk.h"

#include <gtest/gtest.h>

#include "tests/unit/payload/memory_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kStart = 100;  // payload start: 100 bytes of something before it

// One entry to be laid into a payload. Keeping the stated size apart from the bytes really written
// lets a case claim {5, 4}, one byte more than is there.
struct Entry {
  std::string path;
  uint32_t compressed_size;  // as the header says; the bytes that follow are `data` long
  size_t data;
  bool tagged = false;  // a sound two-segment table in bytes 260..519
};

// The payload bytes up to the trailer's place (which is the returned size).
std::string Payload(const std::vector<Entry>& entries, size_t extra = 0) {
  // These bytes stand before the first header, so an offset counted from 0 instead of kStart would
  // land in the filler.
  std::string s(kStart, 'M');
  for (const Entry& e : entries) {
    payload::EntryHeader h;
    h.stored_path = e.path;
    h.compressed_size = e.compressed_size;
    h.uncompressed_size = 2000;
    auto bytes = payload::SerializeEntryHeader(h);
    if (e.tagged) {
      // Two segments of 1000 cover the uncompressed size of 2000, and the starts 2 and 5 lie
      // inside the 10 compressed bytes of the tagged entry below.
      payload::SegmentTable t;
      t.segment_size = 1000;
      t.starts = {2, 5};
      auto table = payload::SerializeSegmentTable(t);
      // The table overwrites bytes of the header already serialized, so it has to be copied in
      // after SerializeEntryHeader; the header keeps its length.
      std::copy(table.begin(), table.end(), bytes.begin() + payload::kSegmentTableAt);
    }
    s.append(bytes.begin(), bytes.end());
    s.append(e.data, 'z');
  }
  return s.append(extra, 'x');
}

const std::string kA = "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\a.dat";
const std::string kB = "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\b.dat";

TEST(EntryWalk, GivesEachEntryWithItsPlaceAndEndsAtTheTrailer) {
  const std::string bytes = Payload({{kA, 10, 10, true}, {kB, 0, 0}});
  // The trailer's bytes are filler. The walk learns their place from bytes.size(), which does not
  // include them.
  MemoryFile file(bytes + std::string(payload::kTrailerSize, 'T'));
  payload::EntryWalk walk(file, kStart, 2, bytes.size());
  std::optional<payload::EntryPlace> a = walk.Next();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->index, 1);
  EXPECT_EQ(a->header_at, kStart);
  EXPECT_EQ(a->data_at, kStart + payload::kEntryHeaderSize);
  EXPECT_EQ(a->header.stored_path, kA);
  ASSERT_TRUE(a->segments.table);
  EXPECT_EQ(a->segments.table->count(), 2u);
  EXPECT_TRUE(walk.more());
  std::optional<payload::EntryPlace> b = walk.Next();
  ASSERT_TRUE(b);
  // The second header follows the first entry's 10 compressed bytes with no gap.
  EXPECT_EQ(b->header_at, kStart + payload::kEntryHeaderSize + 10);
  EXPECT_FALSE(b->segments.tagged());
  // The walk knows it has ended without reading further.
  EXPECT_FALSE(walk.more());
  EXPECT_EQ(walk.stop(), payload::WalkStop::kCountReached);
  EXPECT_EQ(walk.stopped_at(), 2);
  EXPECT_EQ(walk.offset(), bytes.size());
  EXPECT_FALSE(walk.Next());
}

TEST(EntryWalk, StopsWithTheReasonAndTheEntry) {
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    int32_t count;
    size_t extra;  // bytes between the last entry and the trailer
    payload::WalkStop stop;
    int32_t stopped_at;
    size_t given;  // entries Next() gave
  };
  const std::string unsound = "C:\\Program Files\\..\\b.dat";
  // Entries count from 1, so stopped_at 2 with one entry given names the entry that was held back.
  // {kB, 5, 4} claims one byte of the trailer and is not given; {kB, 3, 4} is given and then found
  // to end one byte early.
  const std::vector<Case> cases = {
      {"no entries, at the trailer", {}, 0, 0, payload::WalkStop::kCountReached, 0, 0},
      {"no entries, bytes left", {}, 0, 3, payload::WalkStop::kEndsElsewhere, 0, 0},
      {"more counted than there are", {{kA, 4, 4}}, 2, 0, payload::WalkStop::kHeaderPastTrailer, 2, 1},
      {"a header cut by the trailer", {{kA, 4, 4}}, 2, 531, payload::WalkStop::kHeaderPastTrailer, 2, 1},
      {"a stored path out of rule", {{kA, 4, 4}, {unsound, 4, 4}, {kB, 4, 4}}, 3, 0,
       payload::WalkStop::kUnsoundPath, 2, 1},
      {"compressed bytes past the trailer", {{kA, 4, 4}, {kB, 5, 4}}, 2, 0,
       payload::WalkStop::kDataPastTrailer, 2, 1},
      {"the last entry ends short of the trailer", {{kA, 4, 4}, {kB, 3, 4}}, 2, 0,
       payload::WalkStop::kEndsElsewhere, 2, 2},
      {"bytes left after the last entry", {{kA, 4, 4}}, 1, 1, payload::WalkStop::kEndsElsewhere, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Payload(c.entries, c.extra);
    MemoryFile file(bytes + std::string(payload::kTrailerSize, 'T'));
    payload::EntryWalk walk(file, kStart, c.count, bytes.size());
    size_t given = 0;
    while (walk.Next()) ++given;
    EXPECT_EQ(given, c.given);
    EXPECT_EQ(walk.stop(), c.stop);
    EXPECT_EQ(walk.stopped_at(), c.stopped_at);
    EXPECT_FALSE(walk.more());
    // In these two stops the header was read but the entry not given, so refused() holds it. A
    // header that did not fit leaves nothing to hold.
    const bool refused =
        c.stop == payload::WalkStop::kUnsoundPath || c.stop == payload::WalkStop::kDataPastTrailer;
    ASSERT_EQ(walk.refused().has_value(), refused);
    if (refused) {
      EXPECT_EQ(walk.refused()->index, c.stopped_at);
    }
  }
}

TEST(EntryWalk, AFileThatEndsBeforeItsSizeStopsTheWalkAtTheHeader) {
  const std::string bytes = Payload({{kA, 4, 4}});
  MemoryFile file(bytes.substr(0, kStart + 100));  // the header is cut short
  // The file holds 200 bytes while the walk is told the full size, so it is the read that fails.
  // The walk must count as stopped by then: the later Next() gives nothing instead of reading
  // again.
  payload::EntryWalk walk(file, kStart, 1, bytes.size());
  EXPECT_THROW(walk.Next(), cw::IoError);
  EXPECT_EQ(walk.stop(), payload::WalkStop::kHeaderPastTrailer);
  EXPECT_EQ(walk.stopped_at(), 1);
  EXPECT_FALSE(walk.Next());
}

}  // namespace

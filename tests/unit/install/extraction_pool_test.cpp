// The extraction on worker threads, driven through fake workers that finish the tasks in a
// seeded random order: everything observable comes out as on one thread.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "install/extraction.h"
#include "install/record.h"
#include "payload/crc32.h"
#include "payload/inflate.h"
#include "payload/segments.h"
#include "platform/fake/fake_workers.h"
#include "profile/profile.h"
#include "tests/unit/install/fixture.h"

namespace {

using installtest::BuildInstaller;
using installtest::BuiltInstaller;
using installtest::Engine;
using installtest::PayloadFile;

const std::string kFolder = profile::kDefaultInstallFolder;

std::string Bytes(size_t size, uint32_t seed) {
  std::string s(size, '\0');
  for (char& c : s) {
    seed = seed * 1664525u + 1013904223u;
    c = char('a' + (seed >> 24) % 7);  // compresses somewhat
  }
  return s;
}

// What a person or the uninstaller can see of an installation.
struct Observed {
  std::vector<int> bar;  // the files bar's positions, in order
  std::vector<std::string> failed_files;
  int32_t unread_first, unread_last, damaged_after;
  std::optional<std::string> record;  // the uninstall record as written
  std::vector<std::optional<std::string>> contents;  // of each path asked about
  bool operator==(const Observed& o) const {
    return bar == o.bar && failed_files == o.failed_files && unread_first == o.unread_first &&
           unread_last == o.unread_last && damaged_after == o.damaged_after && record == o.record &&
           contents == o.contents;
  }
};

Observed Install(const BuiltInstaller& b, const std::vector<std::string>& paths,
                 fake::FakeWorkers* workers,
                 const std::function<void(Engine&)>& before_the_run = {}) {
  Engine e;
  e.platform.workers = workers;
  if (before_the_run) before_the_run(e);
  e.Install(b);
  EXPECT_EQ(e.Run(), std::nullopt);
  EXPECT_EQ(e.finish_calls, 1);
  Observed o{e.view.file_bar_positions, e.failures.files, e.failures.unread_first,
             e.failures.unread_last, e.failures.damaged_after.value_or(-1),
             e.fakes.files.ReadFile(install::RecordPath("C:\\WINDOWS")), {}};
  for (const std::string& p : paths) o.contents.push_back(e.fakes.files.ReadFile(p));
  EXPECT_EQ(e.fakes.files.open_files, 0);
  return o;
}

// Entries of all kinds: good ones large and small, one with a wrong CRC-32, one whose stream is
// damaged, an empty one, and two for one file (letter case aside); then `small` small files.
BuiltInstaller Mixed(std::vector<std::string>& paths, bool cut_short = false, int small = 0) {
  std::vector<PayloadFile> files;
  for (int i = 0; i < 12; ++i) {
    PayloadFile f{kFolder + "\\Shared\\part" + std::to_string(i) + ".dat",
                  Bytes(i % 3 == 0 ? 300 * 1024 + i : 1000 * i + 1, i), i == 4};
    files.push_back(f);
  }
  files[7].content.clear();
  files.push_back({kFolder + "\\Shared\\twice.dat", "the earlier one"});
  files.push_back({kFolder + "\\Iso\\disc.iso", Bytes(2 << 20, 99)});
  files.push_back({kFolder + "\\SHARED\\Twice.dat", "the later one, which stays"});
  files.push_back({"C:\\WINDOWS\\system32\\kelrun.exe", "companion"});
  for (int i = 0; i < small; ++i) {
    files.push_back({kFolder + "\\Many\\" + std::to_string(i / 64) + "\\f" + std::to_string(i),
                     Bytes(100 + 37 * i, 1000 + i)});
  }
  for (const PayloadFile& f : files) paths.push_back(f.stored_path);
  BuiltInstaller b = BuildInstaller(files);
  // Entry 10's stream damaged in its middle.
  b.bytes[b.header_offsets[9] + 532 + 20] ^= 0x55;
  if (cut_short) {
    // The last entry's header cut off by a count of one more.
    b.entry_count += 1;
    b.bytes.replace(b.bytes.size() - 348, 348, installtest::Trailer(b.entry_count, b.payload_start));
  }
  return b;
}

TEST(ExtractionPool, BarFailuresRecordAndFilesAreThoseOfOneThreadWhateverFinishesFirst) {
  for (bool cut_short : {false, true}) {
    SCOPED_TRACE(cut_short ? "payload cut short" : "whole payload");
    std::vector<std::string> paths;
    const BuiltInstaller b = Mixed(paths, cut_short);
    const Observed alone = Install(b, paths, nullptr);
    // The entries as they must be told, on one thread.
    EXPECT_EQ(alone.failed_files.size(), 2u);
    EXPECT_EQ(alone.contents[14], std::optional<std::string>("the later one, which stays"));
    bool reordered = false;
    for (int count : {1, 2, 3, 8}) {
      for (uint32_t seed = 0; seed < 12; ++seed) {
        SCOPED_TRACE("workers " + std::to_string(count) + ", seed " + std::to_string(seed));
        fake::FakeWorkers workers;
        workers.count = count;
        workers.seed = seed;
        EXPECT_EQ(Install(b, paths, &workers), alone);
        EXPECT_EQ(workers.pending(), 0);
        for (size_t i = 1; i < workers.finished.size(); ++i)
          reordered |= workers.finished[i] < workers.finished[i - 1];
      }
    }
    EXPECT_TRUE(reordered);  // the fake did finish tasks out of order
  }
}

TEST(ExtractionPool, EntriesForOneFileLandInEntryOrder) {
  // Many small entries for the same two files, interleaved: each file ends with its last entry.
  std::vector<PayloadFile> files;
  const std::string a = kFolder + "\\Shared\\a.dat", b = kFolder + "\\Shared\\b.dat";
  for (int i = 0; i < 16; ++i)
    files.push_back({i % 2 ? a : b, Bytes(5000 + 100 * i, i) + std::to_string(i)});
  const BuiltInstaller built = BuildInstaller(files);
  for (uint32_t seed = 1; seed < 30; ++seed) {
    SCOPED_TRACE(seed);
    fake::FakeWorkers workers;
    workers.count = 8;
    workers.seed = seed;
    const Observed o = Install(built, {a, b}, &workers);
    EXPECT_EQ(o.contents[0], files[15].content);
    EXPECT_EQ(o.contents[1], files[14].content);
    EXPECT_TRUE(o.failed_files.empty());
  }
}

// The helper processes, faked: a request is written as a helper writes it (the same writer, on
// the fake file system) when it is polled a second time; the requests `lose` names (by the order
// handed) are lost instead, after a part of their file was written; at most `capacity` wait
// unanswered.
class FakeHelpers : public platform::Helpers {
 public:
  explicit FakeHelpers(platform::FileSystem& files) : files_(files) { End(); }

  std::function<bool(size_t)> lose = [](size_t) { return false; };
  size_t capacity = 64;
  size_t handed = 0, lost = 0, rests = 0;

  std::optional<uint32_t> Hand(const platform::HelperRequest& request) override {
    if (waiting_ >= capacity) return std::nullopt;
    requests_.push_back({request, 0});
    ++waiting_;
    ++handed;
    return static_cast<uint32_t>(requests_.size() - 1);
  }
  platform::HelperOutcome Poll(uint32_t ticket) override {
    Handed& h = requests_.at(ticket);
    if (h.polls++ == 0) return platform::HelperOutcome::kPending;
    --waiting_;
    if (!lose(ticket)) return writer_->Write(h.request);
    ++lost;
    try {
      files_.Create(h.request.destination)->Write("torn", 4);
    } catch (const std::exception&) {
    }
    return platform::HelperOutcome::kLost;
  }
  size_t Capacity() const override { return capacity; }
  void Rest() override { ++rests; }
  // Closes the writer's handle on the installer file, as a helper's ending does.
  void End() override { writer_.emplace(files_, "C:\\Setup\\extractor.exe"); }

 private:
  struct Handed {
    platform::HelperRequest request;
    int polls;
  };
  platform::FileSystem& files_;
  std::optional<install::HandedEntryWriter> writer_;
  std::vector<Handed> requests_;
  size_t waiting_ = 0;
};

TEST(ExtractionHelpers, WholeEntriesOnHelpersComeOutAsOnOneThreadAlsoWhenHelpersEnd) {
  std::vector<std::string> paths;
  const BuiltInstaller b = Mixed(paths, /*cut_short=*/false, install::kHelpedEntriesFrom);
  const Observed alone = Install(b, paths, nullptr);
  EXPECT_EQ(alone.failed_files.size(), 2u);
  struct Case {
    const char* name;
    int workers;  // 0: none, everything on the window's thread
    size_t capacity;
    std::function<bool(size_t)> lose;
  };
  const Case cases[] = {
      {"every request answered", 4, 64, [](size_t) { return false; }},
      {"every fifth lost", 4, 64, [](size_t t) { return t % 5 == 2; }},
      {"rings full, the rest on the workers", 2, 3, [](size_t) { return false; }},
      {"every request lost", 8, 16, [](size_t) { return true; }},
      {"no workers, some lost", 0, 64, [](size_t t) { return t % 7 == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::FakeWorkers workers;
    workers.count = c.workers;
    workers.seed = 5;
    std::optional<FakeHelpers> helpers;
    const Observed o = Install(b, paths, c.workers ? &workers : nullptr, [&](Engine& e) {
      helpers.emplace(e.fakes.files);
      helpers->capacity = c.capacity;
      helpers->lose = c.lose;
      e.platform.helpers = &*helpers;
    });
    EXPECT_EQ(o, alone);
    EXPECT_GT(helpers->handed, 0u);
    EXPECT_EQ(helpers->lost > 0, c.lose(0) || c.lose(2));
    EXPECT_GT(helpers->rests, 0u);  // waited for, a moment at a time
    if (c.workers) EXPECT_EQ(workers.pending(), 0);
  }
}

TEST(ExtractionHelpers, FewEntriesAreWrittenWithoutHelpers) {
  std::vector<std::string> paths;
  const BuiltInstaller b = Mixed(paths, /*cut_short=*/false, 10);
  fake::FakeWorkers workers;
  std::optional<FakeHelpers> helpers;
  const Observed o = Install(b, paths, &workers, [&](Engine& e) {
    helpers.emplace(e.fakes.files);
    e.platform.helpers = &*helpers;
  });
  EXPECT_EQ(o, Install(b, paths, nullptr));
  EXPECT_EQ(helpers->handed, 0u);
}

}  // namespace

namespace {

// `content` as one zlib stream of independently deflated segments of `size` bytes (full flushes
// between them), with its table.
struct SegmentedStream {
  std::string bytes;
  payload::SegmentTable table;
};
SegmentedStream Segmented(const std::string& content, uint32_t size) {
  SegmentedStream s;
  s.table.segment_size = size;
  z_stream z{};
  deflateInit(&z, 6);
  std::vector<uint8_t> out(content.size() + 1024);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  for (size_t at = 0; at < content.size(); at += size) {
    const bool last = at + size >= content.size();
    if (at > 0) s.table.starts.push_back(static_cast<uint32_t>(z.total_out));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data() + at));
    z.avail_in = static_cast<uInt>(std::min<size_t>(size, content.size() - at));
    deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
  }
  s.table.starts.insert(s.table.starts.begin(), payload::kZlibHeaderSize);
  s.bytes.assign(reinterpret_cast<char*>(out.data()), z.total_out);
  deflateEnd(&z);
  return s;
}

uint32_t Crc(const std::string& s) { return payload::Crc32(s.data(), s.size()); }

// An installer of a small entry, a segmented one (with `table` in its header, and `stream` as
// its bytes), and another small entry.
BuiltInstaller WithSegmented(const std::string& path, const std::string& content,
                             const std::string& stream, const std::array<uint8_t, 260>& table,
                             uint32_t crc) {
  BuiltInstaller b = BuildInstaller({{kFolder + "\\before.dat", "before"}});
  b.bytes.resize(b.bytes.size() - 348);
  std::string header = installtest::EntryHeader(path, uint32_t(stream.size()),
                                                uint32_t(content.size()), crc);
  std::copy(table.begin(), table.end(), header.begin() + payload::kSegmentTableAt);
  b.header_offsets.push_back(b.bytes.size());
  b.bytes += header + stream;
  const BuiltInstaller after = BuildInstaller({{kFolder + "\\after.dat", "after"}}, 0);
  b.header_offsets.push_back(b.bytes.size());
  b.bytes += after.bytes.substr(0, after.bytes.size() - 348);
  b.entry_count = 3;
  b.bytes += installtest::Trailer(3, b.payload_start);
  return b;
}

TEST(ExtractionSegments, ASoundTableInstallsAndEveryMismatchIsDamageTold) {
  const std::string path = kFolder + "\\Iso\\disc.iso";
  const std::string content = Bytes(10 * 1000 + 123, 5);  // 11 segments of 1000 bytes
  const SegmentedStream good = Segmented(content, 1000);
  ASSERT_EQ(good.table.count(), 11u);
  // Any zlib reader reads it as one stream.
  EXPECT_EQ(payload::VerifyEntryStream(reinterpret_cast<const uint8_t*>(good.bytes.data()),
                                       good.bytes.size(), uint32_t(content.size()), Crc(content)),
            payload::StreamCheck::kOk);

  struct Case {
    const char* name;
    std::function<void(payload::SegmentTable&, std::string& stream, uint32_t& crc)> change;
    bool installs;
  };
  const std::vector<Case> cases = {
      {"sound", [](auto&, auto&, auto&) {}, true},
      {"short: fewer segments than the size asks", [](auto& t, auto&, auto&) {
         t.starts.pop_back(); }, false},
      {"overlapping: two starts swapped", [](auto& t, auto&, auto&) {
         std::swap(t.starts[3], t.starts[4]); }, false},
      {"a start one byte off", [](auto& t, auto&, auto&) { t.starts[5] += 1; }, false},
      {"a start past the stream", [](auto& t, auto& s, auto&) {
         t.starts.back() = uint32_t(s.size()) + 10; }, false},
      {"lying about the segment size", [](auto& t, auto&, auto&) {
         t.segment_size = 1001; }, false},
      {"a segment that reaches back before it", [](auto& t, auto&, auto&) {
         t.starts.erase(t.starts.begin() + 2); t.segment_size = 1111;  // 10 starts, size fits
       }, false},
      {"the stored CRC-32 wrong", [](auto&, auto&, auto& crc) { crc ^= 1; }, false},
      {"the Adler-32 wrong", [](auto&, auto& s, auto&) { s.back() ^= 1; }, false},
      {"a segment's bytes damaged", [](auto& t, auto& s, auto&) { s[t.starts[6] + 3] ^= 0x40; },
       false},
  };
  for (const Case& c : cases) {
    for (int count : {0, 4}) {
      SCOPED_TRACE(std::string(c.name) + (count ? ", on workers" : ", on one thread"));
      payload::SegmentTable table = good.table;
      std::string stream = good.bytes;
      uint32_t crc = Crc(content);
      c.change(table, stream, crc);
      std::array<uint8_t, 260> field{};
      if (table.count() >= 2) field = payload::SerializeSegmentTable(table);
      const BuiltInstaller b = WithSegmented(path, content, stream, field, crc);
      fake::FakeWorkers workers;
      workers.count = count;
      const Observed o = Install(b, {path, kFolder + "\\before.dat", kFolder + "\\after.dat"},
                                 count ? &workers : nullptr);
      EXPECT_EQ(o.contents[1], std::optional<std::string>("before"));
      EXPECT_EQ(o.contents[2], std::optional<std::string>("after"));
      EXPECT_EQ(o.bar, (std::vector<int>{0, 0, 1, 2, 3}));
      if (c.installs) {
        EXPECT_TRUE(o.failed_files.empty());
        EXPECT_EQ(o.contents[0], content);
      } else {
        // Told as not installed, whatever is left on disk.
        EXPECT_EQ(o.failed_files, (std::vector<std::string>{path}));
      }
    }
  }
}

TEST(ExtractionSegments, TheWindowAnswersWhileSegmentsFinishOneAfterAnother) {
  // Each segment's job finishes a little within a wait slice of the one before: the window is
  // still answered every slice, however many segments the entry has.
  const std::string path = kFolder + "\\Iso\\disc.iso";
  const std::string content = Bytes(60 * 1000, 9);
  const SegmentedStream s = Segmented(content, 1000);
  ASSERT_EQ(s.table.count(), 60u);
  const BuiltInstaller b =
      WithSegmented(path, content, s.bytes, payload::SerializeSegmentTable(s.table), Crc(content));
  constexpr int64_t kJobMs = install::kWaitSliceMs * 3 / 4;
  for (int count : {2, 8}) {
    SCOPED_TRACE(count);
    Engine e;
    fake::FakeWorkers workers;
    workers.count = count;
    workers.seed = 0;  // in entry order, each within the wait for it
    workers.first_waits_time_out = false;
    workers.on_run = [&] { e.fakes.clock.Advance(kJobMs); };
    e.platform.workers = &workers;
    std::vector<int64_t> answered;
    e.view.on_messages = [&] { answered.push_back(e.fakes.clock.Peek()); };
    e.Install(b);
    ASSERT_EQ(e.Run(), std::nullopt);
    EXPECT_TRUE(e.failures.files.empty());
    EXPECT_EQ(e.fakes.files.ReadFile(path), content);
    int64_t longest = 0;
    for (size_t i = 1; i < answered.size(); ++i)
      longest = std::max(longest, answered[i] - answered[i - 1]);
    // A slice, the job that ends it, and the clock's own steps.
    EXPECT_LE(longest, install::kWaitSliceMs + kJobMs + 5);
  }
}

// A segmented entry's file is made sparse while its segments land in any order and whole again
// before it is read back; on a volume without sparse files, or when the system refuses, the
// segments reach it in order, so that no write lands past its end (where NTFS writes zeros first).
TEST(ExtractionSegments, SparseWhileSegmentsLandInAnyOrderElseWrittenInOrder) {
  const std::string path = kFolder + "\\Iso\\disc.iso";
  const std::string content = Bytes(24 * 1000 + 77, 3);
  const SegmentedStream s = Segmented(content, 1000);
  const std::array<uint8_t, 260> field = payload::SerializeSegmentTable(s.table);
  std::string damaged = s.bytes;
  damaged[s.table.starts[2] + 3] ^= 0x40;
  struct Case {
    const char* name;
    bool no_sparse_files, refused;
    std::vector<std::string> sparse_calls;
  };
  const std::vector<Case> cases = {
      {"sparse files", false, false, {"sparse " + path, "whole " + path}},
      {"a volume without sparse files", true, false, {}},
      {"the system refusing", false, true, {}},
  };
  for (const Case& c : cases) {
    for (bool damage : {false, true}) {
      for (int count : {0, 2, 8}) {
        for (uint32_t seed = 1; seed <= (count ? 6u : 1u); ++seed) {
          SCOPED_TRACE(std::string(c.name) + (damage ? ", a segment damaged" : "") +
                       ", workers " + std::to_string(count) + ", seed " + std::to_string(seed));
          Engine e;
          fake::FakeWorkers workers;
          workers.count = count;
          workers.seed = seed;
          if (count) e.platform.workers = &workers;
          e.fakes.files.no_sparse_files = c.no_sparse_files;
          if (c.refused) e.fakes.files.sparse_refused.insert(path);
          e.Install(WithSegmented(path, content, damage ? damaged : s.bytes, field, Crc(content)));
          ASSERT_EQ(e.Run(), std::nullopt);
          EXPECT_EQ(e.view.file_bar_positions, (std::vector<int>{0, 0, 1, 2, 3}));
          EXPECT_EQ(e.fakes.files.open_files, 0);
          if (damage) {
            EXPECT_EQ(e.failures.files, (std::vector<std::string>{path}));
            continue;
          }
          EXPECT_TRUE(e.failures.files.empty());
          EXPECT_EQ(e.fakes.files.ReadFile(path), content);
          EXPECT_EQ(e.fakes.files.zero_filled, 0u);
          EXPECT_EQ(e.fakes.files.sparse_calls, c.sparse_calls);
        }
      }
    }
  }
}

}  // namespace

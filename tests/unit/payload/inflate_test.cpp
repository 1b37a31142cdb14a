#include "payload/inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "payload/crc32.h"
#include "payload/writer.h"
#include "platform/fake/fake_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Half random, half repeated text: compresses, but not to nothing.
std::string Content(size_t n, unsigned seed, bool compressible) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i)
    s[i] = compressible ? "Glimmerfold by Vantorel "[(i + gen() % 3) % 24] : static_cast<char>(gen());
  return s;
}

uint32_t Crc(const std::string& s) { return payload::Crc32(s.data(), s.size()); }

Bytes Deflate(const std::string& s, int level = 6) {
  return payload::Compress(s.data(), s.size(), level);
}

constexpr char kDest[] = "C:\\Program Files\\out.bin";

class InflateEntryToFileTest : public ::testing::Test {
 protected:
  void SetUp() override { files.MakeFolders("C:\\Program Files"); }
  // Through a scratch block of the call's own.
  bool Inflate(const Bytes& stream, uint32_t size, uint32_t crc, const std::string& dest = kDest) {
    payload::EntryScratch scratch;
    return payload::InflateEntryToFile(files, stream.data(), stream.size(), size, crc, dest,
                                       scratch);
  }
  std::string Dest() { return files.ReadFile(kDest).value_or("<missing>"); }
  void TearDown() override { EXPECT_EQ(files.open_files, 0); }
  fake::FakeFileSystem files;
};

// With a block of the call's own and through one scratch block shared by every call, sizes
// around the scratch size in either order, so that a larger entry's bytes never leak into a
// smaller one.
TEST_F(InflateEntryToFileTest, RoundTripOverSizes) {
  constexpr size_t kBlock = payload::EntryScratch::kEntryScratchBytes;
  payload::EntryScratch scratch;
  const size_t sizes[] = {1,         255,       256,           65537,     kBlock - 1, kBlock,
                          kBlock + 1, 3 * kBlock + 5, kBlock + 1, 1000, 1};
  for (bool shared : {false, true}) {
    for (size_t size : sizes) {
      for (bool compressible : {false, true}) {
        SCOPED_TRACE(testing::Message() << size << (compressible ? " compressible" : " random")
                                        << (shared ? ", shared scratch" : ""));
        std::string content = Content(size, static_cast<unsigned>(size), compressible);
        Bytes stream = Deflate(content);
        files.reads.clear();
        ASSERT_TRUE(shared ? payload::InflateEntryToFile(files, stream.data(), stream.size(),
                                                         static_cast<uint32_t>(size),
                                                         Crc(content), kDest, scratch)
                           : Inflate(stream, static_cast<uint32_t>(size), Crc(content)));
        EXPECT_TRUE(Dest() == content);
        // Checked by reading the file back from disk in scratch-sized blocks.
        auto reads = files.ReadsOf(kDest);
        ASSERT_EQ(reads.size(), size / kBlock + 1);
        EXPECT_EQ(reads.front().first, kBlock);
        EXPECT_EQ(reads.back().second, size % kBlock);
      }
    }
  }
}

// The written file is closed before it is opened again for the check: on Windows it is created
// without sharing, so a check made while it is open could not read it.
TEST_F(InflateEntryToFileTest, CheckReadsTheFileAfterItIsClosed) {
  struct Recorder : platform::FileSystem {
    explicit Recorder(fake::FakeFileSystem& f) : inner(f) {}
    std::unique_ptr<platform::File> OpenRead(const std::string& path) override {
      open_at_check.push_back(inner.open_files);
      return inner.OpenRead(path);
    }
    std::unique_ptr<platform::File> Create(const std::string& path) override {
      return inner.Create(path);
    }
    bool CreateFolder(const std::string& path) override { return inner.CreateFolder(path); }
    bool FolderExists(const std::string& path) override { return inner.FolderExists(path); }
    platform::PathKind KindOf(const std::string& path) override { return inner.KindOf(path); }
    bool RemoveFile(const std::string& path) override { return inner.RemoveFile(path); }
    bool RemoveFolder(const std::string& path) override { return inner.RemoveFolder(path); }
    bool RemoveAtRestart(const std::string& path) override { return inner.RemoveAtRestart(path); }
    bool Rename(const std::string& from, const std::string& to) override {
      return inner.Rename(from, to);
    }
    std::unique_ptr<platform::File> OpenToAppend(const std::string& path, uint64_t size) override {
      return inner.OpenToAppend(path, size);
    }
    std::vector<std::string> RenamesOntoAtRestart() override {
      return inner.RenamesOntoAtRestart();
    }
    std::vector<std::string> RemovalsAtRestart() override { return inner.RemovalsAtRestart(); }
    bool CancelRemovalAtRestart(const std::string& path) override {
      return inner.CancelRemovalAtRestart(path);
    }
    std::optional<platform::DiskSpace> GetDiskSpace(const std::string& path) override {
      return inner.GetDiskSpace(path);
    }
    std::optional<std::string> LongPathName(const std::string& path) override {
      return inner.LongPathName(path);
    }
    fake::FakeFileSystem& inner;
    std::vector<int> open_at_check;  // files open when each check began
  } recorder(files);
  std::string content = Content(2500000, 10, false);
  Bytes stream = Deflate(content);
  payload::EntryScratch scratch;
  for (int call = 0; call < 2; ++call) {
    EXPECT_TRUE(payload::InflateEntryToFile(recorder, stream.data(), stream.size(), 2500000,
                                            Crc(content), kDest, scratch));
  }
  EXPECT_EQ(recorder.open_at_check, (std::vector<int>{0, 0}));
}

TEST_F(InflateEntryToFileTest, EmptyEntryEmptiesAnExistingFileWithoutInflating) {
  files.WriteFile(kDest, "old content");
  EXPECT_TRUE(Inflate({0xFF, 0xFF, 0xFF}, 0, 0));  // not a stream: never inflated
  EXPECT_EQ(Dest(), "");
  EXPECT_FALSE(Inflate(Deflate(""), 0, 0x12345678));  // still checked against the stored CRC
  EXPECT_EQ(Dest(), "");
}

TEST_F(InflateEntryToFileTest, MissingFolderGivesFalseAndCreatesNothing) {
  std::string content = Content(1000, 1, true);
  EXPECT_FALSE(Inflate(Deflate(content), 1000, Crc(content), "C:\\Nowhere\\out.bin"));
  EXPECT_FALSE(files.FolderExists("C:\\Nowhere"));
  EXPECT_EQ(files.open_reads, 0);
}

TEST_F(InflateEntryToFileTest, BadStreamsGiveFalseAndKeepWhatWasWritten) {
  std::string content = Content(300000, 2, false);
  Bytes good = Deflate(content);
  Bytes bad_header = good;
  bad_header[0] = 0x79;
  Bytes bad_data = good;
  bad_data[good.size() / 2] ^= 0xFF;
  Bytes bad_adler = good;
  bad_adler.back() ^= 1;
  struct Case {
    const char* name;
    Bytes stream;
    bool prefix;  // what was written is a prefix of the file (a cut stream)
  };
  const Case cases[] = {
      {"cut short in the middle", Bytes(good.begin(), good.begin() + good.size() / 2), true},
      {"cut after one byte", Bytes(good.begin(), good.begin() + 1), true},
      {"no bytes", Bytes(), true},
      {"bad zlib header", bad_header, true},
      {"bad deflate data", bad_data, false},
      {"bad Adler-32", bad_adler, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files.WriteFile(kDest, "previous");
    files.open_reads = 0;
    EXPECT_FALSE(Inflate(c.stream, 300000, Crc(content)));
    std::string written = Dest();
    EXPECT_NE(written, "previous");
    if (c.prefix) {
      EXPECT_TRUE(written == content.substr(0, written.size()));
    }
    EXPECT_EQ(files.open_reads, 0);  // no CRC computed
  }
}

// Once every byte is out, what follows in the stream is not looked at: the CRC-32 decides.
TEST_F(InflateEntryToFileTest, StreamCutBeforeItsCheckValueIsDecidedByTheCrc) {
  std::string content = Content(300000, 2, false);
  Bytes cut = Deflate(content);
  cut.resize(cut.size() - 4);
  EXPECT_TRUE(Inflate(cut, 300000, Crc(content)));
  EXPECT_TRUE(Dest() == content);
}

TEST_F(InflateEntryToFileTest, PresetDictionaryIsRefused) {
  z_stream z{};
  ASSERT_EQ(deflateInit(&z, 6), Z_OK);
  const char dict[] = "Glimmerfold";
  deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dict), sizeof dict - 1);
  std::string content = "Glimmerfold Glimmerfold Glimmerfold";
  Bytes out(256);
  z.next_in = reinterpret_cast<Bytef*>(content.data());
  z.avail_in = static_cast<uInt>(content.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  EXPECT_FALSE(Inflate(out, static_cast<uint32_t>(content.size()), Crc(content)));
  EXPECT_EQ(Dest(), "");
}

TEST_F(InflateEntryToFileTest, CrcMismatchLeavesTheWholeFile) {
  std::string content = Content(5000, 3, true);
  EXPECT_FALSE(Inflate(Deflate(content), 5000, Crc(content) ^ 0x80000000u));
  EXPECT_TRUE(Dest() == content);
}

// A stream longer than the entry's size: only the first bytes are decoded and written, so damage
// in what follows them cannot fail a good file.
TEST_F(InflateEntryToFileTest, LongerStreamWritesOnlyTheFirstBytes) {
  std::string content = Content(200000, 4, true);
  std::string first = content.substr(0, 70000);
  // The first 100000 bytes, flushed to a byte boundary, then the rest in blocks of their own.
  Bytes good(content.size() + 1024);
  z_stream z{};
  ASSERT_EQ(deflateInit(&z, 6), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(content.data());
  z.next_out = good.data();
  z.avail_out = static_cast<uInt>(good.size());
  z.avail_in = 100000;
  ASSERT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
  const size_t rest_at = z.total_out;
  z.avail_in = static_cast<uInt>(content.size() - 100000);
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  good.resize(z.total_out);
  deflateEnd(&z);
  Bytes bad_adler = good;
  bad_adler.back() ^= 1;
  Bytes bad_block = good;
  bad_block[rest_at] = 0x07;  // a last block of the reserved type 3
  const std::pair<const char*, Bytes> cases[] = {
      {"sound stream", good},
      {"bad Adler-32", bad_adler},
      {"bad block after the needed bytes", bad_block},
  };
  for (const auto& [name, stream] : cases) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Inflate(stream, 70000, Crc(first)));
    EXPECT_TRUE(Dest() == first);
  }
  // The same damage within the entry's size still fails it.
  EXPECT_FALSE(Inflate(bad_block, 200000, Crc(content)));
  EXPECT_FALSE(Inflate(bad_adler, 200000, Crc(content)));
}

// The caller's hook runs after every chunk written and every read of the check, and what it
// throws is the caller's: it passes, the file closed, instead of counting as a bad stream.
TEST_F(InflateEntryToFileTest, BetweenChunksRunsWhileInflatingAndCheckingAndItsErrorsPass) {
  constexpr size_t kBlock = payload::EntryScratch::kEntryScratchBytes;
  const std::string content = Content(3 * kBlock + 5, 12, false);
  const Bytes stream = Deflate(content);
  payload::EntryScratch scratch;
  int inflating = 0, checking = 0;
  auto inflate_with = [&](const payload::BetweenChunks& hook) {
    return payload::InflateEntryToFile(files, stream.data(), stream.size(),
                                       static_cast<uint32_t>(content.size()), Crc(content),
                                       kDest, scratch, hook);
  };
  const int reads_before = files.open_reads;
  EXPECT_TRUE(inflate_with([&] { ++(files.open_reads == reads_before ? inflating : checking); }));
  EXPECT_EQ(inflating, 4);  // three full chunks and the last 5 bytes
  EXPECT_EQ(checking, 4);   // the same in reads, the last one short
  EXPECT_TRUE(Dest() == content);

  struct Stop : std::runtime_error {
    Stop() : std::runtime_error("stop") {}
  };
  for (int stop_at : {2, 6}) {  // while inflating, while checking
    SCOPED_TRACE(stop_at);
    int calls = 0;
    EXPECT_THROW(inflate_with([&] {
                   if (++calls == stop_at) throw Stop();
                 }),
                 Stop);
    EXPECT_EQ(files.open_files, 0);
  }
}

TEST_F(InflateEntryToFileTest, ReadOnlyOrLockedDestinationIsLeftAsItWas) {
  std::string content = Content(1000, 5, true);
  for (auto* faults : {&files.read_only, &files.locked, &files.uncreatable}) {
    files.WriteFile(kDest, "keep me");
    faults->insert(kDest);
    EXPECT_FALSE(Inflate(Deflate(content), 1000, Crc(content)));
    faults->clear();
    EXPECT_EQ(Dest(), "keep me");
  }
}

TEST_F(InflateEntryToFileTest, FullDiskGivesFalseAndKeepsThePrefix) {
  std::string content = Content(200000, 6, false);
  files.write_fails_at[kDest] = 100000;
  EXPECT_FALSE(Inflate(Deflate(content), 200000, Crc(content)));
  EXPECT_TRUE(Dest() == content.substr(0, 100000));
  EXPECT_EQ(files.open_reads, 0);
}

TEST_F(InflateEntryToFileTest, CrcReadBackFailureReachesTheCaller) {
  std::string content = Content(1000, 7, true);
  files.unopenable.insert(kDest);
  EXPECT_THROW(Inflate(Deflate(content), 1000, Crc(content)), cw::IoError);
  files.unopenable.clear();
  files.read_fails_at[kDest] = 512;
  EXPECT_THROW(Inflate(Deflate(content), 1000, Crc(content)), cw::IoError);
  EXPECT_TRUE(Dest() == content);
}

// Streams from other zlib producers, at their levels, window sizes and flush patterns.
TEST_F(InflateEntryToFileTest, StreamsOfOtherProducers) {
  std::string content = Content(120000, 8, true) + Content(80000, 9, false);
  std::string source = files.UnixPath("C:\\source.bin");
  files.WriteFile("C:\\source.bin", content);
  struct Producer {
    std::string name, command;
  };
  std::vector<Producer> producers;
  for (int level : {1, 6, 9, 11})
    producers.push_back({"pigz -" + std::to_string(level),
                         "pigz -z -c -" + std::to_string(level) + " < '" + source + "'"});
  for (auto [level, wbits] : {std::pair{0, 15}, {1, 9}, {5, 12}, {9, 15}})
    producers.push_back(
        {"python level " + std::to_string(level) + " wbits " + std::to_string(wbits),
         "python3 -c \"import sys,zlib; d=open(sys.argv[1],'rb').read(); c=zlib.compressobj(" +
             std::to_string(level) + ", zlib.DEFLATED, " + std::to_string(wbits) +
             "); sys.stdout.buffer.write(c.compress(d[:1000])+c.flush(zlib.Z_FULL_FLUSH)+"
             "c.compress(d[1000:])+c.flush())\" '" + source + "'"});
  for (const Producer& p : producers) {
    SCOPED_TRACE(p.name);
    FILE* pipe = popen(p.command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    Bytes stream;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) stream.insert(stream.end(), buffer, buffer + n);
    ASSERT_EQ(pclose(pipe), 0) << "producer missing or failed: " << p.command;
    ASSERT_GE(stream.size(), 8u);
    EXPECT_TRUE(Inflate(stream, static_cast<uint32_t>(content.size()), Crc(content)));
    EXPECT_TRUE(Dest() == content);
    EXPECT_EQ(payload::VerifyEntryStream(stream.data(), stream.size(),
                                         static_cast<uint32_t>(content.size()), Crc(content)),
              payload::StreamCheck::kOk);
  }
}

TEST(VerifyEntryStream, StrictAboutEverythingTheLayoutAsks) {
  using payload::StreamCheck;
  std::string content = Content(100000, 10, true);
  Bytes good = Deflate(content);
  uint32_t n = static_cast<uint32_t>(content.size()), crc = Crc(content);
  Bytes trailing = good;
  trailing.push_back(0);
  Bytes bad = good;
  bad[1] ^= 0xFF;
  struct Case {
    const char* name;
    Bytes stream;
    uint32_t size, crc;
    StreamCheck expected;
  };
  const Case cases[] = {
      {"correct", good, n, crc, StreamCheck::kOk},
      {"empty file", Deflate(""), 0, 0, StreamCheck::kOk},
      {"no bytes", Bytes(), n, crc, StreamCheck::kEmpty},
      {"bad header", bad, n, crc, StreamCheck::kCorrupt},
      {"cut short", Bytes(good.begin(), good.end() - 10), n, crc, StreamCheck::kShort},
      {"size too large", good, n + 1, crc, StreamCheck::kShort},
      {"size too small", good, n - 1, Crc(content.substr(0, n - 1)), StreamCheck::kLong},
      {"empty entry with data", good, 0, 0, StreamCheck::kLong},
      {"bytes after the stream", trailing, n, crc, StreamCheck::kTrailingBytes},
      {"CRC differs", good, n, crc + 1, StreamCheck::kCrcMismatch},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(payload::VerifyEntryStream(c.stream.data(), c.stream.size(), c.size, c.crc),
              c.expected)
        << c.name << ": " << payload::Describe(
               payload::VerifyEntryStream(c.stream.data(), c.stream.size(), c.size, c.crc));
  }
}

// The installer writes the first bytes a stream holds: all of them, the first 10 of a longer
// stream, and fewer than asked from a stream cut in half.
TEST_F(InflateEntryToFileTest, FirstBytesOfTheStream) {
  std::string content = Content(100000, 11, true);
  Bytes good = Deflate(content);
  ASSERT_TRUE(Inflate(good, 100000, Crc(content)));
  EXPECT_TRUE(Dest() == content);
  ASSERT_TRUE(Inflate(good, 10, Crc(content.substr(0, 10))));
  EXPECT_EQ(Dest(), content.substr(0, 10));
  EXPECT_FALSE(Inflate(Bytes(good.begin(), good.begin() + good.size() / 2), 100000, Crc(content)));
  EXPECT_LT(Dest().size(), 100000u);
}

}  // namespace

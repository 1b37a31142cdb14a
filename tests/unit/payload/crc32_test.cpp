#include "payload/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>
#include <string>

#include "platform/fake/fake_files.h"

namespace {

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

uint32_t ZlibCrc(const std::string& s) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// The file's CRC-32 as the installer computes it, in reads of `block_size` bytes (256 as the
// product always read) into a block of the call's own.
uint32_t FileCrc(platform::FileSystem& files, const std::string& path, size_t block_size = 256) {
  std::vector<uint8_t> block(block_size);
  return payload::ComputeFileCRC32(files, path, block.data(), block.size());
}

TEST(ComputeFileCRC32, CheckValues) {
  fake::FakeFileSystem files;
  files.WriteFile("C:\\empty", "");
  files.WriteFile("C:\\nine", "123456789");
  EXPECT_EQ(FileCrc(files, "C:\\empty"), 0x00000000u);
  EXPECT_EQ(FileCrc(files, "C:\\nine"), 0xCBF43926u);
}

// Around multiples of the block: every byte counted once, full blocks then one short read (0 bytes
// when the size is a multiple), and the same value with a larger read buffer.
TEST(ComputeFileCRC32, ReadsIn256ByteBlocksUntilAShortRead) {
  for (size_t size : {1u, 255u, 256u, 257u, 511u, 512u, 513u, 4096u, 70001u}) {
    SCOPED_TRACE(size);
    fake::FakeFileSystem files;
    std::string content = RandomBytes(size, static_cast<unsigned>(size));
    files.WriteFile("C:\\f.bin", content);

    EXPECT_EQ(FileCrc(files, "C:\\f.bin"), ZlibCrc(content));
    auto reads = files.ReadsOf("C:\\f.bin");
    ASSERT_EQ(reads.size(), size / 256 + 1);
    for (size_t i = 0; i < reads.size(); ++i) {
      EXPECT_EQ(reads[i].first, 256u);
      EXPECT_EQ(reads[i].second, i + 1 < reads.size() ? 256u : size % 256);
    }
    EXPECT_EQ(files.open_reads, 1);
    EXPECT_EQ(files.open_files, 0);

    files.reads.clear();
    EXPECT_EQ(FileCrc(files, "C:\\f.bin", 64 * 1024), ZlibCrc(content));
    EXPECT_EQ(files.ReadsOf("C:\\f.bin").size(), size / (64 * 1024) + 1);

    // The caller's block, of a size that is not a power of two, holding stale bytes.
    files.reads.clear();
    std::vector<uint8_t> block(1000, 0xA5);
    EXPECT_EQ(payload::ComputeFileCRC32(files, "C:\\f.bin", block.data(), block.size()),
              ZlibCrc(content));
    reads = files.ReadsOf("C:\\f.bin");
    ASSERT_EQ(reads.size(), size / 1000 + 1);
    EXPECT_EQ(reads.front().first, 1000u);
    EXPECT_EQ(reads.back().second, size % 1000);
    EXPECT_EQ(files.open_files, 0);
  }
}

TEST(ComputeFileCRC32, FailuresReachTheCallerAndTheFileIsClosed) {
  fake::FakeFileSystem files;
  files.WriteFile("C:\\f.bin", RandomBytes(1000, 1));
  EXPECT_THROW(FileCrc(files, "C:\\missing.bin"), cw::IoError);
  files.locked.insert("C:\\f.bin");
  EXPECT_THROW(FileCrc(files, "C:\\f.bin"), cw::IoError);
  files.locked.clear();
  files.read_fails_at["C:\\f.bin"] = 600;  // the third block fails
  EXPECT_THROW(FileCrc(files, "C:\\f.bin"), cw::IoError);
  EXPECT_EQ(files.ReadsOf("C:\\f.bin").size(), 3u);
  EXPECT_EQ(files.open_files, 0);
  uint8_t block[512];
  EXPECT_THROW(payload::ComputeFileCRC32(files, "C:\\f.bin", block, sizeof block), cw::IoError);
  EXPECT_EQ(files.open_files, 0);
}

TEST(Crc32, EqualsZlibInPiecesAndWhole) {
  std::string data = RandomBytes(100000, 7);
  uint32_t whole = payload::Crc32(data.data(), data.size());
  EXPECT_EQ(whole, ZlibCrc(data));
  uint32_t running = 0;
  for (size_t at = 0; at < data.size(); at += 9973)
    running = payload::Crc32(data.data() + at, std::min<size_t>(9973, data.size() - at), running);
  EXPECT_EQ(running, whole);
  EXPECT_EQ(payload::Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(payload::Crc32(nullptr, 0), 0u);
}

// Every length around the 16-byte steps of the fast path, at every alignment, continuing from
// a running value.
TEST(Crc32, EqualsZlibAtEveryLengthAndAlignment) {
  const std::string data = RandomBytes(400, 9);
  for (size_t at = 0; at < 16; ++at) {
    for (size_t n = 0; at + n <= data.size(); ++n) {
      const uint32_t running = static_cast<uint32_t>(n * 2654435761u);
      const auto* p = reinterpret_cast<const Bytef*>(data.data() + at);
      ASSERT_EQ(payload::Crc32(p, n, running),
                static_cast<uint32_t>(crc32(running, p, static_cast<uInt>(n))))
          << "at " << at << ", " << n << " bytes";
    }
  }
}

}  // namespace

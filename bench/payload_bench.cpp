// CRC-32 of a file in reads from 256 bytes up to the installer's 1 MiB scratch block, the
// in-memory CRC-32 against zlib's, the installer's inflation of an entry to a file and the
// packer's check of a stream in memory. Files are plain host files read through a minimal
// FileSystem, so the figures are read calls plus table look-ups.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "payload/crc32.h"
#include "payload/inflate.h"
#include "payload/writer.h"

namespace {

// Host paths, one read() or write() per call.
class HostFiles : public platform::FileSystem {
  // Owns the descriptor it is given: the destructor closes it, so a file lives exactly as long as
  // the unique_ptr that OpenRead or Create hands out.
  class HostFile : public platform::File {
   public:
    explicit HostFile(int fd) : fd_(fd) {}
    ~HostFile() override { ::close(fd_); }
    // Finding the size leaves the position at the end of the file, so a caller must Seek before
    // its next Read or it gets 0 bytes.
    uint64_t Size() override { return static_cast<uint64_t>(::lseek(fd_, 0, SEEK_END)); }
    void Seek(uint64_t offset) override { ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET); }
    size_t Read(void* buffer, size_t count) override {
      ssize_t n = ::read(fd_, buffer, count);
      // Only a negative result is an error; 0 at the end of the file and a short count both go
      // back to the caller as they are.
      if (n < 0) throw cw::IoError("read failed");
      return static_cast<size_t>(n);
    }
    void Write(const void* buffer, size_t count) override {
      // A partial write counts as a failure too, since nothing here would write the rest.
      if (::write(fd_, buffer, count) != static_cast<ssize_t>(count)) throw cw::IoError("write failed");
    }

   private:
    int fd_;
  };

 public:
  std::unique_ptr<platform::File> OpenRead(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) throw cw::IoError("cannot open " + path);
    return std::make_unique<HostFile>(fd);
  }
  std::unique_ptr<platform::File> Create(const std::string& path) override {
    // Truncation lets one path be written again in every iteration: each pass starts from an empty
    // file.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw cw::IoError("cannot create " + path);
    return std::make_unique<HostFile>(fd);
  }
  bool CreateFolder(const std::string&) override { return false; }
  bool FolderExists(const std::string&) override { return true; }
  platform::PathKind KindOf(const std::string&) override { return platform::PathKind::kNone; }
  bool RemoveFile(const std::string&) override { return false; }
  bool RemoveFolder(const std::string&) override { return false; }
  bool RemoveAtRestart(const std::string&) override { return false; }
  bool Rename(const std::string&, const std::string&) override { return false; }
  std::unique_ptr<platform::File> OpenToAppend(const std::string&, uint64_t) override {
    throw cw::IoError("not used");
  }
  std::vector<std::string> RenamesOntoAtRestart() override { return {}; }
  std::vector<std::string> RemovalsAtRestart() override { return {}; }
  bool CancelRemovalAtRestart(const std::string&) override { return false; }
  std::optional<platform::DiskSpace> GetDiskSpace(const std::string&) override { return {}; }
  std::optional<std::string> LongPathName(const std::string&) override { return {}; }
};

constexpr size_t kFileSize = 64u << 20;  // bytes

// Looks like a product: runs of text with random stretches, about 3:1 under zlib.
const std::string& Product() {
  // Built on the first call and shared by every benchmark after it; the fixed seed makes the bytes
  // the same from run to run, so figures can be compared.
  static const std::string data = [] {
    std::mt19937 gen(42);
    std::string s;
    s.reserve(kFileSize);
    while (s.size() < kFileSize) {
      // One turn in 16 on average adds 256 random bytes, the others a line of 40 to 44 characters.
      // Sixteen turns thus give about 660 bytes of text to 256 of noise, and the noise, which
      // hardly compresses, sets the ratio.
      if (gen() % 16 == 0) {
        for (int i = 0; i < 256 && s.size() < kFileSize; ++i) s += static_cast<char>(gen());
      } else {
        s += "Glimmerfold DEMO by Vantorel, record " + std::to_string(gen() % 100000) + "\r\n";
      }
    }
    // The last text line can run past the end; cutting it keeps the length equal to kFileSize,
    // which the inflation benchmarks pass as the entry's size.
    s.resize(kFileSize);
    return s;
  }();
  return data;
}

// The process id keeps two runs at once from sharing a file. A TMPDIR that is set but empty counts
// as unset.
std::string TempPath(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/cw-bench-" + name + "-" +
         std::to_string(::getpid());
}

void BM_FileCrc32(benchmark::State& state) {
  // Written once per process, on the first run of this benchmark, and then read by all four block
  // sizes.
  static const std::string path = [] {
    std::string p = TempPath("crc");
    FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(Product().data(), 1, Product().size(), f);
    std::fclose(f);
    return p;
  }();
  HostFiles files;
  std::vector<uint8_t> block(static_cast<size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(payload::ComputeFileCRC32(files, path, block.data(), block.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
// The 64 MiB file takes 262,144 blocks of 256 bytes but only 64 of 1 MiB, so the spread between
// the figures is mostly the cost of the calls.
BENCHMARK(BM_FileCrc32)->Arg(256)->Arg(4096)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_Crc32Memory(benchmark::State& state) {
  const std::string& d = Product();  // made before the clock runs
  for (auto _ : state) benchmark::DoNotOptimize(payload::Crc32(d.data(), d.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.size()));
}
BENCHMARK(BM_Crc32Memory)->Unit(benchmark::kMillisecond);

void BM_ZlibCrc32Reference(benchmark::State& state) {
  const std::string& d = Product();
  for (auto _ : state)
    benchmark::DoNotOptimize(crc32(0, reinterpret_cast<const Bytef*>(d.data()), static_cast<uInt>(d.size())));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.size()));
}
BENCHMARK(BM_ZlibCrc32Reference)->Unit(benchmark::kMillisecond);

// Compressed once at level 6 and kept. The first call is slow, so both users make it ahead of
// their timed loop.
const std::vector<uint8_t>& Stream() {
  static const std::vector<uint8_t> s = payload::Compress(Product().data(), Product().size(), 6);
  return s;
}

// The installer's whole step: inflate to a file in chunks, close, re-read for the CRC-32.
void BM_InflateEntryToFile(benchmark::State& state) {
  HostFiles files;
  std::string path = TempPath("inflate");
  uint32_t crc = payload::Crc32(Product().data(), Product().size());
  Stream();  // made before the clock runs
  payload::EntryScratch scratch;
  for (auto _ : state) {
    if (!payload::InflateEntryToFile(files, Stream().data(), Stream().size(), kFileSize, crc, path,
                                     scratch))
      state.SkipWithError("inflation failed");
  }
  ::unlink(path.c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
  // Uncompressed size over compressed size: 3 means the stream is a third of the product.
  state.counters["ratio"] = static_cast<double>(kFileSize) / Stream().size();
}
BENCHMARK(BM_InflateEntryToFile)->Unit(benchmark::kMillisecond);

void BM_VerifyEntryStream(benchmark::State& state) {
  uint32_t crc = payload::Crc32(Product().data(), Product().size());
  Stream();
  for (auto _ : state)
    benchmark::DoNotOptimize(payload::VerifyEntryStream(Stream().data(), Stream().size(), kFileSize, crc));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_VerifyEntryStream)->Unit(benchmark::kMillisecond);

// The global's destructor removes the file at exit, after the last block size has used it. It
// builds the name again because the path is a static inside the benchmark; if that benchmark never
// ran, the unlink fails and the result is ignored.
struct RemoveCrcFile {
  ~RemoveCrcFile() { ::unlink(TempPath("crc").c_str()); }
} remove_crc_file;

}  // namespace

// InflateEntryToFile over the fake file system with any stream (same input as fuzz_inflate): the
// file holds what the in-memory inflation gives, the result matches its CRC, and every file is
// closed whatever happens.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "payload/crc32.h"
#include "payload/inflate.h"
#include "payload/layout.h"
#include "platform/fake/fake_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace payload;
  static fake::FakeFileSystem* files = [] {
    auto* f = new fake::FakeFileSystem();
    f->record_reads = false;
    f->MakeFolders("C:\\Out");
    return f;
  }();
  if (size < 8) return 0;
  uint32_t uncompressed = ReadU32(data) % (1u << 20);
  uint32_t crc = ReadU32(data + 4);
  const char kDest[] = "C:\\Out\\entry.bin";
  bool ok = InflateEntryToFile(*files, data + 8, size - 8, uncompressed, crc, kDest);
  if (files->open_files != 0) std::abort();
  std::vector<uint8_t> expected;
  bool inflated = InflateToMemory(data + 8, size - 8, uncompressed, expected);
  std::string written = files->ReadFile(kDest).value_or("<missing>");
  if (inflated && written != std::string(expected.begin(), expected.end())) std::abort();
  if (ok != (inflated && Crc32(expected.data(), expected.size()) == crc)) std::abort();
  return 0;
}
